// The window's life as other clients see it: where it first appears, how
// the pointer's release decides a click, and every way the program ends,
// also without a display.
#include <QTest>

#include "endtoendtest.h"
#include "otherclient.h"
#include "privatexvfb.h"

using namespace e2e;

namespace {

bool centredOn(const QRect &frame, QSize screen)
{
    const QPointF offCentre = QRectF(frame).center() - QRectF(QPoint(0, 0), screen).center();
    return std::abs(offCentre.x()) <= 2 && std::abs(offCentre.y()) <= 2;
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A stopped loop changes the picture at most once more; one at 1 ms
// changes it at nearly every look, and even 500 ms ticks would give no more
// than 6 changes in this time.
constexpr int watchMs = 3000;
constexpr int fastChanges = 8;

}  // namespace

class WindowLifeTest : public EndToEndTest {
    Q_OBJECT

private slots:
    void frameIsCentredFromTheFirstMap();
    void endsAtTheFastestPeriod_data();
    void endsAtTheFastestPeriod();
    void endsWhenClosedFromOutside_data();
    void endsWhenClosedFromOutside();
    void releaseOutsideMakesNoClick_data();
    void releaseOutsideMakesNoClick();
    void noDisplayEndsInOneLine_data();
    void noDisplayEndsInOneLine();
    void xServerGoneEndsInStatus1_data();
    void xServerGoneEndsInStatus1();
};

void WindowLifeTest::frameIsCentredFromTheFirstMap()
{
    const auto watch = OtherClient::connect(x->displayName());
    QVERIFY(watch);
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    // Once activated, the window manager has placed the frame for good.
    QVERIFY2(run.waitForActivation(), "the window never became active on a picture");
    const XWindow frame = watch->topLevelOf(run.window());
    QVERIFY(frame);
    QVERIFY2(frame != run.window(), "the window manager did not frame the window");
    const auto placement = watch->placementOf(frame);
    QVERIFY2(placement, "the frame's mapping was not seen");
    const auto extents = x->frameExtents(run.window());
    QVERIFY2(extents, "the window manager gave no frame extents");
    // The frame window may hold invisible borders besides the frame that the
    // user sees, the client area and the extents; the two keep their offset.
    const QRect frameWindowNow = placement->after.isEmpty() ? placement->atMap : placement->after.last();
    const QRect seenNow = run.client().marginsAdded(*extents);
    const QRect seenAtMap(placement->atMap.topLeft() + (seenNow.topLeft() - frameWindowNow.topLeft()), seenNow.size());
    QVERIFY2(centredOn(seenAtMap, x->screenSize()),
             qPrintable(QStringLiteral("mapped off centre at ") + describe(seenAtMap)));
    for (const QRect &later : placement->after)
        QVERIFY2(later.topLeft() == placement->atMap.topLeft(),
                 qPrintable(QStringLiteral("the frame window moved after mapping, from %1 to %2")
                                .arg(describe(placement->atMap), describe(later))));
}

void WindowLifeTest::endsAtTheFastestPeriod_data()
{
    QTest::addColumn<bool>("escape");  // or a double-click
    QTest::newRow("Esc") << true;
    QTest::newRow("double-click") << false;
}

void WindowLifeTest::endsAtTheFastestPeriod()
{
    // A tick every millisecond: ticks are always pending when the end comes.
    QFETCH(bool, escape);
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    QVERIFY2(run.waitForActivation(), "the window never became active on a picture");
    x->moveTo(run.innerPixel(100, 100));
    x->moveTo(run.innerPixel(101, 100));
    if (escape)
        QVERIFY(x->typeKeysym(0xff1b));
    else
        x->doubleClick(run.innerPixel(101, 100));
    QCOMPARE(run.waitForExit(10000), std::optional<int>(0));
}

void WindowLifeTest::endsWhenClosedFromOutside_data()
{
    QTest::addColumn<bool>("destroy");  // or ask the window manager to close it
    QTest::newRow("destroyed by another client") << true;
    QTest::newRow("closed through the window manager") << false;
}

void WindowLifeTest::endsWhenClosedFromOutside()
{
    QFETCH(bool, destroy);
    const auto other = OtherClient::connect(x->displayName());
    QVERIFY(other);
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    QVERIFY2(run.waitForActivation(), "the window never became active on a picture");
    if (destroy)
        other->destroyWindow(run.window());
    else
        other->askToClose(run.window());
    QCOMPARE(run.waitForExit(10000), std::optional<int>(0));
}

void WindowLifeTest::releaseOutsideMakesNoClick_data()
{
    // Where the release comes, from the client area's bottom-right corner,
    // after a left press in the middle of the window and a drag there.
    QTest::addColumn<QPoint>("fromCorner");
    QTest::addColumn<bool>("click");
    QTest::newRow("inside") << QPoint(-100, -100) << true;
    QTest::newRow("right of the window") << QPoint(100, -300) << false;
    QTest::newRow("below the window") << QPoint(-200, 10) << false;
}

void WindowLifeTest::releaseOutsideMakesNoClick()
{
    QFETCH(QPoint, fromCorner);
    QFETCH(bool, click);
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    QVERIFY2(run.waitForActivation(), "the window never became active on a picture");
    const QPoint release = run.client().bottomRight() + fromCorner;
    QVERIFY2(QRect(QPoint(0, 0), x->screenSize()).contains(release), "the release point is off the screen");
    x->moveTo(run.innerPixel(200, 350));
    x->press(LeftButton);
    x->moveTo(release);
    x->release(LeftButton);
    // Back over the surface, one move: in mouse mode 0 it sets the period
    // to 1 ms and the loop races; in mouse mode 1, after a click, it stops
    // the loop.
    x->moveTo(run.innerPixel(150, 300));
    x->sync();
    const int changes = run.countChanges(watchMs);
    QVERIFY2(run.isRunning(), "the program ended");
    if (click)
        QVERIFY2(changes < fastChanges, qPrintable(QStringLiteral("%1 changes: no click stopped the loop").arg(changes)));
    else
        QVERIFY2(changes >= fastChanges,
                 qPrintable(QStringLiteral("%1 changes: a click stopped the loop").arg(changes)));
}

void WindowLifeTest::noDisplayEndsInOneLine_data()
{
    QTest::addColumn<QString>("display");  // empty: DISPLAY unset
    QTest::addColumn<QString>("platform");  // empty: QT_QPA_PLATFORM unset
    QTest::newRow("DISPLAY unset") << QString() << QString();
    QTest::newRow("DISPLAY names no server") << QStringLiteral(":4093") << QString();
    QTest::newRow("the user chose X, DISPLAY names no server") << QStringLiteral(":4093") << QStringLiteral("xcb");
}

void WindowLifeTest::noDisplayEndsInOneLine()
{
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUMBEL_EXECUTABLE), {});
    QVERIFY(program.waitForFinished(30000));
    const QString said = QString::fromUtf8(program.readAllStandardError()).trimmed();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // no abort
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(!said.contains(u'\n'), qPrintable(QStringLiteral("more than one line:\n") + said));
    QVERIFY2(said.startsWith(QLatin1String("qumbel: no display could be opened")), qPrintable(said));
    QVERIFY2(said.contains(display.isEmpty() ? QStringLiteral("DISPLAY") : display), qPrintable(said));
}

void WindowLifeTest::xServerGoneEndsInStatus1_data()
{
    QTest::addColumn<bool>("waitForTheWindow");  // or end the server at once
    QTest::newRow("gone as the program starts") << false;
    QTest::newRow("gone once the window is up") << true;
}

void WindowLifeTest::xServerGoneEndsInStatus1()
{
    QFETCH(bool, waitForTheWindow);
    QProcess xvfb;
    const QByteArray display = startPrivateXvfb(xvfb);
    QVERIFY2(!display.isEmpty(), "Xvfb did not come up");
    auto watch = XSession::connect(display);
    QVERIFY(watch);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUMBEL_EXECUTABLE), {});
    QVERIFY(program.waitForStarted(5000));
    if (waitForTheWindow)
        QVERIFY2(poll(15000, [&] { return watch->findMappedWindowOf(program.processId()) != 0; }),
                 "the program's window did not appear");
    watch.reset();  // Xlib would end this test with the server
    xvfb.kill();
    QVERIFY(xvfb.waitForFinished(5000));
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // no abort
    QCOMPARE(program.exitCode(), 1);
}

QTEST_GUILESS_MAIN(WindowLifeTest)
#include "e2e_windowlife.moc"
