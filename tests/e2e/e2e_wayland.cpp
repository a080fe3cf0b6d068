// The program on a Wayland desktop: a real compositor (weston) with
// Xwayland, nested in a private Xvfb whose keyboard is the desktop's, and
// the program started as a desktop session starts it.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "privatexvfb.h"
#include "qumbelrun.h"
#include "xsession.h"

using namespace e2e;

namespace {

const QString title = QStringLiteral("Qumbel  Zelthorn     Use: ESC , . /  Mouse SpaceBar");
constexpr unsigned long escapeKeysym = 0xff1b, superKeysym = 0xffeb, shiftKeysym = 0xffe1, mKeysym = 0x6d;

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// The program on Qt's Wayland platform, as a user who chooses it starts it.
// Its protocol log tells what the compositor asks of the window and when the
// window holds the keyboard.
class WaylandProgram {
public:
    explicit WaylandProgram(QProcessEnvironment environment)
    {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(QUMBEL_EXECUTABLE), {});
    }
    ~WaylandProgram() { stop(process_); }

    QProcess &process() { return process_; }
    bool isRunning() const { return process_.state() == QProcess::Running; }

    // Waits until the log, from `from` on, has a line that matches; the
    // place after it, or nothing when the program ends or the time is up.
    std::optional<qsizetype> waitFor(const QRegularExpression &line, qsizetype from, int timeoutMs = 15000)
    {
        QRegularExpressionMatch match;
        poll(timeoutMs, [&] {
            process_.waitForReadyRead(10);
            match = line.match(logSoFar(), from);
            return match.hasMatch() || process_.state() == QProcess::NotRunning;
        });
        return match.hasMatch() ? std::optional(match.capturedEnd()) : std::nullopt;
    }

    // The place in the log that the program has come to.
    qsizetype now() { return logSoFar().size(); }

    // Whatever the log said last, for a failure's message.
    QString lastWords() const { return log_.right(400); }

private:
    const QString &logSoFar()
    {
        log_ += QString::fromUtf8(process_.readAllStandardError());
        return log_;
    }

    QProcess process_;
    QString log_;
};

const QRegularExpression keyboardEnters(QStringLiteral("wl_keyboard@\\d+\\.enter\\("));
const QRegularExpression pointerMoves(QStringLiteral("wl_pointer@\\d+\\.(enter|motion)\\("));
// A configure with a size of the compositor's own: the window is to fill
// it, maximised (a normal window gets 0 x 0 and keeps its own size).
const QRegularExpression sizeImposed(QStringLiteral("xdg_toplevel@\\d+\\.configure\\([1-9]"));

// The toolkit's own frame around the window on the compositor's screen: a
// ring of one colour around the picture, on a patterned desktop. Its title
// bar's top is the first row with a long run of one colour that goes on
// down the left and right edges and along the bottom, with something else
// inside; a few rows down, below the round corners, the run spans the
// frame's whole width.
std::optional<QRect> toolkitFrame(const QImage &screen)
{
    const auto runThrough = [&](int x, int y) {
        int left = x, right = x;
        while (left > 0 && screen.pixel(left - 1, y) == screen.pixel(x, y))
            --left;
        while (right + 1 < screen.width() && screen.pixel(right + 1, y) == screen.pixel(x, y))
            ++right;
        return std::pair(left, right);
    };
    constexpr int longRun = 300, belowCorners = 4;
    for (int y = 0; y + belowCorners < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); x += longRun / 2) {
            const auto [runLeft, runRight] = runThrough(x, y);
            if (runRight - runLeft + 1 < longRun)
                continue;
            const int top = y + belowCorners;
            const QRgb ring = screen.pixel(runLeft, y);
            const auto [left, right] = runThrough((runLeft + runRight) / 2, top);
            // Down the left edge to the bottom's round corner, then on down
            // the middle to the last row.
            int bottom = top;
            while (bottom + 1 < screen.height() && screen.pixel(left, bottom + 1) == ring)
                ++bottom;
            const int middle = (left + right) / 2;
            while (bottom + 1 < screen.height() && screen.pixel(middle, bottom + 1) == ring)
                ++bottom;
            const QRect frame(QPoint(left, y), QPoint(right, bottom));
            const auto [bottomLeft, bottomRight] = runThrough(middle, bottom);
            if (screen.pixel(left, top) == ring && frame.height() >= longRun
                && screen.pixel(right, bottom - belowCorners) == ring && bottomLeft <= left + belowCorners
                && bottomRight >= right - belowCorners && screen.pixel(frame.center()) != ring)
                return frame;
            x = runRight;
        }
    }
    return std::nullopt;
}

