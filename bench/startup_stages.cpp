// The program's start-up, step for step as its main() does it, stamping the
// end of each stage in ms since BENCH_LAUNCH_MS (the launcher's monotonic
// clock when it started us) on standard output: "stage-name ms" lines.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "benchkit.h"
#include "qumbel.h"

namespace {

double launchMs = 0;

void stamp(const char *stage)
{
    std::printf("%s %.2f\n", stage, bench::monotonicMs() - launchMs);
    std::fflush(stdout);
}

// Stamps the first paint of the surface, and the first after activation,
// which shows the cover; the queued stamp runs once that paint has been
// handed to the X server.
class PaintStamps : public QObject {
public:
    explicit PaintStamps(qumbel::Qumbel &window) : window_(window) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        if (!firstPaint_) {
            firstPaint_ = true;
            stamp("6-first-paint-of-the-surface");
        }
        if (!coverPaint_ && window_.viewer().state.v2 == 20) {
            coverPaint_ = true;
            stamp("7-activation-over-cover-paint");
            QMetaObject::invokeMethod(this, [] { stamp("8-cover-painted-and-sent"); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    qumbel::Qumbel &window_;
    bool firstPaint_ = false;
    bool coverPaint_ = false;
};

}  // namespace

int main(int argc, char *argv[])
{
    const char *launch = std::getenv("BENCH_LAUNCH_MS");
    launchMs = launch ? std::atof(launch) : bench::monotonicMs();
    stamp("1-main-entered");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qumbel"));
    QApplication::setApplicationVersion(QStringLiteral("1.00"));
    stamp("2-application-and-platform-up");
    qumbel::Image1Array pictures = qumbel::loadImage1();
    stamp("3-pictures-decoded");
    qumbel::Qumbel window(std::move(pictures));
    PaintStamps stamps(window);
    window.Picture1().installEventFilter(&stamps);
    stamp("4-window-built");
    window.show();
    stamp("5-window-shown");
    return QApplication::exec();
}
