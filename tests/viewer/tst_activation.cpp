// First activation: loading the store with yields, and what may happen
// inside those yields.
#include <QtTest>
#include <cstring>

#include "viewerfixture.h"

using namespace qumbel;
using namespace qumbel::test;

class TestActivation : public QObject {
    Q_OBJECT
private slots:
    void withoutInput();
    void firstTicksAfterwards();
    void endInsideAYield_data();
    void endInsideAYield();
    void repeatedActivate();
    void eventsInsideYields_data();
    void eventsInsideYields();
    void tickInsideAYieldChangesNoMember();
    void tickBeforeActivationWithEmptyStore();
};

void TestActivation::withoutInput()
{
    ViewerFixture f;
    // No events are scripted, so this is a full, uninterrupted activation.
    f.activate();
    QVERIFY(f.rt.visible);
    // The cover goes up once while the surface is still shown, and again
    // while it is hidden, just before it is shown for good.
    QCOMPARE(f.rt.shown, (std::vector<int>{0, 0}));
    QCOMPARE(f.rt.visibleWhenShown, (std::vector<bool>{true, false}));
    // Twenty yields: slot 0 is stored before the first, and slots 1 to 20 are each followed by one
    // yield (see endInsideAYield).
    QCOMPARE(f.rt.yields, 20);
    for (int j = 0; j <= 20; ++j)
        QCOMPARE(f.v.pic.get(j), f.rt.Image1[j]);
    QCOMPARE(f.s.n, int16_t(1));
    QCOMPARE(f.s.hl, int16_t(0));
    QCOMPARE(f.s.l, int16_t(6));
    QCOMPARE(f.s.v1, int16_t(19));
    QCOMPARE(f.s.v2, int16_t(20));
    // These fields all start at zero and activation is expected to leave them there.
    QCOMPARE(f.s.m + f.s.mm + f.s.nm + f.s.spe + f.s.n1 + f.s.m1 + f.s.mm1, 0);
    // Activation itself never sets a timer period.
    QVERIFY(f.rt.intervals.empty());
}

void TestActivation::firstTicksAfterwards()
{
    ViewerFixture f;
    f.activate();
    // Ticks start at frame 8 and run through 20, then wrap to 1 rather than 0: 13 frames plus 1
    // and 2 make the 15 ticks.
    QList<int> expected{8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 1, 2};
    QCOMPARE(f.run("T T T T T T T T T T T T T T T"), expected);
}

void TestActivation::endInsideAYield_data()
{
    QTest::addColumn<int>("yield");
    QTest::addColumn<bool>("byEsc");
    for (int yield : {1, 7, 20}) {
        QTest::addRow("Esc in yield %d", yield) << yield << true;
        QTest::addRow("double click in yield %d", yield) << yield << false;
    }
}

void TestActivation::endInsideAYield()
{
    QFETCH(int, yield);
    QFETCH(bool, byEsc);
    ViewerFixture f;
    // Esc is code 27; either event must end the program from inside the yield.
    f.rt.duringYield[yield].push_back([&] { byEsc ? f.key(27) : f.v.Picture1_DblClick(); });
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, f.activate());
    QVERIFY(f.rt.ended);
    // The exception leaves activate at once, so no further yields happen.
    QCOMPARE(f.rt.yields, yield);  // the loop did not resume
    for (int j = 0; j <= 20; ++j)
        QCOMPARE(bool(f.v.pic.get(j)), j <= yield);
    QVERIFY(!f.rt.visible);
    QCOMPARE(f.rt.shown, std::vector<int>{0});
    // v2 and n are still 0, so activation had not yet reached the point where it sets them.
    QCOMPARE(f.s.v2, int16_t(0));
    QCOMPARE(f.s.n, int16_t(0));
}

void TestActivation::repeatedActivate()
{
    ViewerFixture f;
    f.activate();
    // Pending command, two ticks, a pause, a mode-0 move, then a click into mode 1.
    f.run("K- T T Space M+ C");  // m 1, spe 1, XYold and the period, nm 1, saved run state
    const ViewerState before = f.s;
    QVERIFY(before.m == 1 && before.spe == 1 && before.nm == 1 && before.n1 == 1 && before.XYold != 0);
    const size_t shownBefore = f.rt.shown.size();
    const long coverUses = f.rt.Image1[0].use_count();
    // Yields keep counting across activations, so this targets the third yield of the second one.
    f.rt.duringYield[f.rt.yields + 3].push_back([&] { f.tick(); });

    // A second activation resets n, hl, l, v1 and v2 but keeps the pause, mouse and saved-run
    // fields.
    f.activate();
    QCOMPARE(f.s.n, int16_t(1));
    QCOMPARE(f.s.hl, int16_t(0));
    QCOMPARE(f.s.l, int16_t(6));
    QCOMPARE(f.s.v1, int16_t(19));
    QCOMPARE(f.s.v2, int16_t(20));
    QCOMPARE(f.s.m, before.m);
    QCOMPARE(f.s.mm, before.mm);
    QCOMPARE(f.s.nm, before.nm);
    QCOMPARE(f.s.n1, before.n1);
    QCOMPARE(f.s.m1, before.m1);
    QCOMPARE(f.s.mm1, before.mm1);
    QCOMPARE(f.s.spe, before.spe);
    QCOMPARE(f.s.XYold, before.XYold);
    // The single interval comes from the M+ move made in mode 0; the second activation added none.
    QCOMPARE(f.rt.intervals, std::vector<int32_t>{1});
    // cover, the paused tick inside a yield, cover
    QCOMPARE(f.rt.shown.size(), shownBefore + 3);
    // An unchanged use count means slot 0 was overwritten with the same picture rather than
    // gaining another reference.
    QCOMPARE(f.rt.Image1[0].use_count(), coverUses);  // stored again, not added
    QCOMPARE(f.v.pic.get(0), f.rt.Image1[0]);
    QCOMPARE(f.rt.lastShown(), 0);
    QVERIFY(f.rt.visible);
}

