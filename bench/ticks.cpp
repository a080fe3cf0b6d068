// Ticks delivered, paints and CPU use of the real window on an X server, at
// the 1 ms period that any pointer move over the surface sets, or at the
// 500 ms of the design when the pointer stays away.
//
//   bench_ticks --period 1|500 [--seconds S] [--xserver-pid PID]
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchkit.h"
#include "qumbel.h"
#include "xsession.h"

namespace {

struct Options {
    int period = 1;
    double seconds = 5;
    pid_t xserverPid = 0;
};

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--period")
            o.period = std::stoi(argv[i + 1]);
        else if (flag == "--seconds")
            o.seconds = std::stod(argv[i + 1]);
        else if (flag == "--xserver-pid")
            o.xserverPid = std::stoi(argv[i + 1]);
    }
    return o;
}

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Time the GUI thread spends handling each kind of event, outermost
// events only; the rest of the wall time it waits for the next one.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    std::map<QEvent::Type, double> busyMs;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (depth_ > 0)
            return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        ++depth_;
        const double start = bench::monotonicMs();
        const bool result = QApplication::notify(receiver, event);
        busyMs[type] += bench::monotonicMs() - start;
        --depth_;
        return result;
    }

private:
    int depth_ = 0;
};

// Runs the event loop until done() holds, checking every 5 ms.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    const std::unique_ptr<e2e::XSession> x = e2e::XSession::connect();
    if (!x) {
        std::fprintf(stderr, "bench_ticks: cannot open the X display in DISPLAY\n");
        return 1;
    }
    // Park the pointer where the window will not be, so that only our own
    // move reaches the surface.
    x->moveTo({0, 0});

    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    TimedApplication app(argc, argv);
    qumbel::Qumbel window;
    const qumbel::ViewerState &state = window.viewer().state;

    PaintCounter paintCounter;
    window.Picture1().installEventFilter(&paintCounter);
    int ticksAfterActivation = 0;
    uint64_t ticksSeen = 0;
    std::vector<double> tickTimes;
    tickTimes.reserve(size_t(options.seconds * 2000) + 100);
    // Connected after the window's own binding, so this runs after the
    // ticks that a timeout raised: v2 is set only once activation is over.
    QObject::connect(&window.Timer1(), &QTimer::timeout, [&] {
        const double now = bench::monotonicMs();
        for (; ticksSeen < window.ticksRaised(); ++ticksSeen)
            if (state.v2 != 0) {
                ++ticksAfterActivation;
                tickTimes.push_back(now);
            }
    });

    window.show();
    if (!runUntil([&] { return state.v2 == 20; }, 10000)) {
        std::fprintf(stderr, "bench_ticks: the window was never activated\n");
        return 1;
    }

    if (options.period == 1) {
        const QPoint inside = window.mapToGlobal(QPoint(200, 350));
        x->moveTo(inside);
        x->moveTo(inside + QPoint(3, 2));
        if (!runUntil([&] { return window.Timer1().interval() == 1; }, 5000)) {
            std::fprintf(stderr, "bench_ticks: the pointer move did not set the period to 1 ms\n");
            return 1;
        }
    }

    const int ticks0 = ticksAfterActivation;
    const size_t tickIndex0 = tickTimes.size();
    const int paints0 = paintCounter.paints;
    const double cpu0 = bench::processCpuMs();
    const double server0 = options.xserverPid ? bench::otherProcessCpuMs(options.xserverPid) : 0;
    app.busyMs.clear();
    const double wall0 = bench::monotonicMs();
    runFor(options.seconds);
    const double wallMs = bench::monotonicMs() - wall0;
    const double cpuMs = bench::processCpuMs() - cpu0;
    const double serverMs = options.xserverPid ? bench::otherProcessCpuMs(options.xserverPid) - server0 : 0;
    const int ticks = ticksAfterActivation - ticks0;
    const int paints = paintCounter.paints - paints0;

    std::vector<double> gaps;
    for (size_t i = tickIndex0 + 1; i < tickTimes.size(); ++i)
        gaps.push_back(tickTimes[i] - tickTimes[i - 1]);

    const int expectedL = (6 + ticksAfterActivation) % 20;
    const bool stateRight = state.l == expectedL && state.n == 1;

    std::printf("ticks at %d ms, %.1f s on the X server\n", window.Timer1().interval(), wallMs / 1000);
    std::printf("  ticks/s            %8.1f\n", ticks * 1000.0 / wallMs);
    std::printf("  paints/s           %8.1f\n", paints * 1000.0 / wallMs);
    std::printf("  CPU, %% of a core   %8.2f\n", cpuMs * 100 / wallMs);
    if (options.xserverPid)
        std::printf("  X server CPU, %%    %8.2f\n", serverMs * 100 / wallMs);
    std::printf("  tick gap ms        median %.3f  p99 %.3f  max %.3f\n", bench::median(gaps),
                bench::percentile(gaps, 0.99), bench::percentile(gaps, 1.0));
    double busyMs = 0;
    for (const auto &[type, ms] : app.busyMs)
        busyMs += ms;
    std::printf("  GUI thread per tick  busy %.3f ms (timer %.3f, update request %.3f), waiting %.3f ms\n",
                busyMs / ticks, app.busyMs[QEvent::Timer] / ticks, app.busyMs[QEvent::UpdateRequest] / ticks,
                (wallMs - busyMs) / ticks);
    std::printf("  state              l=%d (expected (6 + %d) mod 20 = %d), n=%d (expected 1): %s\n", state.l,
                ticksAfterActivation, expectedL, state.n, stateRight ? "right" : "WRONG");
    if (options.period == 1)
        std::printf("  target             >= 950 ticks/s with the state right\n");
    else
        std::printf("  target             < 1 %% of one core\n");
    return stateRight ? 0 : 1;
}
