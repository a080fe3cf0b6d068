// The program under real input that no user would type, and under a drag
// that takes the tick period to 0 or below.
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <random>

#include "endtoendtest.h"

using namespace e2e;

namespace {

constexpr unsigned long escapeKeysym = 0xff1b;
// Whether the ticks run fast is told from how often the picture changes
// while the screen is watched: ticks of the design's period change it at
// most once a period, and once more at the start of the watch. Fast ticks
// change it at every look, so a count well above that bound needs only a
// look every 300 ms, which a busy machine still manages.
constexpr int watchMs = 3000;
constexpr int slowTicksChangeAtMost = watchMs / qumbel::design.timer1Interval + 1;
constexpr int fastChanges = 10;
static_assert(fastChanges > slowTicksChangeAtMost + 2);

// The keys of the storm: every printable character and the space, with the
// command keys and the space given more weight. Never Esc.
QByteArray stormKeys()
{
    QByteArray keys;
    for (char c = ' '; c <= '~'; ++c)
        keys += c;
    for (int i = 0; i < 8; ++i)
        keys += "-,+/.* ";
    return keys;
}

// An Xvfb of its own, big enough that the centred window leaves room far
// to the left of it and below its top, with no window manager.
class PrivateServer {
public:
    bool start(const QString &screen)
    {
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                               QStringLiteral("-dpi"), QStringLiteral("96"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted(15000))
            return false;
        // Xvfb writes its display number once it accepts clients.
        while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
        }
        const QByteArray number = server_.readLine().trimmed();
        if (number.isEmpty())
            return false;
        displayName_ = ':' + number;
        return true;
    }
    ~PrivateServer()
    {
        server_.terminate();
        server_.waitForFinished(15000);
    }
    QByteArray displayName() const { return displayName_; }

private:
    QProcess server_;
    QByteArray displayName_;
};

}  // namespace

class RobustnessTest : public EndToEndTest {
    Q_OBJECT

private slots:
    void inputStorm();
    void dragFarOutsideStopsTheTicks_data();
    void dragFarOutsideStopsTheTicks();
};

void RobustnessTest::inputStorm()
{
    constexpr unsigned seed = 20240611;
    constexpr int actions = 6000;
    constexpr qint64 budgetMs = 40000;
    constexpr qint64 pressSpacingMs = 700;  // beyond Qt's 400 ms double-click interval
    qInfo("input storm seed %u", seed);
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    auto within = [&](const QRect &area) {
        return QPoint(area.x() + int(random() % unsigned(area.width())),
                      area.y() + int(random() % unsigned(area.height())));
    };
    const QByteArray keys = stormKeys();
    const QRect screen(QPoint(0, 0), x->screenSize());

    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    // From the moment the window is mapped: first activation is under way.
    QElapsedTimer clock;
    clock.start();
    qint64 lastPressMs = -pressSpacingMs;
    bool activationOver = false;
    int keysTyped = 0, moves = 0, presses = 0, screenshots = 0;
    for (int action = 0; action < actions && clock.elapsed() < budgetMs; ++action) {
        const QRect client = run.client();
        constexpr int edge = qumbel::design.picture1EdgePixels;
        const QRect surface = client.adjusted(edge, edge, 0, 0);
        if (chance(55)) {
            QVERIFY(x->typeKeysym(static_cast<unsigned char>(keys[int(random() % unsigned(keys.size()))])));
            ++keysTyped;
        } else if (clock.elapsed() - lastPressMs >= pressSpacingMs && chance(10)) {
            // A click or a drag, pressed over the client area and released
            // wherever the drag ends.
            const MouseButton button = chance(70) ? LeftButton : chance(50) ? RightButton : MiddleButton;
            x->moveTo(within(client));
            x->press(button);
            lastPressMs = clock.elapsed();
            for (int step = int(random() % 6); step > 0; --step, ++moves)
                x->moveTo(within(chance(50) ? surface : screen));
            x->release(button);
            ++presses;
        } else {
            x->moveTo(within(chance(50) ? surface : screen));
            ++moves;
        }
        QThread::usleep(3000);  // paces the storm; the server queues the rest
        if (action % 50 == 0) {
            x->sync();
            QVERIFY2(run.isRunning(), qPrintable(QStringLiteral("the program ended at action %1").arg(action)));
            const int shown = run.shownPicture();
            ++screenshots;
            activationOver = activationOver || shown != noPicture;
            QVERIFY2(!activationOver || shown != noPicture,
                     qPrintable(QStringLiteral("after activation, the screen showed none of the pictures at action %1")
                                    .arg(action)));
        }
    }
    qInfo("%d keys, %d moves, %d presses, %d screenshots in %lld ms", keysTyped, moves, presses, screenshots,
          clock.elapsed());
    QVERIFY2(activationOver, "no picture ever showed");

    // Still answering: a forward run ends any pause and changes the picture.
    QVERIFY(x->typeKeysym(','));
    QVERIFY2(run.countChanges(3000) >= 3, "the picture did not keep changing after \",\"");
    QVERIFY(x->typeKeysym(escapeKeysym));
    QCOMPARE(run.waitForExit(), std::optional<int>(0));
}

void RobustnessTest::dragFarOutsideStopsTheTicks_data()
{
    // Pixels right of and below the inner area's top-left pixel, where the
    // drag ends. X = px × 14.9550028 / 1013, Y = py × 14.9250040 / 765.
    QTest::addColumn<QPoint>("dragEnd");
    QTest::newRow("X*Y = -392: period 0") << QPoint(-1700, 800);
    QTest::newRow("X*Y = -1080: period -1") << QPoint(-2500, 1500);
}

void RobustnessTest::dragFarOutsideStopsTheTicks()
{
    QFETCH(QPoint, dragEnd);

    PrivateServer server;
    QVERIFY2(server.start(QStringLiteral("6000x4000x24")), "cannot start a private Xvfb");
    const auto bigScreen = XSession::connect(server.displayName());
    QVERIFY2(bigScreen, "cannot connect to the private Xvfb");
    QumbelRun run(*bigScreen, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    // With no window manager, nothing else activates the window.
    bigScreen->giveFocus(run.window());
    QVERIFY2(run.waitForActivation(), "the window never became active on a picture");
    bigScreen->moveTo(run.innerPixel(100, 100));
    const int changesBefore = run.countChanges(watchMs);
    qInfo("%d changes of picture in %d ms before the drag", changesBefore, watchMs);
    QVERIFY2(changesBefore >= fastChanges, "moves over the surface did not speed the ticks up");

    bigScreen->press(LeftButton);
    for (int step = 1; step <= 10; ++step)
        bigScreen->moveTo(run.innerPixel(100 + (dragEnd.x() - 100) * step / 10, 100 + (dragEnd.y() - 100) * step / 10));
    bigScreen->sync();
    // Ticks already due may still land; then the picture must hold.
    QVERIFY2(run.pollUntil(8000, [&] { return run.countChanges(2000) == 0; }),
             "the picture kept changing with the pointer far outside");
    QVERIFY2(run.isRunning(), "the program ended");

    bigScreen->release(LeftButton);
    bigScreen->moveTo(run.innerPixel(200, 300));
    const int changesAfter = run.countChanges(watchMs);
    qInfo("%d changes of picture in %d ms after the drag", changesAfter, watchMs);
    QVERIFY2(changesAfter >= fastChanges, "the ticks did not come back fast over the surface");
    QVERIFY(bigScreen->typeKeysym(escapeKeysym));
    QCOMPARE(run.waitForExit(), std::optional<int>(0));
}

QTEST_GUILESS_MAIN(RobustnessTest)
#include "e2e_robustness.moc"
