// How the window carries out the runtime operations on Qt's offscreen
// platform: the timer's pace and restarts, Activate without activation,
// input while the pictures load, paints held to the display's pace, and a
// run-time failure reported to the user.
#include <QtTest>
#include <QMessageBox>
#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "qumbel.h"

using namespace qumbel;

namespace {

void moveTo(Qumbel &w, float X, float Y)
{
    w.dispatch([=](Viewer &v) { v.Picture1_MouseMove(0, 0, X, Y); });
}

// Spins the event loop, without sleeping, until done() holds.
template <typename Done>
bool spinUntil(Done done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

}  // namespace

class TestWindowRuntime : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void centredOnTheScreen();
    void samePeriodKeepsTheWait();
    void activatesOnExposureWithoutActivation();
    void inputReachesTheHiddenSurface_data();
    void inputReachesTheHiddenSurface();
    void aStallIsPartlyMadeUp();
    void paintsAtMostOnceADisplayFrame();
    void runTimeFailureIsReportedAndEnds();

private:
    void showAndActivate();
    std::unique_ptr<Qumbel> window_;
};

void TestWindowRuntime::init() { window_ = std::make_unique<Qumbel>(); }

void TestWindowRuntime::cleanup()
{
    window_.reset();
    qApp->removeEventFilter(this);
}

void TestWindowRuntime::showAndActivate()
{
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_COMPARE(window_->viewer().state.v2, int16_t(20));
}

void TestWindowRuntime::centredOnTheScreen()
{
    showAndActivate();
    const QRect screen = window_->screen()->availableGeometry();
    // Equal margins; where the spare space is odd, the extra pixel may go
    // to either side. The frame may come some time after the window shows,
    // and the window is centred again then.
    const auto margins = [&] {
        const QRect frame = window_->frameGeometry();
        return QStringLiteral("left %1, right %2, top %3, bottom %4")
            .arg(frame.left() - screen.left()).arg(screen.right() - frame.right())
            .arg(frame.top() - screen.top()).arg(screen.bottom() - frame.bottom());
    };
    const auto centred = [&] {
        const QRect frame = window_->frameGeometry();
        return qAbs((frame.left() - screen.left()) - (screen.right() - frame.right())) <= 1
               && qAbs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())) <= 1;
    };
    QTRY_VERIFY2(centred(), qPrintable(margins()));
}

void TestWindowRuntime::samePeriodKeepsTheWait()
{
    // Moves come far faster than a 500 ms period: were each one to restart
    // the wait, the loop would never tick while the mouse moves.
    Qumbel &w = *window_;
    QCOMPARE(w.Timer1().interval(), 500);
    // Half the wait gone: a wait begun again would show plainly, even on a
    // machine that stalls for a while between two lines.
    QTRY_VERIFY(w.Timer1().remainingTime() <= 250);
    moveTo(w, 1000.0f, 249.5f);  // 1000 * 249.5 / 500 + 1 = 500 ms again
    QCOMPARE(w.Timer1().interval(), 500);
    QVERIFY2(w.Timer1().remainingTime() <= 250, "the wait began again");

    moveTo(w, 1000.0f, 250.0f);  // 501 ms: a new period starts a new wait
    QCOMPARE(w.Timer1().interval(), 501);
    QVERIFY(w.Timer1().remainingTime() > 250);
}

// Keeps WindowActivate from the window, as on an X server where the window
// manager never gives it the focus.
class SwallowActivation : public QObject {
public:
    explicit SwallowActivation(QObject *window) : window_(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == window_ && event->type() == QEvent::WindowActivate;
    }

private:
    QObject *window_;
};

void TestWindowRuntime::activatesOnExposureWithoutActivation()
{
    SwallowActivation swallow(window_.get());
    qApp->installEventFilter(&swallow);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_COMPARE(window_->viewer().state.v2, int16_t(20));
    QCOMPARE(window_->Picture1().picture(), window_->viewer().pic.get(0).get());
    qApp->removeEventFilter(&swallow);
}

void TestWindowRuntime::inputReachesTheHiddenSurface_data()
{
    QTest::addColumn<bool>("key");  // else a mouse move
    QTest::newRow("space pauses") << true;
    QTest::newRow("move sets the period") << false;
}

