// Keys and mouse: what each writes into the state, before any tick.
#include <QtTest>
#include <cstring>

#include "viewerfixture.h"

using namespace qumbel;
using namespace qumbel::test;

class TestInput : public QObject {
    Q_OBJECT
private slots:
    void keyMap_data();
    void keyMap();
    void escEndsAtOnceInEveryState_data();
    void escEndsAtOnceInEveryState();
    void clicksSaveAndPutBack();
    void doubleClickEnds();
    void moveInMode0SetsThePeriod();
    void moveInMode1_data();
    void moveInMode1();
    void mouseScenarios_data();
    void mouseScenarios();
};

// Command keys set n and clear the pause whatever its prior value. Space flips spe. Any other code
// clears spe and leaves n alone. An n of 99 marks "unchanged".
void TestInput::keyMap_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("speBefore");
    QTest::addColumn<int>("n");    // after; 99: unchanged
    QTest::addColumn<int>("spe");

    const struct { char16_t key; int n; } commands[] = {
        {u'-', -1}, {u',', 3}, {u'+', 3}, {u'/', -2}, {u'.', 2}, {u'*', 2}};
    for (auto [key, n] : commands)
        for (int speBefore : {0, 1})
            QTest::addRow("'%c' with pause %d", char(key), speBefore) << int(key) << speBefore << n << 0;
    QTest::newRow("space pauses") << 32 << 0 << 99 << 1;
    QTest::newRow("space resumes") << 32 << 1 << 99 << 0;
    const struct { const char *name; int code; } others[] = {
        {"letter", 'q'}, {"digit", '7'}, {"capital", 'A'}, {"equals", '='}, {"minus look-alike", 0x2212},
        {"Enter", 13}, {"Backspace", 8}, {"Tab", 9}, {"NUL", 0}, {"DEL", 127},
        {"non-ASCII", 0x00E9}, {"above 0x7FFF", int16_t(0xFF0C)}, {"surrogate", int16_t(0xD83D)}};
    for (auto [name, code] : others) {
        QTest::addRow("%s ends a pause", name) << code << 1 << 99 << 0;
        QTest::addRow("%s otherwise does nothing", name) << code << 0 << 99 << 0;
    }
}

void TestInput::keyMap()
{
    QFETCH(int, code);
    QFETCH(int, speBefore);
    QFETCH(int, n);
    QFETCH(int, spe);
    ViewerFixture f;
    f.activate();
    f.s.spe = int16_t(speBefore);
    // Expected is the whole state with only n and spe changed, and it is compared byte for byte
    // below.
    ViewerState expected = f.s;
    if (n != 99)
        expected.n = int16_t(n);
    expected.spe = int16_t(spe);

    int16_t charCode = int16_t(code);
    f.v.Picture1_KeyPress(charCode);
    QCOMPARE(int(charCode), int(int16_t(code)));  // never altered
    QVERIFY(std::memcmp(&expected, &f.s, sizeof expected) == 0);
    // The two entries are the covers shown during activation.
    QCOMPARE(f.rt.shown.size(), size_t(2));  // keys show nothing themselves
    QVERIFY(!f.rt.ended);
}

void TestInput::escEndsAtOnceInEveryState_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("running") << "";
    QTest::newRow("paused") << "Space";
    QTest::newRow("in mouse mode 1") << "C";
    QTest::newRow("command pending") << "K-";
}

void TestInput::escEndsAtOnceInEveryState()
{
    QFETCH(QString, before);
    ViewerFixture f;
    f.activate();
    f.run(before);
    const ViewerState kept = f.s;
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, f.key(27));
    // Esc must throw before it writes any state field.
    QVERIFY(std::memcmp(&kept, &f.s, sizeof kept) == 0);
}

void TestInput::clicksSaveAndPutBack()
{
    ViewerFixture f;
    f.activate();
    // The first click enters mode 1 and copies n, m and mm into n1, m1 and mm1.
    f.click();  // saves the start-up run
    QCOMPARE(f.s.nm, int16_t(1));
    QCOMPARE(f.s.n1, int16_t(1));
    QCOMPARE(f.s.mm1, int16_t(0));
    QCOMPARE(f.s.m1, int16_t(0));
    f.run("K- T T");  // a backward run under mode 1
    QCOMPARE(f.s.m, int16_t(1));
    const int16_t l = f.s.l;
    // The second click restores n, m and mm from the saved copies but leaves l where the run put
    // it.
    f.click();  // puts the start-up run back, not the position
    QCOMPARE(f.s.nm, int16_t(0));
    QCOMPARE(f.s.n, int16_t(1));
    QCOMPARE(f.s.m, int16_t(0));
    QCOMPARE(f.s.mm, int16_t(0));
    QCOMPARE(f.s.l, l);
    f.run("K- T");
    f.click();  // saves again: now a backward run
    QCOMPARE(f.s.n1, int16_t(1));
    QCOMPARE(f.s.m1, int16_t(1));
    QCOMPARE(f.s.mm1, int16_t(0));
    QVERIFY(f.rt.intervals.empty());
}

