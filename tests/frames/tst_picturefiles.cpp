// The 21 picture files as the build wrote them: their JPEG form, byte by
// byte, and what the decoded pictures show at known places.
#include "framedrawing.h"
#include "frametable.h"
#include "geometry.h"
#include "palette.h"
#include "picturefiles.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <array>
#include <map>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(FrameRow)

namespace {

using frames::pictureCount;

QString picturePath(int index)
{
    return QStringLiteral(QUMBEL_PICTURE_DIR "/") + frames::pictureFileName(index);
}

enum Marker : quint8 {
    SOI = 0xD8, EOI = 0xD9, APP0 = 0xE0, DQT = 0xDB, SOF0 = 0xC0, DHT = 0xC4, SOS = 0xDA,
    RST0 = 0xD0, RST7 = 0xD7,
};

struct Segment {
    quint8 marker;
    QByteArray payload;  // without marker and length
};

// Splits a file into its marker segments, skipping the entropy-coded data
// after a scan header. Fails on anything that is not a well-formed segment,
// a restart marker inside the scan, or bytes after the end of image.
std::optional<std::vector<Segment>> segmentsOf(const QByteArray &file, QString &error)
{
    std::vector<Segment> segments;
    const auto byte = [&file](qsizetype i) { return quint8(file[i]); };
    qsizetype at = 0;
    while (at + 1 < file.size()) {
        if (byte(at) != 0xFF) {
            error = QStringLiteral("no marker at byte %1").arg(at);
            return std::nullopt;
        }
        const quint8 marker = byte(at + 1);
        at += 2;
        if (marker == SOI || marker == EOI) {
            segments.push_back({marker, {}});
            if (marker == EOI) {
                if (at != file.size())
                    error = QStringLiteral("%1 bytes after the end of image").arg(file.size() - at);
                return at == file.size() ? std::optional(segments) : std::nullopt;
            }
            continue;
        }
        if (at + 2 > file.size()) {
            error = QStringLiteral("file cut short");
            return std::nullopt;
        }
        const int length = byte(at) << 8 | byte(at + 1);
        segments.push_back({marker, file.mid(at + 2, length - 2)});
        at += length;
        if (marker != SOS)
            continue;
        while (at + 1 < file.size() && !(byte(at) == 0xFF && byte(at + 1) != 0x00)) {
            ++at;
        }
        if (at + 1 < file.size() && byte(at + 1) >= RST0 && byte(at + 1) <= RST7) {
            error = QStringLiteral("restart marker in the scan");
            return std::nullopt;
        }
    }
    error = QStringLiteral("no end of image");
    return std::nullopt;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The typical Huffman tables of ISO/IEC 10918-1 Annex K: class and
// identifier, then the count of codes of each length 1 to 16.
struct HuffmanTable {
    int classAndId;
    std::array<int, 16> codeCounts;
};
constexpr std::array<HuffmanTable, 4> annexKTables{{
    {0x00, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},            // DC luminance
    {0x10, {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}},         // AC luminance
    {0x01, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},            // DC chrominance
    {0x11, {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}},         // AC chrominance
}};

bool near(QRgb pixel, QColor expected, int tolerance)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
        && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

QString describe(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// Quality 100 leaves only rounding in the samples; colour, kept at half
// resolution, also smears over a pixel or two at edges, so probes keep away
// from them.
constexpr int jpegTolerance = 6;

// White as decoded next to the drawing: brightness is kept per pixel, but a
// pixel shares its colour with the other three of its 2x2 block, so a drawn
// neighbour tints it slightly.
bool blank(QRgb pixel)
{
    constexpr int tintTolerance = 12;
    return qGray(pixel) >= 255 - jpegTolerance && near(pixel, Qt::white, tintTolerance);
}

const QColor white(255, 255, 255), magenta(255, 0, 255), cyan(0, 255, 255), yellow(255, 255, 0),
    red(255, 0, 0), blue(0, 0, 255), ochre(180, 133, 0), darkerOchre(146, 110, 0), keyTan(233, 174, 116);

// ---- What the front window shows ------------------------------------------

// Edge: a mix of two parts' colours where they meet, no part's own.
enum class Part { Piston, Background, Rod, GudgeonPin, Other, Edge };

QString nameOf(Part part)
{
    static const std::map<Part, QString> names{{Part::Piston, "piston"}, {Part::Background, "background"},
                                               {Part::Rod, "rod"}, {Part::GudgeonPin, "gudgeon pin"},
                                               {Part::Other, "other"}, {Part::Edge, "edge"}};
    return names.at(part);
}

// A pixel belongs to the part whose colour lies nearest, a curved face's
// whole run of shades counting as one colour: from the key's full colour to
// the dark tone the drawing shades it to. Far from all of them it is an
// edge: red half mixed with white, say, lies nearer the tan of the pin than
// anything else.
struct Shades {
    Part part;
    QColor full, dark;
};

const std::array<Shades, 8> partShades{{
    {Part::Piston, blue, frames::palette::navy},
    {Part::Background, white, white},
    {Part::Rod, red, red},
    {Part::GudgeonPin, keyTan, frames::palette::gudgeonRim},
    {Part::Other, cyan, frames::palette::teal},
    {Part::Other, magenta, magenta},
    {Part::Other, yellow, yellow},
    {Part::Other, ochre, frames::palette::darkOchre},
}};

double distance(QRgb pixel, const Shades &shades)
{
    const double from[3] = {double(shades.full.red()), double(shades.full.green()), double(shades.full.blue())};
    const double along[3] = {shades.dark.red() - from[0], shades.dark.green() - from[1], shades.dark.blue() - from[2]};
    const double at[3] = {qRed(pixel) - from[0], qGreen(pixel) - from[1], qBlue(pixel) - from[2]};
    const double length2 = along[0] * along[0] + along[1] * along[1] + along[2] * along[2];
    const double t = length2 == 0 ? 0 : std::clamp((at[0] * along[0] + at[1] * along[1] + at[2] * along[2]) / length2, 0.0, 1.0);
    return std::hypot(at[0] - t * along[0], at[1] - t * along[1], at[2] - t * along[2]);
}

Part partOf(QRgb pixel)
{
    const auto nearest = std::min_element(partShades.begin(), partShades.end(), [pixel](const Shades &a, const Shades &b) {
        return distance(pixel, a) < distance(pixel, b);
    });
    constexpr double ownColour = 40;
    return distance(pixel, *nearest) <= ownColour ? nearest->part : Part::Edge;
}

// Shares in percent of the window's area, measured a little inside its
// edge: colour is kept at half resolution, so the barrel's cyan bleeds a
// pixel or two into the opening.
std::map<Part, double> frontWindowShares(const QImage &picture)
{
    const QPainterPath window = frames::frontWindow();
    constexpr double clearance = 2;
    const auto inside = [&window](QPointF p) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (!window.contains(p + clearance * QPointF(dx, dy)))
                    return false;
        return true;
    };
    std::map<Part, double> shares;
    int area = 0;
    const QRect bounds = window.boundingRect().toAlignedRect();
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
        for (int x = bounds.left(); x <= bounds.right(); ++x)
            if (inside(QPointF(x, y))) {
                ++area;
                ++shares[partOf(picture.pixel(x, y))];
            }
    for (auto &[part, share] : shares)
        share *= 100.0 / area;
    return shares;
}

// How the frame table names what the window shows besides the piston:
// with a share, bare, or as no more than the rim of a part.
enum class Stated { Share, Present, RimOnly };

struct Shown {
    Part part;
    Stated stated;
    int percent = 0;
};

using Shows = std::vector<Shown>;

Shown share(Part part, int percent) { return {part, Stated::Share, percent}; }
Shown present(Part part) { return {part, Stated::Present}; }
Shown rimOf(Part part) { return {part, Stated::RimOnly}; }

}  // namespace

Q_DECLARE_METATYPE(Shows)

class PictureFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fileForm_data();
    void fileForm();
    void blankOutsideDrawing_data();
    void blankOutsideDrawing();
    void crownTopRow_data();
    void crownTopRow();
    void crankPinColour_data();
    void crankPinColour();
    void staticParts_data();
    void staticParts();
    void mirroredPairsAgreeInPistonRows_data();
    void mirroredPairsAgreeInPistonRows();
    void coverShowsTheColourKey();
    void frontWindow_data();
    void frontWindow();
    void gudgeonPinColour_data();
    void gudgeonPinColour();
    void contactSheetInDocsIsCurrent();

private:
    std::array<QImage, pictureCount> pictures;
};