void TestWindowRuntime::inputReachesTheHiddenSurface()
{
    // Hiding the surface while the pictures load only stops its painting:
    // input sent through the platform, as the user's would be, still reaches
    // the handlers.
    QFETCH(bool, key);
    Qumbel &w = *window_;
    bool sentWhileHidden = false;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] {
        if (sentWhileHidden || w.Picture1().isShown() || !w.viewer().pic.get(1))
            return;
        sentWhileHidden = true;
        if (key)
            QTest::keyClick(w.windowHandle(), Qt::Key_Space, Qt::NoModifier);
        else
            QTest::mouseMove(w.windowHandle(), QPoint(102, 102));
    });
    probe.start();
    showAndActivate();
    probe.stop();
    QVERIFY2(sentWhileHidden, "the probe never ran inside the loading");
    if (key) {
        QCOMPARE(w.viewer().state.spe, int16_t(1));
    } else {
        QVERIFY(w.viewer().state.XYold > 0.0f);
        QCOMPARE(w.Timer1().interval(), 1);
    }
}

void TestWindowRuntime::aStallIsPartlyMadeUp()
{
    // Qt rounds each wait up to a whole millisecond, so at a 1 ms period the
    // ticks that fell due meanwhile come with the next timeout: after a
    // stall that is two ticks, and no more.
    showAndActivate();
    Qumbel &w = *window_;
    moveTo(w, 0.0f, 0.0f);
    QCOMPARE(w.Timer1().interval(), 1);
    uint64_t before = w.ticksRaised();
    QVERIFY(spinUntil([&] { return w.ticksRaised() != before; }));

    const int16_t l = w.viewer().state.l;
    before = w.ticksRaised();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the stall itself
    QVERIFY(spinUntil([&] { return w.ticksRaised() != before; }));
    QCOMPARE(w.ticksRaised() - before, uint64_t(2));
    QCOMPARE(int(w.viewer().state.l), (l + 2) % 20);  // each tick ran the step
}

// Notes when Picture1 paints.
class PaintClock : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            paintsMs.push_back(clock.nsecsElapsed() / 1e6);
        return false;
    }
    QElapsedTimer clock;
    std::vector<double> paintsMs;
};

void TestWindowRuntime::paintsAtMostOnceADisplayFrame()
{
    showAndActivate();
    Qumbel &w = *window_;
    w.Timer1().stop();
    PaintClock paints;
    paints.clock.start();
    w.Picture1().installEventFilter(&paints);
    // A change on every turn of the event loop, as at a 1 ms period.
    QVERIFY(spinUntil([&] {
        w.dispatch([](Viewer &v) { v.Timer1_Timer(); });
        return paints.paintsMs.size() >= 4;
    }));
    const double frameMs = qMax(1.0, std::round(1000.0 / w.screen()->refreshRate()));
    for (size_t i = 1; i < paints.paintsMs.size(); ++i)
        QVERIFY2(paints.paintsMs[i] - paints.paintsMs[i - 1] >= frameMs - 1.5,
                 qPrintable(QStringLiteral("paints %1 ms apart").arg(paints.paintsMs[i] - paints.paintsMs[i - 1])));
    // What is painted last is the latest picture.
    QCOMPARE(w.Picture1().picture(), w.viewer().pic.get(1 + w.viewer().state.l).get());
}

void TestWindowRuntime::runTimeFailureIsReportedAndEnds()
{
    showAndActivate();
    int pipeFds[2];
    QCOMPARE(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        // The user reads the report in a message box; this stands in for
        // the user and notes what the box said.
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                    std::fprintf(stderr, "box: %s\n", qPrintable(box->text()));
                    box->accept();
                }
        });
        reader.start(10);
        // A frame set that does not exist: the next tick's picture index
        // falls outside the store.
        window_->viewer().state.hl = 1;
        QTest::qWait(20000);
        _exit(3);  // the tick never failed
    }
    ::close(pipeFds[1]);
    QByteArray err;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, got);
    ::close(pipeFds[0]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    QVERIFY2(err.contains("qumbel: run-time failure: picture index"), err.constData());
    QVERIFY2(err.contains("box: Run-time failure: picture index"), err.constData());
}

QTEST_MAIN(TestWindowRuntime)
#include "tst_windowruntime.moc"
