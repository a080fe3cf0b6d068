// The window on Qt's offscreen platform: its design, and real Qt events
// reaching the handlers with the right codes and coordinates.
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

#include "design.h"
#include "qumbel.h"

using namespace qumbel;

namespace {

// The inner area's pixel (px, py) in Picture1's own coordinates.
QPoint inner(int px, int py) { return {px + 2, py + 2}; }

}  // namespace

// What QTest itself feeds the window system with: events go through the
// platform's path, so grabs and double-click detection happen as for real.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace {

// A mouse on the window, with its own clock in milliseconds. Picture1 sits
// at the window's origin, so its coordinates are the window's.
class Mouse {
public:
    // windowHandle() is null until the widget has a native window, so a Mouse is built only after
    // the window is shown.
    explicit Mouse(QWidget &window) : window_(*window.windowHandle()) {}

    // Each event by default comes 5 ms after the previous one on this mouse's clock.
    void move(QPoint at, int afterMs = 5) { send(QEvent::MouseMove, at, Qt::NoButton, afterMs); }
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton, int afterMs = 5)
    {
        // held_ takes in the button before the press is sent and drops it before the release. Each
        // event then carries the buttons that are down after it, as Qt expects.
        held_ |= button;
        send(QEvent::MouseButtonPress, at, button, afterMs);
    }
    void release(QPoint at, Qt::MouseButton button = Qt::LeftButton, int afterMs = 5)
    {
        held_ &= ~button;
        send(QEvent::MouseButtonRelease, at, button, afterMs);
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // The 1000 ms gap keeps this press from pairing with an earlier release into a double
        // click.
        press(at, button, 1000);  // well beyond the double-click interval
        release(at, button);
    }

private:
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, int afterMs)
    {
        // Timestamps only grow. The window system's double-click detection compares them, so the
        // gaps passed in decide what counts as a double click.
        clock_ += afterMs;
        qt_handleMouseEvent(&window_, at, window_.mapToGlobal(at), held_, button, type, Qt::NoModifier, clock_);
        // Delivers the queued event before the caller checks the viewer's state.
        QCoreApplication::processEvents();
    }

    QWindow &window_;
    // Default-constructed QFlags are empty: no button is held.
    Qt::MouseButtons held_;
    int clock_ = 100000;
};

}  // namespace

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    // init and cleanup give every test a fresh window.
    void init();
    void cleanup();

    void design();
    void createdBeforeShown();
    void activatesOnceWithAllPictures();
    void pointerMapping_data();
    void pointerMapping();
    void noEventOverTheEdge();
    void periodFollowsADragOutside_data();
    void periodFollowsADragOutside();
    void keysReachTheHandler_data();
    void keysReachTheHandler();
    void heldKeyRepeats();
    void clickTogglesTheMouseMode();
    void releaseDecidesTheClick_data();
    void releaseDecidesTheClick();
    void doubleClickIsClickThenDblClick();

private:
    void showAndActivate();
    std::unique_ptr<Qumbel> window_;
};

void TestWindow::init() { window_ = std::make_unique<Qumbel>(); }

void TestWindow::cleanup() { window_.reset(); }

// Waits for exposure, then for state.v2 to reach 20. These tests take that as the end of
// activation.
void TestWindow::showAndActivate()
{
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_COMPARE(window_->viewer().state.v2, int16_t(20));
}

