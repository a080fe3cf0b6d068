// The tick: how a pending command and the run state move the frame position.
#include <QtTest>

#include "viewerfixture.h"

using namespace qumbel;
using namespace qumbel::test;

namespace {

// The four run states a row starts from or ends in. flagsOf gives each one its values for the
// state fields n, m and mm.
enum class Run { Stopped, FromStartUp, AfterCommand, Backward };

// The three values that flagsOf writes into the state fields of the same names, and that the test
// compares after the ticks.
struct RunFlags {
    int16_t n, m, mm;
};

// Stopped is all zero. Every run has n set to 1, Backward adds m 1 and AfterCommand adds mm 1. The
// final return is reached only for a value outside the enum.
RunFlags flagsOf(Run run)
{
    switch (run) {
    case Run::Stopped: return {0, 0, 0};
    case Run::FromStartUp: return {1, 0, 0};
    case Run::AfterCommand: return {1, 0, 1};
    case Run::Backward: return {1, 1, 0};
    }
    return {};
}

const char *nameOf(Run run)
{
    switch (run) {
    case Run::Stopped: return "stopped";
    case Run::FromStartUp: return "start-up run";
    case Run::AfterCommand: return "forward run";
    case Run::Backward: return "backward run";
    }
    return "";
}

}  // namespace

// Registers Run so that QTest columns can hold it.
Q_DECLARE_METATYPE(Run)

class TestStepping : public QObject {
    Q_OBJECT
private slots:
    void moves_data();
    void moves();
    void scenarios_data();
    void scenarios();
};

void TestStepping::moves_data()
{
    // The value written into n before the first tick. 0 keeps the n of the before state.
    QTest::addColumn<int>("command");  // 0: none pending
    QTest::addColumn<Run>("before");
    QTest::addColumn<int>("l");
    // firstMove and laterMove are the signed changes of l made by the first and the second tick,
    // taken modulo 20.
    QTest::addColumn<int>("firstMove");
    QTest::addColumn<int>("laterMove");
    QTest::addColumn<Run>("after");

    // Each Row expands into one data row per before state and per starting l.
    struct Row {
        int command;
        std::vector<Run> before;
        int firstMove, laterMove;
        std::optional<Run> after;  // empty: unchanged
    };
    // Used where a command gives the same result whatever run was going.
    const std::vector<Run> any{Run::Stopped, Run::FromStartUp, Run::AfterCommand, Run::Backward};
    // A command of 3 moves +2 and then +1 from any state, and -1 moves -2 and then -1. With 2 or
    // -2, a stopped loop or the start-up run steps once and then stops, while a run that a command
    // started, or a backward run, stops without moving.
    const Row rows[] = {
        {0, {Run::Stopped}, 0, 0, Run::Stopped},
        {0, {Run::FromStartUp}, +1, +1, std::nullopt},
        {0, {Run::AfterCommand}, +1, +1, std::nullopt},
        {0, {Run::Backward}, -1, -1, std::nullopt},
        {-1, any, -2, -1, Run::Backward},
        {3, any, +2, +1, Run::AfterCommand},
        {-2, {Run::Stopped, Run::FromStartUp}, -1, 0, Run::Stopped},
        {-2, {Run::AfterCommand, Run::Backward}, 0, 0, Run::Stopped},
        {2, {Run::Stopped, Run::FromStartUp}, +1, 0, Run::Stopped},
        {2, {Run::AfterCommand, Run::Backward}, 0, 0, Run::Stopped},
    };
    // Starting l values at both ends of the 0..19 range exercise the wrap: l 19 with +2 gives
    // (19+2+20)%20 = 1, and l 0 with -2 gives 18.
    for (const Row &row : rows)
        for (Run before : row.before)
            for (int l : {0, 1, 6, 18, 19})
                QTest::addRow("command %d, %s, l %d", row.command, nameOf(before), l)
                    << row.command << before << l << row.firstMove << row.laterMove
                    << row.after.value_or(before);
}