void PictureFiles::initTestCase()
{
    for (int i = 0; i < pictureCount; ++i) {
        QVERIFY2(pictures[i].load(picturePath(i), "jpeg"), qPrintable(picturePath(i)));
        QCOMPARE(pictures[i].size(), QSize(400, 700));
        pictures[i] = pictures[i].convertToFormat(QImage::Format_RGB32);
    }
}

void PictureFiles::fileForm_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("dotsPerInch");
    for (int i = 0; i < pictureCount; ++i)
        QTest::newRow(qPrintable(frames::pictureFileName(i))) << i << (i == 0 ? 96 : 100);
}

void PictureFiles::fileForm()
{
    QFETCH(int, index);
    QFETCH(int, dotsPerInch);
    QFile file(picturePath(index));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString error;
    const auto parsed = segmentsOf(file.readAll(), error);
    QVERIFY2(parsed, qPrintable(error));
    const std::vector<Segment> &segments = *parsed;

    std::vector<int> order;
    for (const Segment &s : segments)
        if (order.empty() || s.marker != DQT || order.back() != DQT)
            order.push_back(s.marker);
    QCOMPARE(order, (std::vector<int>{SOI, APP0, DQT, SOF0, DHT, DHT, DHT, DHT, SOS, EOI}));

    // JFIF 1.01, dots per inch, no thumbnail.
    QCOMPARE(segments[1].payload, QByteArray("JFIF\0", 5) + bytes({1, 1, 1, dotsPerInch >> 8, dotsPerInch & 0xFF,
                                                                    dotsPerInch >> 8, dotsPerInch & 0xFF, 0, 0}));

    // Tables 0 and 1, 8-bit, every entry 1.
    QByteArray tables;
    for (const Segment &s : segments)
        if (s.marker == DQT)
            tables += s.payload;
    QCOMPARE(tables, bytes({0x00}) + QByteArray(64, 1) + bytes({0x01}) + QByteArray(64, 1));

    const auto segment = [&segments](quint8 marker) {
        return std::find_if(segments.begin(), segments.end(), [marker](const Segment &s) { return s.marker == marker; })
            ->payload;
    };
    // 8-bit, 700 rows of 400; Y sampled 2x2 with table 0, Cb and Cr 1x1 with table 1.
    QCOMPARE(segment(SOF0), bytes({8, 0x02, 0xBC, 0x01, 0x90, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // One interleaved scan over all three, whole spectrum, no successive approximation.
    QCOMPARE(segment(SOS), bytes({3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));

    std::vector<int> huffmanSeen;
    for (const Segment &s : segments) {
        if (s.marker != DHT)
            continue;
        const auto table = std::find_if(annexKTables.begin(), annexKTables.end(), [&s](const HuffmanTable &t) {
            return t.classAndId == quint8(s.payload[0]);
        });
        QVERIFY2(table != annexKTables.end(), "unexpected Huffman table");
        int codes = 0;
        for (int length = 0; length < 16; ++length) {
            QCOMPARE(int(quint8(s.payload[1 + length])), table->codeCounts[length]);
            codes += table->codeCounts[length];
        }
        QCOMPARE(s.payload.size(), 17 + codes);
        if ((table->classAndId >> 4) == 0)  // DC tables: the categories 0 to 11 in order
            QCOMPARE(s.payload.mid(17), bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        huffmanSeen.push_back(table->classAndId);
    }
    std::sort(huffmanSeen.begin(), huffmanSeen.end());
    QCOMPARE(huffmanSeen, (std::vector<int>{0x00, 0x01, 0x10, 0x11}));

    // Past the JFIF header every file carries the cover's tables and frame header.
    QFile coverFile(picturePath(0));
    QVERIFY(coverFile.open(QIODevice::ReadOnly));
    const auto cover = segmentsOf(coverFile.readAll(), error);
    QVERIFY2(cover && cover->size() == segments.size(), qPrintable(error));
    for (std::size_t i = 2; i + 2 < segments.size(); ++i)
        QCOMPARE(segments[i].payload, (*cover)[i].payload);
}

void PictureFiles::blankOutsideDrawing_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("drawing");
    QTest::addRow("cover") << 0 << QRect(QPoint(2, 46), QPoint(398, 628));
    for (int frame = 1; frame <= frames::frameCount; ++frame)
        QTest::addRow("frame %d", frame) << frame << QRect(QPoint(13, 5), QPoint(386, 693));
}

void PictureFiles::blankOutsideDrawing()
{
    QFETCH(int, index);
    QFETCH(QRect, drawing);
    const QImage &picture = pictures[index];
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!drawing.contains(x, y) && !blank(picture.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(describe(picture.pixel(x, y)))));
}

void PictureFiles::crownTopRow_data()
{
    QTest::addColumn<FrameRow>("row");
    for (const FrameRow &row : frameTable)
        QTest::addRow("frame %d", row.frame) << row;
}

// Yellow starts at the crown top row: the row below it is the crown's cut
// face, the row above it is not. Brightness is kept at full resolution, so
// it shows the edge to the row.
void PictureFiles::crownTopRow()
{
    QFETCH(FrameRow, row);
    const QImage &picture = pictures[row.frame];
    const int column = 240;  // on the crown's cut face, clear of the ring groove
    const int yellowBrightness = qGray(yellow.rgb());
    const QRgb below = picture.pixel(column, row.crownTopRow + 1), above = picture.pixel(column, row.crownTopRow - 1);
    QVERIFY2(std::abs(qGray(below) - yellowBrightness) <= jpegTolerance, qPrintable(describe(below)));
    QVERIFY2(qGray(above) < yellowBrightness - 30, qPrintable(describe(above)));
    QVERIFY2(near(picture.pixel(column, row.crownTopRow + 6), yellow, jpegTolerance),
             qPrintable(describe(picture.pixel(column, row.crownTopRow + 6))));
}

void PictureFiles::crankPinColour_data()
{
    crownTopRow_data();
}

void PictureFiles::crankPinColour()
{
    QFETCH(FrameRow, row);
    const QRgb pixel = pictures[row.frame].pixel(qRound(row.crankPinX), qRound(row.crankPinY));
    QVERIFY2(near(pixel, darkerOchre, jpegTolerance), qPrintable(describe(pixel)));
}

void PictureFiles::staticParts_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    QTest::addRow("crankcase ring, bottom") << QPoint(199, 685) << magenta;
    QTest::addRow("crankcase ring, left") << QPoint(21, 507) << magenta;
    QTest::addRow("crankcase ring, right") << QPoint(378, 507) << magenta;
    QTest::addRow("barrel cut face, left, below the lower cut") << QPoint(89, 330) << magenta;
    QTest::addRow("barrel cut face, right, above the passage") << QPoint(310, 120) << magenta;
    QTest::addRow("head cut face, right of the plug hole") << QPoint(260, 25) << magenta;
    QTest::addRow("passage, lit side of the channel") << QPoint(337, 300) << cyan;
    QTest::addRow("passage outer wall") << QPoint(356, 300) << magenta;
    QTest::addRow("notch in the barrel's outline") << QPoint(79, 219) << white;
}

void PictureFiles::staticParts()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    for (int frame = 1; frame <= frames::frameCount; ++frame) {
        const QRgb pixel = pictures[frame].pixel(at);
        QVERIFY2(near(pixel, colour, jpegTolerance),
                 qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(describe(pixel))));
    }
}

