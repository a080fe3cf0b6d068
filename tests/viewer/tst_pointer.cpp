// The pointer on Picture1 without a widget: which pixels count as over the
// surface that the user sees, and the position in its scale.
#include <QtTest>

#include "design.h"
#include "pointer.h"

using namespace qumbel;

namespace {

constexpr int edge = design.picture1EdgePixels;
constexpr int right = clientPixels.width - 1;    // the client area's last column
constexpr int bottom = clientPixels.height - 1;  // and last row

// The inner area's pixel (px, py) as a pixel of Picture1.
QPoint inner(int px, int py) { return {px + edge, py + edge}; }

}  // namespace

class TestPointer : public QObject {
    Q_OBJECT
private slots:
    void overVisibleInnerArea_data();
    void overVisibleInnerArea();
    void scalePosition_data();
    void scalePosition();
    void movesOffTheSurfaceNeedAHeldButton();
    void pixelOfAFractionalPosition_data();
    void pixelOfAFractionalPosition();
};

void TestPointer::overVisibleInnerArea_data()
{
    QTest::addColumn<QPoint>("pixel");  // of Picture1, that is of the client area
    QTest::addColumn<bool>("over");
    QTest::newRow("inner top-left") << QPoint(edge, edge) << true;
    QTest::newRow("client bottom-right") << QPoint(right, bottom) << true;
    QTest::newRow("middle") << QPoint(200, 350) << true;
    QTest::newRow("left edge") << QPoint(edge - 1, 300) << false;
    QTest::newRow("top edge") << QPoint(200, edge - 1) << false;
    QTest::newRow("edge corner") << QPoint(0, 0) << false;
    QTest::newRow("left of the window") << QPoint(-30, 300) << false;
    QTest::newRow("above the window") << QPoint(200, -30) << false;
    // Inside the surface's inner area, but outside the window that clips it.
    QTest::newRow("just right of the window") << QPoint(right + 1, 300) << false;
    QTest::newRow("just below the window") << QPoint(200, bottom + 1) << false;
    QTest::newRow("right of and below the window") << QPoint(right + 1, bottom + 1) << false;
    QTest::newRow("inner bottom-right, far outside") << inner(1012, 764) << false;
    QTest::newRow("beyond the whole surface") << QPoint(1100, 800) << false;
}

void TestPointer::overVisibleInnerArea()
{
    QFETCH(QPoint, pixel);
    QFETCH(bool, over);
    QCOMPARE(qumbel::overVisibleInnerArea({pixel.x(), pixel.y()}), over);
    QCOMPARE(bool(movePosition({pixel.x(), pixel.y()}, false)), over);
}

void TestPointer::scalePosition_data()
{
    QTest::addColumn<QPoint>("pixel");  // of the inner area
    QTest::addColumn<float>("X");
    QTest::addColumn<float>("Y");
    QTest::newRow("inner top-left") << QPoint(0, 0) << 0.0f << 0.0f;
    QTest::newRow("one pixel in") << QPoint(1, 1) << 0.0147631f << 0.0195098f;
    QTest::newRow("client bottom-right") << QPoint(397, 699) << 5.8609f << 13.6374f;
    QTest::newRow("inner bottom-right") << QPoint(1012, 764) << 14.9402f << 14.9055f;
    QTest::newRow("left of and above the inner area") << QPoint(-10, -20) << -0.147631f << -0.390196f;
}

void TestPointer::scalePosition()
{
    QFETCH(QPoint, pixel);
    QFETCH(float, X);
    QFETCH(float, Y);
    const QPoint p = inner(pixel.x(), pixel.y());
    const ScalePosition xy = qumbel::scalePosition({p.x(), p.y()});
    QVERIFY2(qAbs(xy.X - X) < 5e-5, qPrintable(QString::number(xy.X, 'g', 9)));
    QVERIFY2(qAbs(xy.Y - Y) < 5e-5, qPrintable(QString::number(xy.Y, 'g', 9)));
}

void TestPointer::movesOffTheSurfaceNeedAHeldButton()
{
    for (QPoint off : {QPoint(0, 0), QPoint(-300, 400), inner(900, 700)}) {
        QVERIFY(!movePosition({off.x(), off.y()}, false));
        const auto held = movePosition({off.x(), off.y()}, true);
        QVERIFY(held);
        const ScalePosition expected = qumbel::scalePosition({off.x(), off.y()});
        QCOMPARE(held->X, expected.X);
        QCOMPARE(held->Y, expected.Y);
    }
}

void TestPointer::pixelOfAFractionalPosition_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("whole") << 2.0 << 3.0 << QPoint(2, 3);
    QTest::newRow("within a pixel") << 2.75 << 3.5 << QPoint(2, 3);
    // Left of and above the surface a truncation would give the wrong pixel.
    QTest::newRow("just left and above") << -0.25 << -0.5 << QPoint(-1, -1);
}

void TestPointer::pixelOfAFractionalPosition()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QPoint, pixel);
    const SurfacePixel p = surfacePixel(x, y);
    QCOMPARE(QPoint(p.x, p.y), pixel);
}

QTEST_GUILESS_MAIN(TestPointer)
#include "tst_pointer.moc"
