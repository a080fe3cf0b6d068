// Decoding the embedded pictures the program's way, against libjpeg
// decoding the same bytes into RGB rows: the floor for one core, and the
// floor spread over as many threads as the program uses.
//
//   bench_decode [--repeats N]
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <jpeglib.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "benchkit.h"
#include "design.h"
#include "picturefiles.h"
#include "pictures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads each of design.imageCount pictures from the :/frames/ resources into byte vectors, and
// throws if any one is missing.
std::vector<Bytes> embeddedFiles()
{
    std::vector<Bytes> files;
    for (int i = 0; i < qumbel::design.imageCount; ++i) {
        QFile file(QStringLiteral(":/frames/") + frames::pictureFileName(i));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("no embedded picture " + std::to_string(i));
        const QByteArray data = file.readAll();
        files.emplace_back(data.begin(), data.end());
    }
    return files;
}

// Rows are packed at 3 bytes a pixel and placed by output_scanline, which each read advances; for
// a 400-pixel-wide picture, row 2 starts at byte 2400.
void decodeWithLibjpeg(const Bytes &file, Bytes &pixels)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // With a reused buffer, resize keeps the capacity from the last picture, so equal sizes
    // allocate nothing new.
    pixels.resize(size_t(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + size_t(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

// Kept gives every picture its own buffer; Reused gives each thread one buffer for all its
// pictures.
enum class Output { Kept, Reused };

// A loader keeps every decoded picture until all are done, and so pays for
// fresh memory; one reused buffer a thread leaves the cost of decoding alone.
void decodeAllWithLibjpeg(const std::vector<Bytes> &files, unsigned threads, Output output)
{
    // With Reused, only slots 0 to threads-1 are written.
    std::vector<Bytes> decoded(files.size());
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Pictures are striped across threads: with 3 threads and 8 files, thread 0 takes 0, 3
            // and 6.
            for (size_t i = t; i < files.size(); i += threads)
                decodeWithLibjpeg(files[i], decoded[output == Output::Kept ? i : t]);
        });
    for (std::thread &w : workers)
        w.join();
}

double medianMs(int repeats, const std::function<void()> &work)
{
    // The warm-up run is not among the timed ones.
    work();  // warm up: plugin loading, page faults
    std::vector<double> times;
    for (int r = 0; r < repeats; ++r) {
        const double start = bench::monotonicMs();
        work();
        times.push_back(bench::monotonicMs() - start);
    }
    return bench::median(times);
}

}  // namespace

int main(int argc, char **argv)
{
    // Only exactly "--repeats N" is read; any other arguments leave 30.
    const int repeats = argc == 3 && std::string(argv[1]) == "--repeats" ? std::stoi(argv[2]) : 30;
    // The offscreen platform lets QGuiApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::vector<Bytes> files = embeddedFiles();
    // hardware_concurrency may return 0, so at least one core is assumed.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

    const double ours = medianMs(repeats, [] { qumbel::loadImage1(); });
    // No more threads than pictures, so every thread has at least one picture.
    const unsigned threads = std::min(cores, unsigned(files.size()));
    const double floorOneCore = medianMs(repeats, [&] { decodeAllWithLibjpeg(files, 1, Output::Kept); });
    const double floorAllCores = medianMs(repeats, [&] { decodeAllWithLibjpeg(files, threads, Output::Kept); });
    // Set against the one-thread Kept time, this shows what fresh memory for every picture costs.
    const double decodingAlone = medianMs(repeats, [&] { decodeAllWithLibjpeg(files, 1, Output::Reused); });

    std::printf("decoding the %zu pictures, median of %d runs, %u hardware threads\n", files.size(), repeats, cores);
    std::printf("  loadImage1()                  %8.2f ms\n", ours);
    std::printf("  libjpeg, one thread           %8.2f ms   ours / this %.2f\n", floorOneCore, ours / floorOneCore);
    std::printf("  libjpeg, %2u threads           %8.2f ms   ours / this %.2f\n", threads, floorAllCores,
                ours / floorAllCores);
    std::printf("  libjpeg, one thread, one reused buffer (decoding alone) %.2f ms\n",
                decodingAlone);
    return 0;
}