void PictureFiles::mirroredPairsAgreeInPistonRows_data()
{
    QTest::addColumn<int>("frame");
    for (int k = 2; k <= 10; ++k)
        QTest::addRow("frames %d and %d", k, 22 - k) << k;
}

// Same crown, same gudgeon pin, mirrored crank and rod. Down to the relief
// in the near skirt the rod shows only right of the axis, up to the piston's
// window at most; left of the axis the uncut piston hides it, and the crank
// stays lower. Those columns must agree; the rod's own columns need not.
void PictureFiles::mirroredPairsAgreeInPistonRows()
{
    QFETCH(int, frame);
    const QImage &a = pictures[frame], &b = pictures[22 - frame];
    const int crown = frameTable[frame - 1].crownTopRow;
    const int leftOfRod = int(frames::cylinderAxisX) - 4, rightOfRod = int(frames::pistonWindowRight) + 4;
    const int smear = 3;  // colour at half resolution reaches this far past an edge
    for (int y = crown; y <= crown + int(frames::skirtReliefApex.y()) - smear; ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (x > leftOfRod && x < rightOfRod)
                continue;
            const QRgb pa = a.pixel(x, y);
            if (!near(pa, QColor(b.pixel(x, y)), jpegTolerance))
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 against %4").arg(x).arg(y).arg(describe(pa),
                                                                                           describe(b.pixel(x, y)))));
        }
}

