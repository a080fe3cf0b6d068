// The frame loop as the user sees it: which picture each tick brings, and
// how the keys change that. Ticks are told apart by changes of picture, and
// keys are typed right after one, far from the next (ticks come every 500 ms).
#include <QTest>

#include "endtoendtest.h"

using namespace e2e;

namespace {

constexpr int tickTimeoutMs = 3000;   // six ticks' worth
constexpr int stillForMs = 1700;      // more than three ticks

// The frame `moves` frames on from frame `frame`, around the loop of 20.
int frameAfter(int frame, int moves) { return (frame - 1 + moves + 20 * 4) % 20 + 1; }

QByteArray nameOf(std::optional<int> picture) { return picture ? pictureName(*picture) : "no change"; }

}  // namespace

class LoopTest : public EndToEndTest {
    Q_OBJECT

private slots:
    void firstTicksShowFrame8ThenTheWholeTurn();
    void commaJumpsTwoFramesOnTheNextTick();
    void stopKeysStopTheLoop_data();
    void stopKeysStopTheLoop();
    void spacePausesOnTheCoverAndResumes_data();
    void spacePausesOnTheCoverAndResumes();
    void doubleClickEndsTheRunningLoop();

private:
    // Starts the program and returns the frame of a tick that has just come.
    int startAndCatchATick(QumbelRun &run);
    // Types the keys right after the tick that showed frame and returns the
    // frame of the next change of picture, or noPicture.
    int typeOnATick(QumbelRun &run, const QByteArray &keys, int frame);
    // Both of the above: runKey, if any, is typed on the first tick caught.
    int startAndRun(QumbelRun &run, const QByteArray &runKey);
    bool stays(QumbelRun &run, int picture);
};

int LoopTest::startAndCatchATick(QumbelRun &run)
{
    if (!run.start() || !run.waitForActivation())
        return noPicture;
    return run.nextPicture(run.shownPicture(), tickTimeoutMs).value_or(noPicture);
}

int LoopTest::typeOnATick(QumbelRun &run, const QByteArray &keys, int frame)
{
    for (const char key : keys)
        if (!x->typeKeysym(key))
            return noPicture;
    return run.nextPicture(frame, tickTimeoutMs).value_or(noPicture);
}

int LoopTest::startAndRun(QumbelRun &run, const QByteArray &runKey)
{
    const int frame = startAndCatchATick(run);
    return frame == noPicture || runKey.isEmpty() ? frame : typeOnATick(run, runKey, frame);
}

bool LoopTest::stays(QumbelRun &run, int picture)
{
    return !run.pollUntil(stillForMs, [&] {
        const int shown = run.shownPicture();
        return shown != picture && shown != noPicture;
    }) && run.isRunning();
}

void LoopTest::firstTicksShowFrame8ThenTheWholeTurn()
{
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    int shown = noPicture;
    QVERIFY2(run.pollUntil(15000, [&] { return (shown = run.shownPicture()) != noPicture; }),
             "no picture ever showed");
    // The cover lasts until the first tick, which may come a moment after
    // activation; then the first picture seen is already that tick's.
    if (shown == cover)
        QCOMPARE(nameOf(run.nextPicture(cover, tickTimeoutMs)), pictureName(8));
    else
        QCOMPARE(pictureName(shown), pictureName(8));
    // Then every frame of the turn in order, round to frame 8 again.
    for (int frame = 8; frame != frameAfter(8, -1); frame = frameAfter(frame, 1))
        QCOMPARE(nameOf(run.nextPicture(frame, tickTimeoutMs)), pictureName(frameAfter(frame, 1)));
}

void LoopTest::commaJumpsTwoFramesOnTheNextTick()
{
    QumbelRun run(*x, pictures);
    const int frame = startAndCatchATick(run);
    QVERIFY2(frame != noPicture, "no tick came after activation");
    QVERIFY(x->typeKeysym(','));
    QCOMPARE(nameOf(run.nextPicture(frame, tickTimeoutMs)), pictureName(frameAfter(frame, 2)));
    QCOMPARE(nameOf(run.nextPicture(frameAfter(frame, 2), tickTimeoutMs)), pictureName(frameAfter(frame, 3)));
}

void LoopTest::stopKeysStopTheLoop_data()
{
    QTest::addColumn<QByteArray>("runKey");  // typed a tick before the stop key, if any
    QTest::addColumn<char>("stopKey");
    QTest::addColumn<int>("stopMove");       // frames moved by the tick that stops

    QTest::newRow("/ in a run started by ,") << QByteArray(",") << '/' << 0;
    QTest::newRow("/ in the start-up run") << QByteArray() << '/' << -1;
    QTest::newRow(". in the start-up run") << QByteArray() << '.' << 1;
}

void LoopTest::stopKeysStopTheLoop()
{
    QFETCH(QByteArray, runKey);
    QFETCH(char, stopKey);
    QFETCH(int, stopMove);

    QumbelRun run(*x, pictures);
    const int frame = startAndRun(run, runKey);
    QVERIFY2(frame != noPicture, "no tick came after activation, or the key typed on it changed no picture");
    QVERIFY(x->typeKeysym(stopKey));
    const int stopped = frameAfter(frame, stopMove);
    if (stopMove != 0)
        QCOMPARE(nameOf(run.nextPicture(frame, tickTimeoutMs)), pictureName(stopped));
    QVERIFY2(stays(run, stopped), qPrintable("the loop went on from " + pictureName(stopped) + " to "
                                             + pictureName(run.shownPicture())));
}

void LoopTest::spacePausesOnTheCoverAndResumes_data()
{
    QTest::addColumn<QByteArray>("runKey");  // typed a tick before the pause, if any
    QTest::addColumn<int>("resumedFrame");

    QTest::newRow("forward run") << QByteArray() << 8;
    QTest::newRow("loop stopped by /") << QByteArray("/") << 7;
}

void LoopTest::spacePausesOnTheCoverAndResumes()
{
    QFETCH(QByteArray, runKey);
    QFETCH(int, resumedFrame);

    QumbelRun run(*x, pictures);
    const int frame = startAndRun(run, runKey);
    QVERIFY2(frame != noPicture, "no tick came after activation, or the key typed on it changed no picture");
    QVERIFY(x->typeKeysym(' '));
    QCOMPARE(nameOf(run.nextPicture(frame, tickTimeoutMs)), pictureName(cover));
    // A paused tick has come: the cover showed. The frame position is back at
    // its start, whatever the loop did before.
    QVERIFY(x->typeKeysym(' '));
    QCOMPARE(nameOf(run.nextPicture(cover, tickTimeoutMs)), pictureName(resumedFrame));
}

void LoopTest::doubleClickEndsTheRunningLoop()
{
    QumbelRun run(*x, pictures);
    QVERIFY2(startAndCatchATick(run) != noPicture, "no tick came after activation");
    x->doubleClick(run.innerPixel(300, 600));
    QCOMPARE(run.waitForExit(), std::optional<int>(0));
}

QTEST_GUILESS_MAIN(LoopTest)
#include "e2e_loop.moc"