void TestInput::doubleClickEnds()
{
    // An empty script stays in mouse mode 0; "C" switches to mode 1.
    for (const char *mode : {"", "C"}) {
        ViewerFixture f;
        f.activate();
        f.run(mode);
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, f.v.Picture1_DblClick());
    }
}

void TestInput::moveInMode0SetsThePeriod()
{
    ViewerFixture f;
    f.activate();
    f.move(0.0f, 0.0f);
    f.move(5.8609f, 13.6374f);
    f.move(5.8609f, 13.6374f);  // the same period is set again
    f.move(-30.04f, 25.0f);
    f.move(40.0f, 40.0f);
    // The periods fit X*Y/500 + 1 rounded half to even. For example, (-30.04, 25) gives -751/500 +
    // 1 = -0.502, which becomes -1, and (40, 40) gives 1600/500 + 1 = 4.2, which becomes 4.
    QCOMPARE(f.rt.intervals, (std::vector<int32_t>{1, 1, 1, -1, 4}));
    // XYold holds the last move's sum, 40 + 40.
    QCOMPARE(f.s.XYold, 80.0f);
    QCOMPARE(f.s.n, int16_t(1));  // mode 0 gives no command
}

void TestInput::moveInMode1_data()
{
    QTest::addColumn<float>("XYold");
    QTest::addColumn<float>("X");
    QTest::addColumn<float>("Y");
    QTest::addColumn<int>("n");

    // Scale units per inner-area pixel, across and down.
    const float pixelAcross = 14.9550028f / 1013;
    const float pixelDown = 14.9250040f / 765;
    // A sum at or above XYold gives n = 2, and a smaller one gives -2. For example, 2 + 1.5 = 3.5
    // against 3.6 gives -2.
    QTest::newRow("first move ever compares with 0") << 0.0f << 0.0f << 0.0f << 2;
    QTest::newRow("sum grew") << 3.0f << 2.0f << 1.5f << 2;
    QTest::newRow("sum equal") << 3.5f << 2.0f << 1.5f << 2;
    QTest::newRow("sum shrank") << 3.6f << 2.0f << 1.5f << -2;
    QTest::newRow("equal after rounding to float") << 1.0f << 1.0f << std::ldexp(1.0f, -24) << 2;
    // One pixel down in scale units (about 0.0195) is larger than one across (about 0.0148), so
    // the sum drops below 5.
    QTest::newRow("one pixel right and one up steps back")
        << 2.0f + 3.0f << 2.0f + pixelAcross << 3.0f - pixelDown << -2;
    QTest::newRow("negative position, from 0") << 0.0f << -1.0f << 0.5f << -2;
}

void TestInput::moveInMode1()
{
    QFETCH(float, XYold);
    QFETCH(float, X);
    QFETCH(float, Y);
    QFETCH(int, n);
    ViewerFixture f;
    f.activate();
    // The click puts the viewer into mode 1 before the move.
    f.click();
    f.s.XYold = XYold;
    f.move(X, Y);
    QCOMPARE(int(f.s.n), n);
    // After the comparison, XYold takes the new sum.
    QCOMPARE(f.s.XYold, mouseSum(X, Y));
    QVERIFY(f.rt.intervals.empty());  // mode 1 leaves the period alone
}

void TestInput::mouseScenarios_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<int>("nm");

    // Each row lists frames shown by the script's ticks after activation, and the nm flag left at
    // the end.
    QTest::newRow("click alone changes nothing") << "T C T C T" << QList<int>{8, 9, 10} << 0;
    QTest::newRow("first move in mode 1 stops the start-up run one further")
        << "T C M+ T T" << QList<int>{8, 9, 9} << 1;
    QTest::newRow("first move stops a command's run on its frame") << "K, T C M- T T" << QList<int>{9, 9, 9} << 1;
    QTest::newRow("moves step one frame a tick") << "K/ T C M+ T M- T T M+ M+ M+ T"
                                                 << QList<int>{6, 7, 6, 6, 7} << 1;
    QTest::newRow("last move before a tick counts") << "K/ T C M+ M+ M- T" << QList<int>{6, 5} << 1;
    QTest::newRow("click back resumes the saved run") << "K, T C M- T C T T" << QList<int>{9, 9, 10, 11} << 0;
    // The ',' set just before the first click is saved by it and restored by the second, so the
    // stepping resumes afterwards.
    QTest::newRow(", just before the click is carried out again after it")
        << "T K, C T C T" << QList<int>{8, 10, 12} << 0;
    QTest::newRow("a key replaces a move's command in mode 1") << "K/ T C M+ K- T T" << QList<int>{6, 4, 3} << 1;
}

void TestInput::mouseScenarios()
{
    QFETCH(QString, script);
    QFETCH(QList<int>, shown);
    QFETCH(int, nm);
    ViewerFixture f;
    f.activate();
    QCOMPARE(f.run(script), shown);
    QCOMPARE(int(f.s.nm), nm);
}

QTEST_GUILESS_MAIN(TestInput)
#include "tst_input.moc"
