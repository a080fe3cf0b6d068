// Time from starting a program to its cover being whole on the X server's
// screen, watched from outside by reading the window's pixels; our program
// and feh showing the same JPEG take turns, and the median of each is
// compared. With --stages, a copy of the program's start-up that stamps
// each stage takes a third turn, and the medians of its stamps show where
// the time goes.
//
//   bench_cover --program PATH --cover JPEG [--stages PATH] [--runs N]
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "benchkit.h"
#include "design.h"

namespace {

constexpr double giveUpMs = 15000;

struct Contender {
    std::string name;
    std::vector<std::string> argv;
    bench::Expected expected;
    bool stamps = false;
    std::vector<double> coverMs;
    std::map<std::string, std::vector<double>> stageMs;
};

// Returns ms from launch to the whole cover on screen, or a negative value
// with a reason printed.
double timeToCover(bench::XSession &x, Contender &c, const std::string &stampsPath)
{
    const double start = bench::monotonicMs();
    setenv("BENCH_LAUNCH_MS", std::to_string(start).c_str(), 1);
    bench::Child child(c.argv, c.stamps ? stampsPath : std::string());
    std::optional<Window> window;
    int difference = -1;
    const bool shown = bench::pollUntil(
        [&] {
            if (!window)
                window = x.viewableWindowOf(child.pid());
            difference = window ? x.largestDifference(*window, c.expected) : -1;
            return difference == 0;
        },
        giveUpMs);
    const double elapsed = bench::monotonicMs() - start;
    child.stop();
    if (!shown) {
        std::fprintf(stderr, "  %s: no whole cover after %.0f ms (%s, largest channel difference %d)\n",
                     c.name.c_str(), giveUpMs, window ? "window found" : "no window", difference);
        return -1;
    }
    return elapsed;
}

// feh decodes the JPEG with a decoder of its own, whose rounding and
// chroma upsampling differ from Qt's at sharp edges, so its pixels are
// taken from feh itself once it has settled; they must be the cover still.
QImage fehsCover(bench::XSession &x, const std::string &coverPath, const QImage &cover)
{
    bench::Child feh({"feh", coverPath});
    std::optional<Window> window;
    bench::pollUntil([&] { return (window = x.viewableWindowOf(feh.pid())).has_value(); }, giveUpMs, 5);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::vector<uint32_t> pixels = window ? x.grab(*window, cover.rect()) : std::vector<uint32_t>{};
    if (pixels.size() != size_t(cover.width()) * size_t(cover.height()))
        throw std::runtime_error("feh showed no window of the cover's size");
    QImage shown(cover.size(), QImage::Format_RGB32);
    std::memcpy(shown.bits(), pixels.data(), pixels.size() * sizeof(uint32_t));
    double sum = 0;
    for (int y = 0; y < cover.height(); ++y)
        for (int x = 0; x < cover.width(); ++x)
            for (int shift : {0, 8, 16})
                sum += std::abs(int((shown.pixel(x, y) >> shift) & 0xff) - int((cover.pixel(x, y) >> shift) & 0xff));
    const double mean = sum / (3.0 * cover.width() * cover.height());
    std::printf("feh's pixels against Qt's decoding of the cover: mean channel difference %.2f\n", mean);
    if (mean > 3)
        throw std::runtime_error("feh does not show the cover");
    return shown;
}

void readStamps(const std::string &path, Contender &c)
{
    std::ifstream in(path);
    std::string name;
    double ms = 0;
    while (in >> name >> ms)
        c.stageMs[name].push_back(ms);
}

}  // namespace

int main(int argc, char **argv)
{
    std::map<std::string, std::string> args{{"--runs", "11"}};
    for (int i = 1; i + 1 < argc; i += 2)
        args[argv[i]] = argv[i + 1];
    if (!args.count("--program") || !args.count("--cover")) {
        std::fprintf(stderr, "usage: bench_cover --program PATH --cover JPEG [--stages PATH] [--runs N]\n");
        return 2;
    }
    const int runs = std::stoi(args["--runs"]);
    const QImage cover = QImage(QString::fromStdString(args["--cover"])).convertToFormat(QImage::Format_RGB32);
    if (cover.isNull()) {
        std::fprintf(stderr, "bench_cover: cannot read %s\n", args["--cover"].c_str());
        return 1;
    }
    // In our window the surface's inner area starts at client pixel (2, 2)
    // and the client area shows 398 of the picture's 400 columns.
    const int edge = qumbel::design.picture1EdgePixels;
    const bench::Expected inOurWindow{cover, QRect(0, 0, qumbel::clientPixels.width - edge, cover.height()),
                                      QPoint(edge, edge)};

    bench::XSession x;
    x.movePointer({0, 0});
    const bench::Expected inFeh{fehsCover(x, args["--cover"], cover), cover.rect(), QPoint(0, 0)};
    std::vector<Contender> contenders{
        {"qumbel", {args["--program"]}, inOurWindow, false, {}, {}},
        {"feh", {"feh", args["--cover"]}, inFeh, false, {}, {}},
    };
    if (args.count("--stages"))
        contenders.push_back({"stages", {args["--stages"]}, inOurWindow, true, {}, {}});

    const std::string stampsPath = "/tmp/bench_cover_stamps." + std::to_string(getpid());
    for (int run = 0; run < runs; ++run)
        for (Contender &c : contenders) {
            const double ms = timeToCover(x, c, stampsPath);
            if (ms < 0)
                return 1;
            c.coverMs.push_back(ms);
            if (c.stamps)
                readStamps(stampsPath, c);
            // Let the server and the window manager settle between runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    std::remove(stampsPath.c_str());

    std::printf("time to the whole cover on screen, median of %d runs (min, max)\n", runs);
    for (const Contender &c : contenders)
        std::printf("  %-8s %8.1f ms  (%.1f, %.1f)\n", c.name.c_str(), bench::median(c.coverMs),
                    bench::percentile(c.coverMs, 0), bench::percentile(c.coverMs, 1));
    const double ratio = bench::median(contenders[0].coverMs) / bench::median(contenders[1].coverMs);
    std::printf("  ratio qumbel / feh  %.2f   (target <= 1.0)\n", ratio);

    for (const Contender &c : contenders)
        if (c.stamps) {
            std::printf("start-up stages of the stamping copy, ms from launch, median of %d runs\n", runs);
            std::vector<std::pair<double, std::string>> ordered;
            for (const auto &[name, values] : c.stageMs)
                ordered.emplace_back(bench::median(values), name);
            std::sort(ordered.begin(), ordered.end());
            for (const auto &[ms, name] : ordered)
                std::printf("  %-34s %8.1f\n", name.c_str(), ms);
        }
    return 0;
}