void TestWindow::design()
{
    Qumbel &w = *window_;
    // Minimum and maximum equal to the size keep the 400 × 702 window from being resized.
    QCOMPARE(w.windowTitle(), QStringLiteral("Qumbel  Zelthorn     Use: ESC , . /  Mouse SpaceBar"));
    QCOMPARE(w.size(), QSize(400, 702));
    QCOMPARE(w.minimumSize(), QSize(400, 702));
    QCOMPARE(w.maximumSize(), QSize(400, 702));
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    // Only the title hint is kept: no system menu, no minimise, no maximise and no close button.
    for (Qt::WindowType absent : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        QVERIFY(!(flags & absent));
    // Picture1 is larger than the window, which clips it, as releaseDecidesTheClick relies on.
    QCOMPARE(w.Picture1().geometry(), QRect(0, 0, 1017, 769));
    QCOMPARE(w.Picture1().focusPolicy(), Qt::StrongFocus);
}

// Before show, the timer already runs at 500 ms, and the surface is shown with no picture yet.
void TestWindow::createdBeforeShown()
{
    Qumbel &w = *window_;
    QVERIFY(!w.isVisible());
    QVERIFY(w.Timer1().isActive());
    QCOMPARE(w.Timer1().interval(), 500);
    QVERIFY(w.Picture1().isShown());
    QVERIFY(!w.Picture1().picture());
}

void TestWindow::activatesOnceWithAllPictures()
{
    showAndActivate();
    Qumbel &w = *window_;
    QVERIFY(w.Picture1().isShown());
    QCOMPARE(w.Picture1().picture(), w.viewer().pic.get(0).get());
    // All 21 pictures, indices 0 to 20, are QtPicture images of 400 × 700.
    for (int i = 0; i <= 20; ++i) {
        auto picture = std::dynamic_pointer_cast<const QtPicture>(w.viewer().pic.get(i));
        QVERIFY(picture);
        QCOMPARE(picture->image.size(), QSize(400, 700));
    }
    // Coming back to the window does not run the activation again.
    w.viewer().state.l = 3;
    QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &deactivate);
    QApplication::sendEvent(&w, &activate);
    // The repaint and the wait give a deferred activation the chance to run and disturb l.
    w.repaint();
    QTest::qWait(20);
    QCOMPARE(w.viewer().state.l, int16_t(3));
}

void TestWindow::pointerMapping_data()
{
    QTest::addColumn<QPoint>("pixel");  // of the inner area
    QTest::addColumn<float>("X");
    QTest::addColumn<float>("Y");
    // The expected values scale 0.0147631 per x pixel and 0.0195098 per y pixel: 397 × 0.0147631 ≈
    // 5.8609 and 699 × 0.0195098 ≈ 13.6374.
    QTest::newRow("inner top-left") << QPoint(0, 0) << 0.0f << 0.0f;
    QTest::newRow("client bottom-right") << QPoint(397, 699) << 5.8609f << 13.6374f;
    QTest::newRow("one pixel in") << QPoint(1, 1) << 0.0147631f << 0.0195098f;
}

void TestWindow::pointerMapping()
{
    QFETCH(QPoint, pixel);
    QFETCH(float, X);
    QFETCH(float, Y);
    // A real move event: X + Y lands in XYold.
    showAndActivate();
    Mouse(*window_).move(inner(pixel.x(), pixel.y()));
    // Only the sum X + Y can be observed, through XYold. The tolerance is 1e-4.
    QVERIFY2(qAbs(window_->viewer().state.XYold - (X + Y)) < 1e-4,
             qPrintable(QString::number(window_->viewer().state.XYold, 'g', 9)));
    // Even at the far corner, X·Y ≈ 79.9, which leaves the period at 1 ms.
    QCOMPARE(window_->Timer1().interval(), 1);
}

void TestWindow::noEventOverTheEdge()
{
    showAndActivate();
    Qumbel &w = *window_;
    Mouse mouse(w);
    // Window pixels 0 and 1 on either axis lie outside the inner area. A move or a click there
    // changes nothing.
    for (QPoint edge : {QPoint(0, 0), QPoint(1, 300), QPoint(200, 1), QPoint(1, 1)}) {
        mouse.move(edge);
        mouse.click(edge);
    }
    QCOMPARE(w.Timer1().interval(), 500);
    QCOMPARE(w.viewer().state.XYold, 0.0f);
    QCOMPARE(w.viewer().state.nm, int16_t(0));
    // inner(0, 0) is window pixel (2, 2).
    mouse.click(inner(0, 0));  // the control: one pixel further in counts
    QCOMPARE(w.viewer().state.nm, int16_t(1));
}