void TestStepping::moves()
{
    QFETCH(int, command);
    QFETCH(Run, before);
    QFETCH(int, l);
    QFETCH(int, firstMove);
    QFETCH(int, laterMove);
    QFETCH(Run, after);

    ViewerFixture f;
    f.activate();
    const RunFlags flags = flagsOf(before);
    // A pending command replaces the n of the before state, so the tick sees the command.
    f.s.n = command != 0 ? int16_t(command) : flags.n;
    f.s.m = flags.m;
    f.s.mm = flags.mm;
    f.s.l = int16_t(l);

    f.tick();
    // Adding 20 keeps the operand of % non-negative, because C++ % of a negative number is
    // negative: l 1 with -2 gives 19, not -1.
    const int first = (l + firstMove + 20) % 20;
    QCOMPARE(int(f.s.l), first);
    // The picture shown for frame l is 1 + l.
    QCOMPARE(f.rt.lastShown(), 1 + first);
    f.tick();
    const int later = (first + laterMove + 20) % 20;
    QCOMPARE(int(f.s.l), later);
    QCOMPARE(f.rt.lastShown(), 1 + later);

    // When a row leaves after empty, value_or has already made it the before state.
    const RunFlags left = flagsOf(after);
    QCOMPARE(f.s.n, left.n);
    QCOMPARE(f.s.m, left.m);
    QCOMPARE(f.s.mm, left.mm);
}

void TestStepping::scenarios_data()
{
    // Each script starts right after an activation without input: l 6 and
    // the forward run from start-up, the cover on the surface.
    QTest::addColumn<QString>("script");
    // The pictures shown by each tick, in order. A tick that shows nothing adds no entry.
    QTest::addColumn<QList<int>>("shown");

    // Seven ticks bring l from 6 to 13 (picture 14). The run wraps to l 0 and l 1, then -1 moves
    // -2 to l 19 (picture 20) and -1 to l 18 (picture 19).
    QTest::newRow("-1 from l 1") << "T T T T T T T T T T T T T T T K- T T"
                                 << QList<int>{8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 1, 2, 20, 19};
    // The ',' command moves l 6 to 8 and then 9. '/' then stops the run on that frame, so 10
    // repeats.
    QTest::newRow("-2 during a run started by 3 keeps the frame") << "K, T T K/ T T" << QList<int>{9, 10, 10, 10};
    QTest::newRow("-2 during the start-up run steps back") << "T T T T T T K/ T T"
                                                          << QList<int>{8, 9, 10, 11, 12, 13, 12, 12};
    // '/' during the start-up run steps back to l 5 (picture 6) and stops. '.' and '*' then each
    // advance one frame on a single tick only.
    QTest::newRow("2 while stopped steps one frame a tick")
        << "K/ T K. T K* T T" << QList<int>{6, 7, 8, 8};
    QTest::newRow("2 during a backward run stops on the last frame") << "K- T T K. T" << QList<int>{5, 4, 4};
    // The keys arrive before any tick, so only '.' counts. The run it meets is still the start-up
    // run, so it steps once and then stops.
    QTest::newRow("-1 then 2 before one tick: only 2, against the old run") << "T K- K. T T"
                                                                           << QList<int>{8, 9, 9};
    QTest::newRow("last command key wins") << "K, K- K+ T T" << QList<int>{9, 10};
    // Ticks under the pause show picture 0. The backward run goes on once the pause is toggled
    // off.
    QTest::newRow("pause during a backward run") << "K- T Space T T Space T T" << QList<int>{5, 0, 0, 6, 5};
    QTest::newRow("pause ended by -1") << "Space T K- T T" << QList<int>{0, 5, 4};
    QTest::newRow("pause ended by 3") << "Space T K, T T" << QList<int>{0, 9, 10};
    QTest::newRow("pause of the start-up run ended by another key") << "T Space T Kq T" << QList<int>{8, 0, 8};
    QTest::newRow("pause of a stopped loop") << "K/ T Space T T Space T" << QList<int>{6, 0, 0, 7};
    QTest::newRow("command under the pause still takes effect") << "K- Space T Space T" << QList<int>{0, 6};
    QTest::newRow("pause on and off between two ticks") << "T Space Space T" << QList<int>{8, 9};
    // Space leaves the ',' command pending under the pause. 'x', which is no command, then ends
    // the pause.
    QTest::newRow("space after a command pauses with it pending") << "K, Space T Kx T" << QList<int>{0, 8};
    QTest::newRow("mode-1 move under the pause stops the run")
        << "T C M+ Space T T Space T T" << QList<int>{8, 0, 0, 7, 7};
    QTest::newRow("-1 then space then ,") << "K- Space K, T" << QList<int>{9};
}

void TestStepping::scenarios()
{
    QFETCH(QString, script);
    QFETCH(QList<int>, shown);
    ViewerFixture f;
    f.activate();
    QCOMPARE(f.run(script), shown);
}

QTEST_GUILESS_MAIN(TestStepping)
#include "tst_stepping.moc"
