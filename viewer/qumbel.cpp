#include "qumbel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <qdrawutil.h>

#include "design.h"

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

QPoint PictureSurface::innerPixel(QPointF pos)
{
    return {int(std::floor(pos.x())) - edge, int(std::floor(pos.y())) - edge};
}

bool PictureSurface::overInnerArea(QPointF pos)
{
    const QPoint p = innerPixel(pos);
    return p.x() >= 0 && p.y() >= 0 && p.x() < picture1InnerPixels.width && p.y() < picture1InnerPixels.height;
}

std::optional<QPointF> PictureSurface::scalePosition(QPointF pos, bool buttonHeldFromInside)
{
    if (!buttonHeldFromInside && !overInnerArea(pos))
        return std::nullopt;
    const QPoint p = innerPixel(pos);
    const float x = float(p.x() * double(design.picture1ScaleWidth) / picture1InnerPixels.width);
    const float y = float(p.y() * double(design.picture1ScaleHeight) / picture1InnerPixels.height);
    return QPointF(x, y);
}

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
    if (!overInnerArea(event->position()))
        return;
    heldFromInside_ = true;
    if (event->button() == Qt::LeftButton)
        leftPressedInside_ = true;
}

void PictureSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: it ends in DblClick, not in a Click.
    if (!overInnerArea(event->position()))
        return;
    heldFromInside_ = true;
    if (event->button() == Qt::LeftButton)
        form_.dispatch([](Viewer &v) { v.Picture1_DblClick(); });
}

void PictureSurface::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = event->button() == Qt::LeftButton && leftPressedInside_
                       && overInnerArea(event->position());
    if (event->button() == Qt::LeftButton)
        leftPressedInside_ = false;
    if (event->buttons() == Qt::NoButton)
        heldFromInside_ = false;
    if (click)
        form_.dispatch([](Viewer &v) { v.Picture1_Click(); });
}

void PictureSurface::mouseMoveEvent(QMouseEvent *event)
{
    const auto xy = scalePosition(event->position(), heldFromInside_ && event->buttons() != Qt::NoButton);
    if (!xy)
        return;
    const auto button = static_cast<int16_t>(event->buttons().toInt() & 7);
    const auto shift = static_cast<int16_t>((event->modifiers().toInt() >> 25) & 7);
    const float X = float(xy->x());
    const float Y = float(xy->y());
    form_.dispatch([&](Viewer &v) { v.Picture1_MouseMove(button, shift, X, Y); });
}

Qumbel::Qumbel() : Qumbel(loadImage1()) {}

Qumbel::Qumbel(Image1Array pictures)
    : Image1_(std::move(pictures)), viewer_(*this), picture1_(new PictureSurface(*this))
{
    setWindowTitle(QString::fromUtf8(design.title));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(clientPixels.width, clientPixels.height);
    centreOnScreen();
    picture1_->setFocus();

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

void Qumbel::centreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect frame = frameGeometry();
        move(screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2)
             + QPoint(1, 1));
    }
}

void Qumbel::centreOnceFramed()
{
    // The frame is unknown until the window manager has framed the window,
    // which comes some time after showing it; until then the client area is
    // centred. A window that no manager frames keeps that place.
    if (frameGeometry().size() != size()) {
        centreOnScreen();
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
        windowHandle()->installEventFilter(this);
        framePollStarted_.start();
        framePoll_.start(10);
    }
    return QWidget::event(event);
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
    timer1_.stop();
    reportRunTimeFailure(what);
    std::_Exit(EXIT_FAILURE);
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

void Qumbel::endProgram()
{
    // Unmapped first, so the window manager lets go of the window before
    // the connection to the X server closes under it.
    hide();
    QGuiApplication::sync();
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace qumbel