void TestWindow::periodFollowsADragOutside_data()
{
    QTest::addColumn<QPoint>("outside");  // inner-area pixel, far off the window
    QTest::addColumn<int>("period");      // 0: no ticks
    // X = px * 0.0147631, Y = py * 0.0195098
    QTest::newRow("X*Y about -1000: negative, no ticks") << QPoint(-2400, 1447) << 0;
    QTest::newRow("X*Y about -500: zero, no ticks") << QPoint(-1400, 1240) << 0;
    // 2400 × 0.0147631 × 1447 × 0.0195098 ≈ 1000. The expected periods follow X·Y / 500 + 1
    // rounded to whole milliseconds, here 3, and 0 or less means no ticks: -500 gives 0 and 1498
    // gives 4.
    QTest::newRow("X*Y about 1000: 3 ms") << QPoint(2400, 1447) << 3;
    QTest::newRow("X*Y about 1500 above-left: 4 ms") << QPoint(-2900, -1794) << 4;
}

void TestWindow::periodFollowsADragOutside()
{
    QFETCH(QPoint, outside);
    QFETCH(int, period);
    showAndActivate();
    Qumbel &w = *window_;
    Mouse mouse(w);
    // Pressing inside first makes the window grab the mouse, so the move far outside is still
    // delivered to it.
    mouse.press(inner(100, 100));
    mouse.move(inner(outside.x(), outside.y()));
    QCOMPARE(w.Timer1().isActive(), period > 0);
    if (period > 0)
        QCOMPARE(w.Timer1().interval(), period);
    mouse.release(inner(outside.x(), outside.y()));
    // Released: moves off the surface no longer count; one over it does.
    mouse.move(inner(-50, 300));
    QCOMPARE(w.Timer1().isActive(), period > 0);
    mouse.move(inner(100, 100));
    QVERIFY(w.Timer1().isActive());
    QCOMPARE(w.Timer1().interval(), 1);
}

void TestWindow::keysReachTheHandler_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    // The forward run after activation has n 1, so 1 means no command was taken.
    QTest::addColumn<int>("n");  // after; 1: unchanged
    // spe is set to 1 before the key. Keys with text reset it to 0, while keys that type nothing
    // leave it at 1.
    QTest::addColumn<int>("spe");
    QTest::newRow(",") << int(Qt::Key_Comma) << int(Qt::NoModifier) << "," << 3 << 0;
    QTest::newRow("+") << int(Qt::Key_Plus) << int(Qt::NoModifier) << "+" << 3 << 0;
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << "+" << 3 << 0;
    QTest::newRow("/") << int(Qt::Key_Slash) << int(Qt::NoModifier) << "/" << -2 << 0;
    QTest::newRow("*") << int(Qt::Key_Asterisk) << int(Qt::NoModifier) << "*" << 2 << 0;
    QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << " " << 1 << 0;  // the pause was on
    QTest::newRow("letter") << int(Qt::Key_Q) << int(Qt::NoModifier) << "q" << 1 << 0;
    QTest::newRow("Tab types a character") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "\t" << 1 << 0;
    QTest::newRow("arrow types nothing") << int(Qt::Key_Left) << int(Qt::NoModifier) << "" << 1 << 1;
    QTest::newRow("Shift alone types nothing") << int(Qt::Key_Shift) << int(Qt::NoModifier) << "" << 1 << 1;
    QTest::newRow("F1 types nothing") << int(Qt::Key_F1) << int(Qt::NoModifier) << "" << 1 << 1;
    // A character outside 16 bits leaves n unchanged, although it still resets spe.
    QTest::newRow("character beyond 16 bits") << int(Qt::Key_unknown) << int(Qt::NoModifier) << QString::fromUcs4(U"\U0001F642") << 1 << 0;
    // Both characters are typed, and the last, ',', sets n to 3.
    QTest::newRow("two typed characters, the last decides") << int(Qt::Key_unknown) << int(Qt::NoModifier) << "-," << 3 << 0;
}