// A cover that is blank or a single colour would pass the margins; the cover
// must show the engine in the colours of the key.
void PictureFiles::coverShowsTheColourKey()
{
    const QImage &cover = pictures[0];
    const auto share = [&cover](auto predicate) {
        int count = 0;
        for (int y = 0; y < cover.height(); ++y)
            for (int x = 0; x < cover.width(); ++x)
                count += predicate(cover.pixel(x, y)) ? 1 : 0;
        return double(count) / (cover.width() * cover.height());
    };
    const double cyanFaces = share([](QRgb c) { return qRed(c) < 60 && qGreen(c) > 90 && qBlue(c) > 90; });
    const double cutFaces = share([](QRgb c) { return qRed(c) > 90 && qGreen(c) < 60 && qBlue(c) > 90; });
    const double pistonCut = share([](QRgb c) { return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) < 60; });
    const double rod = share([](QRgb c) { return qRed(c) > 90 && qGreen(c) < 50 && qBlue(c) < 50; });
    const double pistonFaces = share([](QRgb c) { return qRed(c) < 50 && qGreen(c) < 50 && qBlue(c) > 70; });
    QVERIFY2(cyanFaces > 0.10, qPrintable(QString::number(cyanFaces)));
    QVERIFY2(cutFaces > 0.02, qPrintable(QString::number(cutFaces)));
    QVERIFY2(pistonCut > 0.002, qPrintable(QString::number(pistonCut)));
    QVERIFY2(rod > 0.002, qPrintable(QString::number(rod)));
    QVERIFY2(pistonFaces > 0.002, qPrintable(QString::number(pistonFaces)));
}

