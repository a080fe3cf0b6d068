#include "qumbel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <qdrawutil.h>

#include "design.h"
#include "pointer.h"
#include "xwindow.h"

namespace qumbel {

namespace {

constexpr int edge = design.picture1EdgePixels;

}  // namespace

PictureSurface::PictureSurface(Qumbel &form) : QWidget(&form), form_(form)
{
    setGeometry(0, 0, picture1OuterPixels.width, picture1OuterPixels.height);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    paintTimer_.setSingleShot(true);
    paintTimer_.setTimerType(Qt::PreciseTimer);
    // Painted on the spot: a paint merely requested could still be pending
    // when the next change comes, and that change would ask for another.
    connect(&paintTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::repaint));
}

void PictureSurface::setShown(bool shown)
{
    // Hiding only stops the painting: the surface keeps the focus and its
    // input, so Esc still ends the program while the pictures are loading.
    if (shown_ != shown) {
        shown_ = shown;
        schedulePaint();
    }
}

void PictureSurface::setPicture(const PictureRef &picture)
{
    auto qtPicture = std::dynamic_pointer_cast<const QtPicture>(picture);
    if (!qtPicture)
        throw RunTimeFailure("Picture1 refused a picture that is not one of the program's own");
    picture_ = std::move(qtPicture);
    schedulePaint();
}

void PictureSurface::schedulePaint()
{
    // At a 1 ms period the picture changes far more often than a screen can
    // show it. Painting each change would cost the timer its pace, so the
    // latest picture is painted at most once a display frame, and a change
    // after a quiet spell is painted at once. Nothing queues up.
    if (paintTimer_.isActive())
        return;
    const double refreshRate = screen() ? screen()->refreshRate() : 60.0;
    const qint64 frameMs = qMax<qint64>(1, qRound64(1000.0 / refreshRate));
    const qint64 waited = sinceLastPaint_.isValid() ? sinceLastPaint_.elapsed() : frameMs;
    paintTimer_.start(int(qMax<qint64>(0, frameMs - waited)));
}

void PictureSurface::paintEvent(QPaintEvent *)
{
    sinceLastPaint_.start();
    QPainter painter(this);
    if (!shown_) {
        painter.fillRect(rect(), form_.palette().window());
        return;
    }
    // Every picture covers all of the inner area that the window shows.
    const QRect inner = rect().adjusted(edge, edge, -edge, -edge);
    if (picture_)
        painter.drawImage(inner.topLeft(), picture_->image);
    else
        painter.fillRect(inner, palette().button());
    qDrawWinPanel(&painter, rect(), palette(), /*sunken=*/true);
}

namespace {

SurfacePixel pixelOf(const QMouseEvent *event) { return surfacePixel(event->position().x(), event->position().y()); }

}  // namespace

void PictureSurface::keyPressEvent(QKeyEvent *event)
{
    // One KeyPress for each typed character, held-key repeats included;
    // keys that type nothing raise none.
    // A character beyond 16 bits arrives as its first UTF-16 unit, which is
    // none of the command characters.
    const QString text = event->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        int16_t charCode = static_cast<int16_t>(text[i].unicode());
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        form_.dispatch([&](Viewer &v) { v.Picture1_KeyPress(charCode); });
    }
}

bool PictureSurface::focusNextPrevChild(bool)
{
    return false;  // Tab types a character here; there is nowhere to move the focus
}

void PictureSurface::mousePressEvent(QMouseEvent *event)
{
    if (!overVisibleInnerArea(pixelOf(event)))
        return;
    heldFromInside_ = true;
    if (event->button() == Qt::LeftButton)
        leftPressedInside_ = true;
}

void PictureSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: it ends in DblClick, not in a Click.
    if (!overVisibleInnerArea(pixelOf(event)))
        return;
    heldFromInside_ = true;
    if (event->button() == Qt::LeftButton)
        form_.dispatch([](Viewer &v) { v.Picture1_DblClick(); });
}

