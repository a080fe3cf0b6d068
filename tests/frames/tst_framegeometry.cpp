// The drawing rule against the frame table, to the table's rounding.
#include "frametable.h"
#include "geometry.h"

#include <QTest>
#include <cmath>

Q_DECLARE_METATYPE(FrameRow)

class FrameGeometry : public QObject {
    Q_OBJECT

private slots:
    void drawingRule_data();
    void drawingRule();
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
    // One decimal in the table: a value may lie up to half its last place off.
    constexpr double tenthRounding = 0.05 + 1e-9;
    const QPointF pin = frames::crankPinCentre(row.frame);
    QVERIFY2(std::abs(pin.x() - row.crankPinX) <= tenthRounding, qPrintable(QString::number(pin.x())));
    QVERIFY2(std::abs(pin.y() - row.crankPinY) <= tenthRounding, qPrintable(QString::number(pin.y())));
    QVERIFY2(std::abs(frames::gudgeonPinCentre(row.frame).y() - row.gudgeonY) <= tenthRounding,
             qPrintable(QString::number(frames::gudgeonPinCentre(row.frame).y())));
    QCOMPARE(frames::gudgeonPinCentre(row.frame).x(), frames::cylinderAxisX);
    QCOMPARE(std::lround(frames::crownTopY(row.frame)), row.crownTopRow);
    QVERIFY2(std::abs(frames::rodLeanDegrees(row.frame) - row.rodLean) <= tenthRounding,
             qPrintable(QString::number(frames::rodLeanDegrees(row.frame))));
}

QTEST_APPLESS_MAIN(FrameGeometry)
#include "tst_framegeometry.moc"
