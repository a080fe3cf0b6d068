// Resident memory of the running program at 1 ms ticks, against the Qt
// runtime's own baseline (an empty window of the same size) plus the
// decoded pictures.
//
//   bench_memory --program PATH --baseline PATH [--short]
//   --short stops after the 10 s reading instead of going on to 60 s.
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <thread>

#include "benchkit.h"
#include "design.h"
#include "programpictures.h"
#include "xsession.h"

namespace {

constexpr int giveUpMs = 15000;
constexpr QPoint overTheSurface(200, 350);  // client pixel inside the inner area

void sleepUntil(double monotonicMs)
{
    const double left = monotonicMs - bench::monotonicMs();
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(long(left * 1000)));
}

// Moves the pointer onto the window, as a user does, and returns when it
// went there.
double pointAt(e2e::XSession &x, e2e::XWindow window)
{
    const QPoint target = x.clientRect(window).topLeft() + overTheSurface;
    x.moveTo(target);
    x.moveTo(target + QPoint(3, 2));
    return bench::monotonicMs();
}

// How many times the shown picture changed while watching for 0.5 s: many
// at 1 ms ticks, none or one at 500 ms.
int changesSeen(const e2e::XSession &x, e2e::XWindow window)
{
    const int edge = qumbel::design.picture1EdgePixels;
    const auto shot = [&] { return x.screenshot(x.clientRect(window).adjusted(edge, edge, 0, 0)); };
    QImage last = shot();
    int changes = 0;
    const double end = bench::monotonicMs() + 500;
    while (bench::monotonicMs() < end) {
        QImage now = shot();
        changes += now != last;
        last = std::move(now);
    }
    return changes;
}

e2e::XWindow windowOf(const e2e::XSession &x, const bench::Child &child, const std::string &program)
{
    e2e::XWindow window = 0;
    if (!e2e::poll(giveUpMs, [&] { return (window = x.findMappedWindowOf(child.pid())) != 0; }, 5))
        throw std::runtime_error(program + " showed no window");
    return window;
}

}  // namespace

int main(int argc, char **argv)
{
    std::map<std::string, std::string> args;
    bool shortRun = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--short")
            shortRun = true;
        else if (i + 1 < argc)
            args[flag] = argv[++i];
    }
    if (!args.count("--program") || !args.count("--baseline")) {
        std::fprintf(stderr, "usage: bench_memory --program PATH --baseline PATH [--short]\n");
        return 2;
    }
    const std::unique_ptr<e2e::XSession> session = e2e::XSession::connect();
    if (!session) {
        std::fprintf(stderr, "bench_memory: cannot open the X display in DISPLAY\n");
        return 1;
    }
    e2e::XSession &x = *session;
    x.moveTo({0, 0});
    const e2e::ProgramPictures pictures;

    bench::Residency baseline;
    {
        bench::Child child({args["--baseline"]});
        const double moved = pointAt(x, windowOf(x, child, args["--baseline"]));
        sleepUntil(moved + 10000);
        baseline = bench::readResidency(child.pid());
    }

    bench::Child child({args["--program"]});
    const e2e::XWindow window = windowOf(x, child, args["--program"]);
    // Moves reach the handlers only once first activation has shown a picture.
    if (!e2e::poll(giveUpMs, [&] { return pictures.identify(x.screenshot(x.clientRect(window))) != e2e::noPicture; }))
        throw std::runtime_error(args["--program"] + " showed none of its pictures");
    const double moved = pointAt(x, window);
    const int changes = changesSeen(x, window);
    sleepUntil(moved + 10000);
    const bench::Residency at10 = bench::readResidency(child.pid());

    const double picturesKb = double(qumbel::design.imageCount) * qumbel::picturePixels.width
                              * qumbel::picturePixels.height * 4 / 1024;
    const double limitKb = 1.2 * (double(baseline.hwmKb) + picturesKb);
    std::printf("memory, kB\n");
    std::printf("  empty 400x702 Qt window, peak (VmHWM) after 10 s   %8ld\n", baseline.hwmKb);
    std::printf("  %d decoded pictures, %d x %d x %d x 4 bytes       %8.0f\n", qumbel::design.imageCount,
                qumbel::design.imageCount, qumbel::picturePixels.width, qumbel::picturePixels.height, picturesKb);
    std::printf("  qumbel: picture changes seen in 0.5 s after the move %d (1 ms ticks in force if many)\n", changes);
    std::printf("  qumbel peak (VmHWM) after 10 s at 1 ms             %8ld   target <= %.0f (1.2 x (baseline + "
                "pictures)): %s\n",
                at10.hwmKb, limitKb, double(at10.hwmKb) <= limitKb ? "met" : "MISSED");
    std::printf("  qumbel VmRSS at 10 s                               %8ld\n", at10.rssKb);
    if (!shortRun) {
        sleepUntil(moved + 60000);
        const bench::Residency at60 = bench::readResidency(child.pid());
        std::printf("  qumbel VmRSS at 60 s                               %8ld   growth %+ld\n", at60.rssKb,
                    at60.rssKb - at10.rssKb);
        std::printf("  qumbel peak (VmHWM) at 60 s                        %8ld\n", at60.hwmKb);
    }
    return 0;
}