void PictureSurface::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a press and a release over the surface that the user sees.
    const bool click = event->button() == Qt::LeftButton && leftPressedInside_
                       && overVisibleInnerArea(pixelOf(event));
    if (event->button() == Qt::LeftButton)
        leftPressedInside_ = false;
    if (event->buttons() == Qt::NoButton)
        heldFromInside_ = false;
    if (click)
        form_.dispatch([](Viewer &v) { v.Picture1_Click(); });
}

void PictureSurface::mouseMoveEvent(QMouseEvent *event)
{
    const auto xy = movePosition(pixelOf(event), heldFromInside_ && event->buttons() != Qt::NoButton);
    if (!xy)
        return;
    // The handler reads neither the button nor the shift state, so none is
    // worked out for it.
    form_.dispatch([&](Viewer &v) { v.Picture1_MouseMove(0, 0, xy->X, xy->Y); });
}

Qumbel::Qumbel() : Qumbel(loadImage1()) {}

Qumbel::Qumbel(Image1Array pictures)
    : Image1_(std::move(pictures)), viewer_(*this), picture1_(new PictureSurface(*this))
{
    setWindowTitle(QString::fromUtf8(design.title));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(clientPixels.width, clientPixels.height);
    move(centredFramePosition(size()));
    picture1_->setFocus();
    QCoreApplication::instance()->installNativeEventFilter(this);

    timer1_.setTimerType(Qt::PreciseTimer);
    connect(&timer1_, &QTimer::timeout, this, &Qumbel::onTimer1Timeout);
    clock_.start();
    startTimer1(design.timer1Interval);

    connect(&framePoll_, &QTimer::timeout, this, &Qumbel::centreOnceFramed);
}

void Qumbel::startTimer1(int32_t milliseconds)
{
    pacer_.restart(clock_.nsecsElapsed(), milliseconds);
    timer1_.start(milliseconds);
}

void Qumbel::onTimer1Timeout()
{
    for (int ticks = pacer_.ticksAt(clock_.nsecsElapsed()); ticks > 0; --ticks) {
        ++ticksRaised_;
        dispatch([](Viewer &v) { v.Timer1_Timer(); });
    }
}

QPoint Qumbel::centredFramePosition(QSize frame) const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return pos();
    return screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2) + QPoint(1, 1);
}

void Qumbel::placeBeforeMapping()
{
    // The window manager tells the frame it will add before the window is
    // mapped, so the window appears at its final place and never jumps.
    x11::setBorderAndTitleOnly(*windowHandle());
    // The place is given for the client area: move() would take it for the
    // frame's, which Qt does not know yet.
    if (const auto frame = x11::requestFrameExtents(*windowHandle(), std::chrono::milliseconds(200)))
        setGeometry(QRect(centredFramePosition(size().grownBy(*frame)) + QPoint(frame->left(), frame->top()), size()));
}

void Qumbel::centreOnceFramed()
{
    // For a window manager that did not tell the frame beforehand: once it
    // has framed the window, the frame is centred. A window that no manager
    // frames keeps its place, with the client area centred.
    if (frameGeometry().size() != size()) {
        const QPoint centred = centredFramePosition(frameGeometry().size());
        if (frameGeometry().topLeft() != centred)
            move(centred);
        framePoll_.stop();
    } else if (framePollStarted_.elapsed() > 3000) {
        framePoll_.stop();
    }
}

bool Qumbel::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        raiseActivate();
    } else if (event->type() == QEvent::Show && !framePollStarted_.isValid()) {
        // Show comes before the window is mapped.
        placeBeforeMapping();
        windowHandle()->installEventFilter(this);
        connect(windowHandle(), &QWindow::windowStateChanged, this, &Qumbel::stayNormal);
        framePollStarted_.start();
        framePoll_.start(10);
    }
    return QWidget::event(event);
}

void Qumbel::closeEvent(QCloseEvent *)
{
    // Closed by the window manager: the program ends as by its own hand.
    end(EXIT_SUCCESS, WindowIs::There);
}