void TestWindow::keysReachTheHandler()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(int, spe);
    showAndActivate();
    Qumbel &w = *window_;
    // Stopping the timer keeps a tick from consuming n before the check.
    w.Timer1().stop();
    w.viewer().state.spe = 1;
    // Through the window, as the platform delivers keys: only the focus
    // takes them to Picture1.
    QCOMPARE(QApplication::focusWidget(), &w.Picture1());
    QTest::sendKeyEvent(QTest::Press, w.windowHandle(), Qt::Key(key), text,
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(int(w.viewer().state.n), n);
    QCOMPARE(int(w.viewer().state.spe), spe);
}

void TestWindow::heldKeyRepeats()
{
    showAndActivate();
    Qumbel &w = *window_;
    w.Timer1().stop();
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The second and third presses are flagged as auto-repeat. Each still toggles, so three
        // presses end on 1.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat > 0);
        QApplication::sendEvent(&w.Picture1(), &press);
    }
    QCOMPARE(w.viewer().state.spe, int16_t(1));  // toggled three times
}

void TestWindow::clickTogglesTheMouseMode()
{
    showAndActivate();
    Qumbel &w = *window_;
    Mouse mouse(w);
    // A left click sets nm and n1 to 1. A right click leaves nm alone, and a second left click
    // toggles nm back to 0.
    mouse.click(inner(50, 50));
    QCOMPARE(w.viewer().state.nm, int16_t(1));
    QCOMPARE(w.viewer().state.n1, int16_t(1));
    mouse.click(inner(50, 50), Qt::RightButton);
    QCOMPARE(w.viewer().state.nm, int16_t(1));  // only the left button clicks
    mouse.click(inner(50, 50));
    QCOMPARE(w.viewer().state.nm, int16_t(0));
}

void TestWindow::releaseDecidesTheClick_data()
{
    // The press is always at inner (50, 50). Only a release over the inner area and inside the
    // window gives a click.
    QTest::addColumn<QPoint>("release");  // window pixel, after a left press inside
    QTest::addColumn<bool>("click");
    QTest::newRow("inside") << QPoint(300, 500) << true;
    // The last pixel of the window is still inside the inner area.
    QTest::newRow("client bottom-right pixel") << QPoint(399, 701) << true;
    QTest::newRow("on the edge") << QPoint(1, 300) << false;
    QTest::newRow("left of the window") << QPoint(-40, 300) << false;
    QTest::newRow("above the window") << QPoint(200, -40) << false;
    // Still over the surface's inner area, which the window clips.
    QTest::newRow("right of the window") << QPoint(400, 300) << false;
    QTest::newRow("below the window") << QPoint(200, 702) << false;
    QTest::newRow("far right and below") << QPoint(800, 740) << false;
}

void TestWindow::releaseDecidesTheClick()
{
    QFETCH(QPoint, release);
    QFETCH(bool, click);
    showAndActivate();
    Qumbel &w = *window_;
    Mouse mouse(w);
    // The 1000 ms gap keeps this press apart from earlier ones.
    mouse.press(inner(50, 50), Qt::LeftButton, 1000);
    mouse.move(release);
    mouse.release(release);
    QCOMPARE(w.viewer().state.nm, int16_t(click ? 1 : 0));
}

void TestWindow::doubleClickIsClickThenDblClick()
{
    // DblClick ends the process, so the clicking happens in a child.
    showAndActivate();
    // The child inherits the shown window. Exit status 2 or 3 from the child marks a failed step,
    // and the parent expects 0 from the DblClick path.
    const pid_t child = fork();
    if (child == 0) {
        Qumbel &w = *window_;
        Mouse mouse(w);
        mouse.press(inner(60, 60), Qt::LeftButton, 1000);
        // Gaps of 40 ms keep both clicks within one double-click interval.
        mouse.release(inner(60, 60), Qt::LeftButton, 40);
        if (w.viewer().state.nm != 1)
            _exit(2);  // the first press and release gave no Click
        mouse.press(inner(60, 60), Qt::LeftButton, 40);
        mouse.release(inner(60, 60), Qt::LeftButton, 40);
        // _exit ends the child without running the test's teardown or any atexit handlers.
        _exit(3);  // no DblClick ended the program
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // WIFEXITED rules out the child dying from a signal before its status is read.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