void TestActivation::eventsInsideYields_data()
{
    QTest::addColumn<int>("yield");
    QTest::addColumn<QString>("inside");      // events run inside that yield
    QTest::addColumn<QList<int>>("shownInside");
    QTest::addColumn<int>("n");               // after the activation
    QTest::addColumn<int>("spe");
    QTest::addColumn<QList<int>>("shownAfter");  // by the next ticks

    // Row fields: the yield, the script run inside it, the frames that script shows, n and spe
    // afterwards, and the frames shown by the following ticks.
    QTest::newRow("tick, no input") << 1 << "T" << QList<int>{1} << 1 << 0 << QList<int>{8, 9};
    QTest::newRow("tick in the last yield") << 20 << "T T" << QList<int>{1, 1} << 1 << 0 << QList<int>{8};
    QTest::newRow("command pending at a tick takes no step")
        << 4 << "K, T T" << QList<int>{1, 1} << 1 << 0 << QList<int>{8, 9};
    QTest::newRow("backward command pending") << 9 << "K- T" << QList<int>{1} << 1 << 0 << QList<int>{8};
    QTest::newRow("stop command from a mode-1 move")
        << 2 << "C M+ T C" << QList<int>{1} << 1 << 0 << QList<int>{8};
    QTest::newRow("pause outlasts the activation")
        << 5 << "Space T" << QList<int>{0} << 1 << 1 << QList<int>{0, 0};
    // The command set in yield 20 is overwritten when activation sets n to 1 afterwards.
    QTest::newRow("command in the last yield is lost")
        << 20 << "K/" << QList<int>{} << 1 << 0 << QList<int>{8, 9};
    QTest::newRow("other key ends an earlier pause")
        << 10 << "Space T Kx T" << QList<int>{0, 7} << 1 << 0 << QList<int>{8};
    // This matches the yield-10 row, but frame 7 is not stored by yield 3, so the tick after Kx
    // shows nothing.
    QTest::newRow("a slot not yet stored shows nothing")
        << 3 << "Space T Kx T" << QList<int>{0} << 1 << 0 << QList<int>{8};
}

void TestActivation::eventsInsideYields()
{
    QFETCH(int, yield);
    QFETCH(QString, inside);
    QFETCH(QList<int>, shownInside);
    QFETCH(int, n);
    QFETCH(int, spe);
    QFETCH(QList<int>, shownAfter);

    ViewerFixture f;
    QList<int> actuallyShownInside;
    // run returns the frames shown while the script runs.
    f.rt.duringYield[yield].push_back([&] { actuallyShownInside = f.run(inside); });
    f.activate();
    QCOMPARE(actuallyShownInside, shownInside);
    QCOMPARE(f.rt.lastShown(), 0);  // the cover is back when activation ends
    QVERIFY(f.rt.visible);
    QCOMPARE(int(f.s.n), n);
    QCOMPARE(int(f.s.spe), spe);
    QCOMPARE(f.s.v2, int16_t(20));
    // Builds one "T" per expected frame, separated by spaces.
    QCOMPARE(f.run(QStringList(shownAfter.size(), "T").join(' ')), shownAfter);
}

void TestActivation::tickInsideAYieldChangesNoMember()
{
    ViewerFixture f;
    bool unchanged = false;
    f.rt.duringYield[6].push_back([&] {
        const ViewerState before = f.s;
        // The tick shows frame 1, yet every byte of the state must match the copy taken before it.
        f.tick();
        unchanged = std::memcmp(&before, &f.s, sizeof before) == 0;
    });
    f.activate();
    QVERIFY(unchanged);
    // The first cover, the tick's frame 1, then the final cover.
    QCOMPARE(f.rt.shown, (std::vector<int>{0, 1, 0}));
}

void TestActivation::tickBeforeActivationWithEmptyStore()
{
    ViewerFixture f;
    // Everything here happens before activation, so the store is still empty.
    f.run("K, T Space T");
    QVERIFY(f.rt.shown.empty());  // nothing stored yet: the surface keeps what it has
    QCOMPARE(f.s.n, int16_t(3));  // the command waits, unmoved
    QCOMPARE(f.s.l, int16_t(6));  // the paused tick still resets the position
}

QTEST_GUILESS_MAIN(TestActivation)
#include "tst_activation.moc"