void PictureFiles::frontWindow_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<Shows>("shows");
    using enum Part;
    const Shows pistonOnly{share(Piston, 100)};
    QTest::addRow("frame 1") << 1 << pistonOnly;
    QTest::addRow("frame 2") << 2 << pistonOnly;
    QTest::addRow("frame 3") << 3 << pistonOnly;
    QTest::addRow("frame 4") << 4 << pistonOnly;
    QTest::addRow("frame 5") << 5 << Shows{share(Piston, 97), rimOf(GudgeonPin)};
    QTest::addRow("frame 6") << 6 << Shows{share(Piston, 80), present(GudgeonPin), present(Background)};
    QTest::addRow("frame 7") << 7 << Shows{share(Piston, 71), present(Background), present(GudgeonPin)};
    QTest::addRow("frame 8") << 8 << Shows{share(Piston, 66), present(Background), present(GudgeonPin), present(Rod)};
    QTest::addRow("frame 9") << 9 << Shows{share(Piston, 53), share(Background, 30), share(Rod, 13)};
    QTest::addRow("frame 10") << 10 << Shows{share(Piston, 42), share(Background, 27), share(Rod, 25)};
    QTest::addRow("frame 11") << 11 << Shows{share(Piston, 37), share(Rod, 34), share(Background, 20)};
    QTest::addRow("frame 12") << 12 << Shows{share(Rod, 45), share(Piston, 42), share(Background, 6)};
    QTest::addRow("frame 13") << 13 << Shows{share(Piston, 52), share(Rod, 42)};
    QTest::addRow("frame 14") << 14 << Shows{share(Piston, 65), share(Rod, 21), present(GudgeonPin)};
    QTest::addRow("frame 15") << 15
                              << Shows{share(Piston, 71), present(GudgeonPin), present(Background), present(Rod)};
    QTest::addRow("frame 16") << 16 << Shows{share(Piston, 80), present(GudgeonPin), present(Background)};
    QTest::addRow("frame 17") << 17 << Shows{share(Piston, 97), rimOf(GudgeonPin)};
    QTest::addRow("frame 18") << 18 << pistonOnly;
    QTest::addRow("frame 19") << 19 << pistonOnly;
    QTest::addRow("frame 20") << 20 << pistonOnly;
}