// The frame once it stands still: the compositor draws a window's first
// frames while the toolkit is still painting it.
std::optional<QRect> settledFrame(const XSession &screen, const QRect &area, int timeoutMs = 15000)
{
    std::optional<QRect> last, now;
    poll(timeoutMs, [&] {
        last = std::exchange(now, toolkitFrame(screen.screenshot(area)));
        return now && now == last;
    }, 100);
    return now && now == last ? now : std::nullopt;
}

}  // namespace

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void onXwaylandWhereThePlatformIsNotChosen();
    void onWaylandWhereTheUserChoosesIt_data();
    void onWaylandWhereTheUserChoosesIt();

private:
    QProcessEnvironment desktopSession() const;
    void pointAt(QPoint place);
    QString westonLog() const;

    QTemporaryDir runtimeDir_;
    QProcess xvfb_;
    QProcess weston_;
    std::unique_ptr<XSession> input_;  // the nested desktop's input and screen, on the Xvfb
    // The compositor's screen, its window on the Xvfb, with room around it
    // for the pointer to leave it.
    const QRect screen_{0, 0, 1000, 740};
    QByteArray xwayland_;
    const QString socket_ = QStringLiteral("qumbel-test");
};

void WaylandTest::initTestCase()
{
    QVERIFY(runtimeDir_.isValid());
    QVERIFY(QFile::setPermissions(runtimeDir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QByteArray outer = startPrivateXvfb(xvfb_);
    QVERIFY2(!outer.isEmpty(), "Xvfb did not come up");
    input_ = XSession::connect(outer);
    QVERIFY2(input_, "cannot connect to the private Xvfb");

    QFile config(runtimeDir_.filePath(QStringLiteral("weston.ini")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // No idle time: a locked screen would take the keyboard from the window.
    // No animations: a window zooming in or fading out is no frame to measure.
    config.write("[core]\nxwayland=true\nidle-time=0\n"
                 "[shell]\npanel-position=none\nanimation=none\nclose-animation=none\nstartup-animation=none\n");
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(outer));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    weston_.setProcessEnvironment(environment);
    weston_.setProcessChannelMode(QProcess::ForwardedChannels);
    // The X11 backend, since it takes input from the Xvfb, where XTest can
    // give it; pixman, since there is no GPU.
    weston_.start(QStringLiteral("weston"),
                  {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--use-pixman"),
                   QStringLiteral("--xwayland"), QStringLiteral("--width=%1").arg(screen_.width()),
                   QStringLiteral("--height=%1").arg(screen_.height()),
                   QStringLiteral("--socket=") + socket_, QStringLiteral("--config=") + config.fileName(),
                   QStringLiteral("--log=") + runtimeDir_.filePath(QStringLiteral("weston.log"))});
    QVERIFY2(weston_.waitForStarted(5000), "weston would not start");
    const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
    QRegularExpressionMatch match;
    const bool ready = poll(30000, [&] {
        match = listening.match(westonLog());
        return match.hasMatch() || weston_.state() == QProcess::NotRunning;
    });
    QVERIFY2(ready && match.hasMatch(), qPrintable(QStringLiteral("weston gave no Xwayland display:\n") + westonLog()));
    xwayland_ = match.captured(1).toLatin1();
    // The compositor's input comes through its window on the Xvfb.
    pointAt(screen_.topLeft());
}

void WaylandTest::cleanupTestCase()
{
    input_.reset();
    stop(weston_);
    stop(xvfb_);
}

QString WaylandTest::westonLog() const
{
    QFile log(runtimeDir_.filePath(QStringLiteral("weston.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// The compositor follows the Xvfb's pointer by its moves alone, so the two
// can drift apart; the pointer that leaves the compositor's window and comes
// back tells it the place afresh.
void WaylandTest::pointAt(QPoint place)
{
    input_->moveTo(screen_.bottomRight() + QPoint(10, 10));
    input_->moveTo(place);
    input_->sync();
}

QProcessEnvironment WaylandTest::desktopSession() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(xwayland_));
    return environment;
}

void WaylandTest::onXwaylandWhereThePlatformIsNotChosen()
{
    // Connecting starts Xwayland, which weston runs only on demand.
    const auto xwayland = XSession::connect(xwayland_);
    QVERIFY2(xwayland, "cannot connect to Xwayland");
    QProcess program;
    program.setProcessEnvironment(desktopSession());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(QUMBEL_EXECUTABLE), {});
    QVERIFY(program.waitForStarted(5000));
    XWindow window = 0;
    QVERIFY2(poll(15000, [&] { return (window = xwayland->findMappedWindowOf(program.processId())) != 0; }),
             "the program's window did not appear on Xwayland");
    QCOMPARE(xwayland->clientRect(window).size(), QSize(400, 702));
    QCOMPARE(xwayland->textProperty(window, "_NET_WM_NAME"), title);
    QVERIFY2(poll(15000, [&] { return xwayland->focusWindow() == window; }),
             "the compositor never gave the window the keyboard");
    QVERIFY(input_->typeKeysym(escapeKeysym));
    QVERIFY2(program.waitForFinished(10000), "Esc did not end the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

namespace {

// What the user does to the window on the compositor.
enum class Action { None, MaximiseByShortcut, MaximiseButton, MinimiseButton };

// Where the toolkit's frame puts a button: its middle, from the frame's
// right edge and top. The buttons are 18 pixels wide, 5 apart and 8 from
// the right edge, in the middle of the 30-pixel title bar.
QPoint frameButton(const QRect &frame, Action button)
{
    const int fromRight = button == Action::MaximiseButton ? 39 : 62;
    return QPoint(frame.right() - fromRight, frame.top() + 15);
}

}  // namespace

void WaylandTest::onWaylandWhereTheUserChoosesIt_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("racing");  // the loop at its shortest period, 1 ms

    QTest::newRow("left alone") << Action::None << false;
    QTest::newRow("Super+Shift+M") << Action::MaximiseByShortcut << false;
    QTest::newRow("Super+Shift+M, racing") << Action::MaximiseByShortcut << true;
    QTest::newRow("maximise button") << Action::MaximiseButton << false;
    QTest::newRow("minimise button") << Action::MinimiseButton << false;
}

void WaylandTest::onWaylandWhereTheUserChoosesIt()
{
    QFETCH(Action, action);
    QFETCH(bool, racing);
    // The pointer's image, drawn on the compositor's screen, stays clear of
    // the frame that the screenshots look for; the keys go to the window
    // under the pointer, the compositor's.
    const QPoint corner = screen_.bottomRight();
    pointAt(corner);
    WaylandProgram program(desktopSession());
    const auto focused = program.waitFor(keyboardEnters, 0);
    QVERIFY2(focused, qPrintable(QStringLiteral("the window never got the keyboard:\n") + program.lastWords()));

    if (action != Action::None) {
        const auto frame = settledFrame(*input_, screen_);
        QVERIFY2(frame, "no frame of the window on the screen");
        if (racing) {
            // Anywhere on the surface the period is 1 ms.
            const qsizetype before = program.now();
            pointAt(frame->center());
            QVERIFY2(program.waitFor(pointerMoves, before), "the pointer never came over the window");
        }
        const qsizetype acted = program.now();
        if (action == Action::MaximiseByShortcut) {
            QVERIFY(input_->typeChord({superKeysym, shiftKeysym, mKeysym}));
        } else {
            // Pressed once the window has seen the pointer come.
            pointAt(frameButton(*frame, action));
            QVERIFY2(program.waitFor(pointerMoves, acted), "the pointer never came over the window");
            input_->press(LeftButton);
            input_->release(LeftButton);
            pointAt(corner);
        }
        qsizetype since = acted;
        if (action == Action::MaximiseByShortcut) {
            // The compositor's own shortcut: it maximises whatever the window says.
            const auto maximised = program.waitFor(sizeImposed, acted);
            QVERIFY2(maximised,
                     qPrintable(QStringLiteral("the compositor never maximised the window:\n") + program.lastWords()));
            since = *maximised;
        }
        // The window has the keyboard again, and shows as before.
        QVERIFY2(program.waitFor(keyboardEnters, since),
                 qPrintable(QStringLiteral("the window lost the keyboard or the program ended:\n") + program.lastWords()));
        const auto after = settledFrame(*input_, screen_);
        QVERIFY2(after && after->size() == frame->size(),
                 qPrintable(QStringLiteral("the frame, %1 x %2 before, is now %3 x %4")
                                .arg(frame->width())
                                .arg(frame->height())
                                .arg(after ? after->width() : 0)
                                .arg(after ? after->height() : 0)));
    }

    QVERIFY2(program.isRunning(), qPrintable(QStringLiteral("the program ended on its own:\n") + program.lastWords()));
    QVERIFY(input_->typeKeysym(escapeKeysym));
    QVERIFY2(program.process().waitForFinished(10000), "Esc did not end the program");
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(WaylandTest)
#include "e2e_wayland.moc"
