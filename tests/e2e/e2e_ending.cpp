// The end of the program on a real X server, in the program's own window
// code: once the end has begun, no handler runs, whatever is pending.
//
// Each case runs in a child process of this test, which ends the way the
// program ends; the parent reads its exit status. The child sets its viewer
// state so that any tick or move after the end would be a run-time failure,
// which ends with status 1 instead of 0.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <thread>

#include "qumbel.h"

using namespace qumbel;

namespace {

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QPointF inner(int px, int py) { return QPointF(px + 2, py + 2); }

void send(QWidget &to, QEvent &&event) { QApplication::sendEvent(&to, &event); }

void pressEscape(Qumbel &w)
{
    send(w.Picture1(), QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")));
}

// Pending at the end: ticks that fell due while the handler ran.
void tickDue(Qumbel &w)
{
    // A move over the surface: a tick every millisecond from now on.
    send(w.Picture1(), QMouseEvent(QEvent::MouseMove, inner(10, 10), QPointF(), Qt::NoButton, Qt::NoButton,
                                   Qt::NoModifier));
    if (w.Timer1().interval() != 1)
        std::_Exit(3);
    w.viewer().state.hl = 100;  // the picture of the next tick does not exist
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pressEscape(w);
}

// Pending at the end: a move queued behind the key that ends the program.
void moveQueued(Qumbel &w)
{
    send(w.Picture1(), QMouseEvent(QEvent::MouseButtonPress, inner(10, 10), QPointF(), Qt::LeftButton,
                                   Qt::LeftButton, Qt::NoModifier));
    w.Timer1().stop();
    // So far off the surface that its tick period is beyond 32 bits.
    QCoreApplication::postEvent(&w.Picture1(), new QMouseEvent(QEvent::MouseMove, inner(1 << 30, 1 << 30), QPointF(),
                                                               Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
    pressEscape(w);
}

const std::map<QString, void (*)(Qumbel &)> cases{{QStringLiteral("tick-due"), tickDue},
                                                  {QStringLiteral("move-queued"), moveQueued}};

int runCase(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Qumbel w;
    w.show();
    if (!waitUntil([&] { return w.viewer().state.v2 == 20; }))
        return 4;
    cases.at(QString::fromLatin1(argv[2]))(w);
    return 5;  // the end did not end the program
}

}  // namespace

class EndingTest : public QObject {
    Q_OBJECT
private slots:
    void noHandlerAfterTheEnd_data();
    void noHandlerAfterTheEnd();
};

void EndingTest::noHandlerAfterTheEnd_data()
{
    QTest::addColumn<QString>("pending");
    for (const auto &[name, run] : cases)
        QTest::newRow(qPrintable(name)) << name;
}

void EndingTest::noHandlerAfterTheEnd()
{
    QFETCH(QString, pending);
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "DISPLAY is not set: this test needs a real X server");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("case"), pending});
    // A handler that ran after the end fails, and its report may wait for
    // the user, so a child still running then has failed too.
    const bool ended = child.waitForFinished(20000);
    if (!ended)
        child.kill();
    QVERIFY2(ended, "the program did not end: a handler ran after the end and is reporting its failure");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "case") == 0)
        return runCase(argc, argv);
    QCoreApplication app(argc, argv);
    EndingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_ending.moc"
