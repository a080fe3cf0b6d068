// Placeholder pictures until the real drawing lands: each a flat colour with
// its index as a row of bars.
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawframes OUTPUT_DIR\n");
        return 2;
    }
    for (int i = 0; i <= 20; ++i) {
        QImage image(400, 700, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 17, 120, 250));
        QPainter p(&image);
        for (int b = 0; b < i; ++b)
            p.fillRect(20 + b * 17, 300, 12, 100, Qt::black);
        p.end();
        QImageWriter writer(QStringLiteral("%1/pic%2.jpg").arg(argv[1]).arg(i, 2, 10, QLatin1Char('0')), "jpeg");
        writer.setQuality(100);
        if (!writer.write(image)) {
            std::fprintf(stderr, "drawframes: %s\n", qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
