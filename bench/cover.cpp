// Time from starting a program to its cover being whole on the X server's
// screen, watched from outside by reading the window's pixels; our program
// and feh showing the same JPEG take turns, and the median of each is
// compared.
//
//   bench_cover --program PATH --cover JPEG [--runs N]
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchkit.h"
#include "design.h"
#include "xsession.h"

namespace {

constexpr int giveUpMs = 15000;

// A picture as it should appear in a window.
struct Expected {
    QImage image;         // Format_RGB32
    QRect source;         // part of image that must be on screen
    QPoint windowOffset;  // where source's top-left lies in the window
};

struct Contender {
    std::string name;
    std::vector<std::string> argv;
    Expected expected;
    std::vector<double> coverMs;
};

// What the window shows where the expected picture should be.
QImage shown(const e2e::XSession &x, e2e::XWindow window, QPoint offset, QSize size)
{
    return x.screenshot(QRect(x.clientRect(window).topLeft() + offset, size));
}

// The largest difference of a colour channel between the expected picture
// and the window now, over every pixel; -1 if unreadable.
int largestDifference(const e2e::XSession &x, e2e::XWindow window, const Expected &expected)
{
    const QImage now = shown(x, window, expected.windowOffset, expected.source.size());
    if (now.size() != expected.source.size())
        return -1;
    int largest = 0;
    for (int y = 0; y < now.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(now.constScanLine(y));
        const auto *want = reinterpret_cast<const QRgb *>(expected.image.constScanLine(y + expected.source.top()))
                           + expected.source.left();
        for (int x = 0; x < now.width(); ++x)
            for (int shift : {0, 8, 16})
                largest = std::max(largest, std::abs(int((row[x] >> shift) & 0xff) - int((want[x] >> shift) & 0xff)));
    }
    return largest;
}

// Until the window manager has dropped an ended program's window, the next
// run's window could meet it half way.
void waitUntilGone(const e2e::XSession &x, e2e::XWindow window)
{
    e2e::poll(giveUpMs, [&] { return !x.clientList().contains(window); });
}

// Returns ms from launch to the whole cover on screen, or a negative value
// with a reason printed.
double timeToCover(const e2e::XSession &x, Contender &c)
{
    const double start = bench::monotonicMs();
    bench::Child child(c.argv);
    e2e::XWindow window = 0;
    int difference = -1;
    const bool whole = e2e::poll(
        giveUpMs,
        [&] {
            if (!window)
                window = x.findMappedWindowOf(child.pid());
            difference = window ? largestDifference(x, window, c.expected) : -1;
            return difference == 0;
        },
        1);
    const double elapsed = bench::monotonicMs() - start;
    child.stop();
    waitUntilGone(x, window);
    if (!whole) {
        std::fprintf(stderr, "  %s: no whole cover after %d ms (%s, largest channel difference %d)\n",
                     c.name.c_str(), giveUpMs, window ? "window found" : "no window", difference);
        return -1;
    }
    return elapsed;
}

double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int shift : {0, 8, 16})
                sum += std::abs(int((a.pixel(x, y) >> shift) & 0xff) - int((b.pixel(x, y) >> shift) & 0xff));
    return sum / (3.0 * a.width() * a.height());
}

// feh decodes the JPEG with a decoder of its own, whose rounding and
// chroma upsampling differ from Qt's at sharp edges, so its pixels are
// taken from feh itself once they show the cover.
QImage fehsCover(const e2e::XSession &x, const std::string &coverPath, const QImage &cover)
{
    bench::Child feh({"feh", coverPath});
    e2e::XWindow window = 0;
    QImage now;
    double mean = -1;
    e2e::poll(giveUpMs, [&] {
        if (!window)
            window = x.findMappedWindowOf(feh.pid());
        now = window ? shown(x, window, QPoint(0, 0), cover.size()) : QImage();
        mean = now.size() == cover.size() ? meanDifference(now, cover) : -1;
        return mean >= 0 && mean <= 3;
    });
    feh.stop();
    waitUntilGone(x, window);
    if (mean < 0 || mean > 3)
        throw std::runtime_error("feh never showed the cover");
    std::printf("feh's pixels against Qt's decoding of the cover: mean channel difference %.2f\n", mean);
    return now;
}

}  // namespace

int main(int argc, char **argv)
{
    std::map<std::string, std::string> args{{"--runs", "11"}};
    for (int i = 1; i + 1 < argc; i += 2)
        args[argv[i]] = argv[i + 1];
    if (!args.count("--program") || !args.count("--cover")) {
        std::fprintf(stderr, "usage: bench_cover --program PATH --cover JPEG [--runs N]\n");
        return 2;
    }
    const int runs = std::stoi(args["--runs"]);
    const QImage cover = QImage(QString::fromStdString(args["--cover"])).convertToFormat(QImage::Format_RGB32);
    if (cover.isNull()) {
        std::fprintf(stderr, "bench_cover: cannot read %s\n", args["--cover"].c_str());
        return 1;
    }
    // In our window the surface's inner area starts inside its edge, and the
    // client area shows the picture's columns up to its own right side.
    const int edge = qumbel::design.picture1EdgePixels;
    const Expected inOurWindow{cover, QRect(0, 0, qumbel::clientPixels.width - edge, cover.height()),
                               QPoint(edge, edge)};

    const std::unique_ptr<e2e::XSession> x = e2e::XSession::connect();
    if (!x) {
        std::fprintf(stderr, "bench_cover: cannot open the X display in DISPLAY\n");
        return 1;
    }
    x->moveTo({0, 0});
    const Expected inFeh{fehsCover(*x, args["--cover"], cover), cover.rect(), QPoint(0, 0)};
    std::vector<Contender> contenders{
        {"qumbel", {args["--program"]}, inOurWindow, {}},
        {"feh", {"feh", args["--cover"]}, inFeh, {}},
    };

    for (int run = 0; run < runs; ++run)
        for (Contender &c : contenders) {
            const double ms = timeToCover(*x, c);
            if (ms < 0)
                return 1;
            c.coverMs.push_back(ms);
        }

    std::printf("time to the whole cover on screen, median of %d runs (min, max)\n", runs);
    for (const Contender &c : contenders)
        std::printf("  %-8s %8.1f ms  (%.1f, %.1f)\n", c.name.c_str(), bench::median(c.coverMs),
                    bench::percentile(c.coverMs, 0), bench::percentile(c.coverMs, 1));
    const double ratio = bench::median(contenders[0].coverMs) / bench::median(contenders[1].coverMs);
    std::printf("  ratio qumbel / feh  %.2f   (target <= 1.0)\n", ratio);
    return 0;
}
