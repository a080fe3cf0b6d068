// The drawing rule against the frame table, to the table's rounding: the
// places the drawing puts the crank, the pins and the crown at.
#include "frametable.h"
#include "geometry.h"

#include <QTest>
#include <cmath>

Q_DECLARE_METATYPE(FrameRow)

namespace {

// One decimal in the table: a value may lie up to half its last place off.
constexpr double tenthRounding = 0.05 + 1e-9;

bool within(double value, double expected, double tolerance)
{
    return std::abs(value - expected) <= tolerance;
}

}  // namespace

class FrameGeometry : public QObject {
    Q_OBJECT

private slots:
    void drawingRule_data();
    void drawingRule();
    void crankTurnPlacesThePin_data();
    void crankTurnPlacesThePin();
};

void FrameGeometry::drawingRule_data()
{
    QTest::addColumn<FrameRow>("row");
    for (const FrameRow &row : frameTable)
        QTest::addRow("frame %d", row.frame) << row;
}

void FrameGeometry::drawingRule()
{
    QFETCH(FrameRow, row);
    const QPointF pin = frames::crankPinCentre(row.frame);
    QVERIFY2(within(pin.x(), row.crankPinX, tenthRounding), qPrintable(QString::number(pin.x())));
    QVERIFY2(within(pin.y(), row.crankPinY, tenthRounding), qPrintable(QString::number(pin.y())));
    const QPointF gudgeon = frames::gudgeonPinCentre(row.frame);
    QVERIFY2(within(gudgeon.y(), row.gudgeonY, tenthRounding), qPrintable(QString::number(gudgeon.y())));
    QCOMPARE(gudgeon.x(), frames::cylinderAxisX);
    QCOMPARE(std::lround(frames::crownTopY(row.frame)), row.crownTopRow);
}

void FrameGeometry::crankTurnPlacesThePin_data()
{
    drawingRule_data();
}

// The crank is laid out with its pin straight below the axis; the turn that
// places it must keep the axis and carry the pin onto the frame's crank-pin
// centre, or the crank in the picture would part from the rod's big end.
void FrameGeometry::crankTurnPlacesThePin()
{
    QFETCH(FrameRow, row);
    const QTransform turn = frames::crankTurn(row.frame);
    const QPointF axis = turn.map(QPointF(0, 0));
    QVERIFY2(within(axis.x(), frames::crankAxis.x(), 1e-9) && within(axis.y(), frames::crankAxis.y(), 1e-9),
             "the crankshaft axis moved");
    const QPointF pin = turn.map(QPointF(0, frames::crankThrow));
    QVERIFY2(within(pin.x(), row.crankPinX, tenthRounding) && within(pin.y(), row.crankPinY, tenthRounding),
             qPrintable(QStringLiteral("crank pin at (%1, %2)").arg(pin.x()).arg(pin.y())));
}

QTEST_APPLESS_MAIN(FrameGeometry)
#include "tst_framegeometry.moc"
