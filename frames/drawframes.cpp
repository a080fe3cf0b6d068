// Draws the pictures that the viewer carries, the cover and the frames, and
// a contact sheet of all of them.
#include "cover.h"
#include "framedrawing.h"
#include "geometry.h"
#include "picturefiles.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <cstdio>
#include <vector>

namespace {

constexpr int coverDotsPerInch = 96;
constexpr int frameDotsPerInch = 100;
constexpr double metresPerInch = 0.0254;

// Qt's JPEG writer at quality 100 gives exactly the file form wanted:
// baseline JFIF 1.01, all-ones quantisation, the standard Huffman tables,
// chroma halved both ways. It adds no other segment as long as the image
// carries no text and no colour space.
bool writePicture(QImage image, int dotsPerInch, const QString &path)
{
    const int dotsPerMetre = qRound(dotsPerInch / metresPerInch);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QImageWriter writer(path, "jpeg");
    writer.setQuality(100);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "drawframes: %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

QImage contactSheet(const std::vector<QImage> &pictures)
{
    constexpr int columns = 7, scaleDown = 4, gap = 8;
    const QSize cell = frames::pictureSize / scaleDown;
    const int rows = (int(pictures.size()) + columns - 1) / columns;
    QImage sheet(gap + columns * (cell.width() + gap), gap + rows * (cell.height() + gap), QImage::Format_RGB32);
    sheet.fill(QColor(128, 128, 128));
    QPainter p(&sheet);
    for (int i = 0; i < int(pictures.size()); ++i) {
        const QPoint at(gap + (i % columns) * (cell.width() + gap), gap + (i / columns) * (cell.height() + gap));
        p.drawImage(at, pictures[i].scaled(cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return sheet;
}

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawframes OUTPUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QElapsedTimer clock;
    clock.start();

    std::vector<QImage> pictures{frames::renderCover()};
    for (int frame = 1; frame <= frames::frameCount; ++frame)
        pictures.push_back(frames::drawFrame(frame));

    for (int i = 0; i < int(pictures.size()); ++i) {
        const QString path = dir + u'/' + frames::pictureFileName(i);
        if (!writePicture(pictures[i], i == 0 ? coverDotsPerInch : frameDotsPerInch, path))
            return 1;
    }
    if (!contactSheet(pictures).save(dir + QStringLiteral("/contact-sheet.png"))) {
        std::fprintf(stderr, "drawframes: cannot write the contact sheet\n");
        return 1;
    }
    std::printf("drawframes: %d pictures in %.2f s\n", frames::pictureCount, clock.elapsed() / 1000.0);
    return 0;
}
