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
constexpr unsigned long escapeKeysym = 0xff1b;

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

}  // namespace

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void onXwaylandWhereThePlatformIsNotChosen();
    void onWaylandWhereTheUserChoosesIt();

private:
    QProcessEnvironment desktopSession() const;
    QString westonLog() const;

    QTemporaryDir runtimeDir_;
    QProcess xvfb_;
    QProcess weston_;
    std::unique_ptr<XSession> keyboard_;  // the nested desktop's input, on the Xvfb
    QByteArray xwayland_;
    const QString socket_ = QStringLiteral("qumbel-test");
};

void WaylandTest::initTestCase()
{
    QVERIFY(runtimeDir_.isValid());
    QVERIFY(QFile::setPermissions(runtimeDir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QByteArray outer = startPrivateXvfb(xvfb_);
    QVERIFY2(!outer.isEmpty(), "Xvfb did not come up");
    keyboard_ = XSession::connect(outer);
    QVERIFY2(keyboard_, "cannot connect to the private Xvfb");

    QFile config(runtimeDir_.filePath(QStringLiteral("weston.ini")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // No idle time: a locked screen would take the keyboard from the window.
    config.write("[core]\nxwayland=true\nidle-time=0\n[shell]\npanel-position=none\n");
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
                   QStringLiteral("--xwayland"), QStringLiteral("--width=1024"), QStringLiteral("--height=768"),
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
    // The compositor's input comes through its window on the Xvfb, which
    // covers the whole screen.
    keyboard_->moveTo(QPoint(1, 1));
}

void WaylandTest::cleanupTestCase()
{
    keyboard_.reset();
    stop(weston_);
    stop(xvfb_);
}

QString WaylandTest::westonLog() const
{
    QFile log(runtimeDir_.filePath(QStringLiteral("weston.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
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
    QVERIFY(keyboard_->typeKeysym(escapeKeysym));
    QVERIFY2(program.waitForFinished(10000), "Esc did not end the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void WaylandTest::onWaylandWhereTheUserChoosesIt()
{
    QProcess program;
    QProcessEnvironment environment = desktopSession();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // The protocol log tells when the window holds the keyboard.
    environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUMBEL_EXECUTABLE), {});
    QVERIFY(program.waitForStarted(5000));
    const QRegularExpression keyboardEnters(QStringLiteral("wl_keyboard@\\d+\\.enter\\("));
    QByteArray said;
    QVERIFY2(poll(15000,
                  [&] {
                      program.waitForReadyRead(10);
                      said += program.readAllStandardError();
                      return keyboardEnters.match(QString::fromUtf8(said)).hasMatch()
                             || program.state() == QProcess::NotRunning;
                  }),
             "the window never got the keyboard");
    QVERIFY2(program.state() == QProcess::Running, "the program ended on its own");
    QVERIFY(keyboard_->typeKeysym(escapeKeysym));
    QVERIFY2(program.waitForFinished(10000), "Esc did not end the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(WaylandTest)
#include "e2e_wayland.moc"