// The frame table's front-window column: each stated share within 10
// points, the parts it names there and in its order (largest first, within
// a few points), and nothing it does not name in more than a trace.
void PictureFiles::frontWindow()
{
    QFETCH(int, frame);
    QFETCH(Shows, shows);
    constexpr double shareTolerance = 10, fewPoints = 3, presentAtLeast = 1, rimAtMost = 4, traceAtMost = 1;
    std::map<Part, double> shares = frontWindowShares(pictures[frame]);
    QString measured;
    for (const auto &[part, percent] : shares)
        measured += QStringLiteral(" %1 %2%").arg(nameOf(part)).arg(percent, 0, 'f', 1);
    qInfo("frame %d:%s", frame, qPrintable(measured));
    const auto fail = [&measured](const QString &what) { return qPrintable(what + QStringLiteral(";") + measured); };

    for (std::size_t i = 0; i < shows.size(); ++i) {
        const Shown &shown = shows[i];
        const double percent = shares[shown.part];
        const QString name = nameOf(shown.part);
        switch (shown.stated) {
        case Stated::Share:
            QVERIFY2(std::abs(percent - shown.percent) <= shareTolerance,
                     fail(QStringLiteral("%1 should be %2%").arg(name).arg(shown.percent)));
            break;
        case Stated::Present:
            QVERIFY2(percent >= presentAtLeast, fail(name + QStringLiteral(" should show")));
            break;
        case Stated::RimOnly:
            QVERIFY2(percent > 0 && percent <= rimAtMost, fail(QStringLiteral("only a rim of the %1 should show").arg(name)));
            break;
        }
        if (i > 0)
            QVERIFY2(percent <= shares[shows[i - 1].part] + fewPoints,
                     fail(QStringLiteral("%1 should not show more than %2").arg(name, nameOf(shows[i - 1].part))));
    }
    for (Part part : {Part::Piston, Part::Background, Part::Rod, Part::GudgeonPin, Part::Other}) {
        const bool named = std::any_of(shows.begin(), shows.end(), [part](const Shown &s) { return s.part == part; });
        QVERIFY2(named || shares[part] <= traceAtMost, fail(nameOf(part) + QStringLiteral(" should not show")));
    }
}

