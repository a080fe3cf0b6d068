// Resident memory of the running program at 1 ms ticks, against the Qt
// runtime's own baseline (an empty window of the same size) plus the 21
// decoded pictures.
//
//   bench_memory --program PATH --baseline PATH [--short]
//   --short stops after the 10 s reading instead of going on to 60 s.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "benchkit.h"
#include "design.h"

namespace {

constexpr double giveUpMs = 15000;
constexpr QPoint overTheSurface(200, 350);  // client pixel inside the inner area

void sleepUntil(double monotonicMs)
{
    const double left = monotonicMs - bench::monotonicMs();
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(long(left * 1000)));
}

// Moves the pointer onto the window, as a user does, and returns when it
// went there.
double pointAt(bench::XSession &x, Window window)
{
    const QPoint target = x.rootPosition(window, overTheSurface);
    x.movePointer(target);
    x.movePointer(target + QPoint(3, 2));
    return bench::monotonicMs();
}

// How many times the shown picture changed while watching for 0.5 s: many
// at 1 ms ticks, none or one at 500 ms.
int changesSeen(bench::XSession &x, Window window)
{
    const QRect area(2, 2, qumbel::clientPixels.width - 2, qumbel::clientPixels.height - 2);
    std::vector<uint32_t> last = x.grab(window, area);
    int changes = 0;
    const double end = bench::monotonicMs() + 500;
    while (bench::monotonicMs() < end) {
        std::vector<uint32_t> now = x.grab(window, area);
        changes += now != last;
        last = std::move(now);
    }
    return changes;
}

Window windowOf(bench::XSession &x, const bench::Child &child, const std::string &program)
{
    std::optional<Window> window;
    if (!bench::pollUntil([&] { return (window = x.viewableWindowOf(child.pid())).has_value(); }, giveUpMs, 5))
        throw std::runtime_error(program + " showed no window");
    return *window;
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
    bench::XSession x;
    x.movePointer({0, 0});

    bench::Residency baseline;
    {
        bench::Child child({args["--baseline"]});
        const double moved = pointAt(x, windowOf(x, child, args["--baseline"]));
        sleepUntil(moved + 10000);
        baseline = bench::readResidency(child.pid());
    }

    bench::Child child({args["--program"]});
    const Window window = windowOf(x, child, args["--program"]);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // first activation
    const double moved = pointAt(x, window);
    const int changes = changesSeen(x, window);
    sleepUntil(moved + 10000);
    const bench::Residency at10 = bench::readResidency(child.pid());

    const double picturesKb = 21.0 * 400 * 700 * 4 / 1024;
    const double limitKb = 1.2 * (double(baseline.hwmKb) + picturesKb);
    std::printf("memory, kB\n");
    std::printf("  empty 400x702 Qt window, peak (VmHWM) after 10 s   %8ld\n", baseline.hwmKb);
    std::printf("  21 decoded pictures, 21 x 400 x 700 x 4 bytes       %8.0f\n", picturesKb);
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