bool Qumbel::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Another client may destroy the window outright; Qt does not tell, and
    // the program would go on without a window.
    if (windowHandle() && x11::isDestroyed(*windowHandle(), eventType, message))
        end(EXIT_SUCCESS, WindowIs::Gone);
    return false;
}

bool Qumbel::eventFilter(QObject *watched, QEvent *event)
{
    // On X a window may never become active (no window manager, or focus
    // refused): it then gets Activate on its first exposure, so the viewer
    // never stays blank.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        raiseActivate();
    return QWidget::eventFilter(watched, event);
}

void Qumbel::stayNormal(Qt::WindowState state)
{
    // On X the window manager honours the fixed size and the title-only bar.
    // On Wayland the toolkit's own frame has minimise and maximise buttons
    // all the same, and a compositor may maximise the window by its own
    // means (weston's Super+Shift+M). Maximised, the next frame, drawn at
    // the fixed size, is a protocol error that ends the connection; asking
    // to be normal again is not enough, since weston answers with no new
    // state while the window has drawn nothing since. Minimised, the window
    // may have no way back. So the window gives up that surface before it
    // draws on it again, and shows at once as a new, normal one.
    if (state == Qt::WindowNoState || x11::active())
        return;
    windowHandle()->setWindowStates(Qt::WindowNoState);  // else the new surface asks for the old state
    hide();
    show();
}

void Qumbel::raiseActivate()
{
    // Activate comes once: the program has one window, and coming back to it
    // from another program does not load the pictures again.
    if (activateRaised_)
        return;
    activateRaised_ = true;
    // Run from the event loop, not from inside the event that raised it.
    QMetaObject::invokeMethod(
        this, [this] { dispatch([](Viewer &v) { v.Form_Activate(); }); }, Qt::QueuedConnection);
}

void Qumbel::dispatch(const std::function<void(Viewer &)> &handler)
{
    if (ending_)
        return;
    try {
        handler(viewer_);
    } catch (const RunTimeFailure &failure) {
        endWithFailure(failure.what());
    }
}

void reportRunTimeFailure(const char *what)
{
    std::fprintf(stderr, "qumbel: run-time failure: %s\n", what);
    std::fflush(stderr);
    QMessageBox::critical(nullptr, QStringLiteral("Qumbel"),
                          QStringLiteral("Run-time failure: %1").arg(QString::fromUtf8(what)));
}

void Qumbel::endWithFailure(const char *what)
{
    // The message box runs events of its own: none may reach a handler, and
    // the timer need not wake the program while the user reads it.
    ending_ = true;
    timer1_.stop();
    reportRunTimeFailure(what);
    end(EXIT_FAILURE, WindowIs::There);
}

void Qumbel::setPicture1Visible(bool visible) { picture1_->setShown(visible); }

void Qumbel::setPicture1Picture(const PictureRef &picture) { picture1_->setPicture(picture); }

PictureRef Qumbel::image1Picture(int16_t index)
{
    if (index < 0 || index >= int(Image1_.size()))
        throw RunTimeFailure("Image1 has no element " + std::to_string(index));
    return Image1_[index];
}

void Qumbel::setTimer1Interval(int32_t milliseconds)
{
    // A period of 0 or less stops the ticks until a positive one comes.
    // The value in force leaves the wait alone: restarting it on every move
    // would starve the timer while moves come faster than the period.
    if (milliseconds <= 0)
        timer1_.stop();
    else if (!timer1_.isActive() || timer1_.interval() != milliseconds)
        startTimer1(milliseconds);
}

void Qumbel::yieldToEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Qumbel::endProgram() { end(EXIT_SUCCESS, WindowIs::There); }

void Qumbel::end(int status, WindowIs window)
{
    // First of all: whatever the steps below let through reaches no handler.
    ending_ = true;
    timer1_.stop();
    // Unmapped first, so the window manager lets go of the window before
    // the connection to the X server closes under it. The round trip waits
    // for the server alone; a sync through Qt would also run pending events.
    if (window == WindowIs::There) {
        hide();
        x11::roundTrip();
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace qumbel