void PictureFiles::gudgeonPinColour_data()
{
    QTest::addColumn<int>("frame");
    for (int frame : {1, 6, 11, 16})
        QTest::addRow("frame %d", frame) << frame;
}

// The pin's end is a flat face: the key's tan over nearly all of the ring,
// and outside it a thin rim of a darker tone. Right of the axis the section
// shows the pin whole in every frame.
void PictureFiles::gudgeonPinColour()
{
    QFETCH(int, frame);
    const QImage &picture = pictures[frame];
    const QPointF centre = frames::gudgeonPinCentre(frame);
    constexpr double keyTolerance = 30;
    int ring = 0, nearKey = 0;
    const int top = qFloor(centre.y() - frames::gudgeonRadius), bottom = qCeil(centre.y() + frames::gudgeonRadius);
    for (int y = top; y <= bottom; ++y)
        for (int x = qCeil(centre.x()) + 2; x <= qCeil(centre.x() + frames::gudgeonRadius); ++x) {
            const double r = std::hypot(x - centre.x(), y - centre.y());
            // Clear of the ring's edges, where chroma at half resolution mixes.
            if (r < frames::gudgeonBoreRadius + 2 || r > frames::gudgeonRadius - 2)
                continue;
            ++ring;
            nearKey += near(picture.pixel(x, y), keyTan, keyTolerance) ? 1 : 0;
        }
    QVERIFY2(nearKey >= 0.9 * ring, qPrintable(QStringLiteral("%1 of %2 ring pixels near the key's tan").arg(nearKey).arg(ring)));

    // The rim: darker than the face, lighter than black, along the ring's outside.
    const int faceGrey = qGray(keyTan.rgb());
    for (int degrees = -60; degrees <= 60; degrees += 30) {
        const double a = qDegreesToRadians(double(degrees)), r = (frames::gudgeonRadius + frames::gudgeonRimRadius) / 2;
        const QPoint at = (centre + r * QPointF(std::cos(a), std::sin(a))).toPoint();
        const QRgb pixel = picture.pixel(at);
        QVERIFY2(qGray(pixel) < faceGrey - 25, qPrintable(QStringLiteral("rim at %1 degrees: %2").arg(degrees).arg(describe(pixel))));
    }
}

// The README shows the sheet kept in docs/; it must be the one the build
// draws. The sheet is made from the drawing itself, not from decoded JPEGs,
// so only rounding may differ from one machine to another.
void PictureFiles::contactSheetInDocsIsCurrent()
{
    const QString keptPath = QStringLiteral(QUMBEL_DOCS_DIR "/contact-sheet.png");
    const QImage drawn = QImage(QStringLiteral(QUMBEL_PICTURE_DIR "/contact-sheet.png")).convertToFormat(QImage::Format_RGB32);
    const QImage kept = QImage(keptPath).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!drawn.isNull(), "the build wrote no contact sheet");
    QVERIFY2(!kept.isNull(), qPrintable(keptPath + QStringLiteral(" is missing")));
    const QString refresh = QStringLiteral("; copy the build's frames/pictures/contact-sheet.png to ") + keptPath;
    QVERIFY2(kept.size() == drawn.size(), qPrintable(QStringLiteral("the sheet changed size") + refresh));
    constexpr int rounding = 2;
    int differing = 0;
    QPoint first;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (!near(kept.pixel(x, y), QColor(drawn.pixel(x, y)), rounding) && differing++ == 0)
                first = QPoint(x, y);
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ, the first at (%2, %3)")
                                            .arg(differing).arg(first.x()).arg(first.y()) + refresh));
}

QTEST_GUILESS_MAIN(PictureFiles)
#include "tst_picturefiles.moc"
