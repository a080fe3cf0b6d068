// Timer1's pace on a steady clock, whatever the toolkit's timeouts do.
#include <QtTest>

#include "tickpacer.h"

using namespace qumbel;

class TestTickPacer : public QObject {
    Q_OBJECT
private slots:
    void ticksPerTimeout_data();
    void ticksPerTimeout();
};

// Timeout instants are counted in milliseconds from restart. Each one yields the number of ticks
// it should raise.
void TestTickPacer::ticksPerTimeout_data()
{
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<QList<double>>("timeoutsMs");  // since the start
    QTest::addColumn<QList<int>>("ticks");

    QTest::newRow("on time") << 500 << QList<double>{500.1, 1000.2, 1500.0} << QList<int>{1, 1, 1};
    QTest::newRow("a little early still ticks") << 500 << QList<double>{499.9, 1000.1} << QList<int>{1, 1};
    // Timeouts every 1.1 ms fall behind a 1 ms period. At 11.0 ms, 11 periods are due against the
    // 9 ticks raised so far, so that timeout raises 2.
    QTest::newRow("rounded-up waits at 1 ms catch up")
        << 1 << QList<double>{1.1, 2.2, 3.3, 4.4, 5.5, 6.6, 7.7, 8.8, 9.9, 11.0}
        << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
    QTest::newRow("late by more than a period") << 1 << QList<double>{1.0, 3.5, 4.1} << QList<int>{1, 2, 1};
    // At 100.2 ms roughly 99 periods are overdue, yet only 2 ticks come. Later timeouts count from
    // there, 1 each.
    QTest::newRow("a stall is let go, not made up") << 1 << QList<double>{1.0, 100.2, 101.1, 102.3}
                                                    << QList<int>{1, 2, 1, 1};
    // At 2600 ms five 500 ms periods are due, but 2 ticks are raised.
    QTest::newRow("long period, long stall") << 500 << QList<double>{2600.0, 3000.1} << QList<int>{2, 1};
}

void TestTickPacer::ticksPerTimeout()
{
    QFETCH(int, periodMs);
    QFETCH(QList<double>, timeoutsMs);
    QFETCH(QList<int>, ticks);
    // A non-zero start checks that the pacer measures from restart's instant.
    const int64_t startNs = 123'456'789;
    TickPacer pacer;
    pacer.restart(startNs, periodMs);
    QList<int> raised;
    for (double at : timeoutsMs)
        raised << pacer.ticksAt(startNs + int64_t(at * 1e6));
    QCOMPARE(raised, ticks);
}

QTEST_GUILESS_MAIN(TestTickPacer)
#include "tst_tickpacer.moc"
