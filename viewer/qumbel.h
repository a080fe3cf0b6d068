// The window Qumbel: carries out the runtime operations with Qt and binds
// the six events to the handlers of Viewer. No handler logic lives here.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "pictures.h"
#include "runtime.h"
#include "tickpacer.h"
#include "viewer.h"

namespace qumbel {

class Qumbel;

// Tells the user of a run-time failure: a line on standard error and a
// message box. The caller then ends the program with a failure status.
void reportRunTimeFailure(const char *what);

// Picture1: shows one picture inside a 2-pixel sunken edge, and turns the
// pointer into the events of the surface.
class PictureSurface final : public QWidget {
public:
    explicit PictureSurface(Qumbel &form);

    void setShown(bool shown);
    void setPicture(const PictureRef &picture);
    bool isShown() const { return shown_; }
    const QtPicture *picture() const { return picture_.get(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void schedulePaint();

    Qumbel &form_;
    bool shown_ = true;
    std::shared_ptr<const QtPicture> picture_;
    QTimer paintTimer_;          // holds a paint back until a display frame has passed
    QElapsedTimer sinceLastPaint_;
    bool heldFromInside_ = false;     // a button pressed over the visible inner area is down
    bool leftPressedInside_ = false;  // the left press that may end in a Click
};

class Qumbel final : public QWidget, private Runtime, private QAbstractNativeEventFilter {
public:
    Qumbel();
    Qumbel(Image1Array pictures);

    PictureSurface &Picture1() { return *picture1_; }
    QTimer &Timer1() { return timer1_; }
    Viewer &viewer() { return viewer_; }
    // How many ticks Timer1 has raised: one timeout can raise two.
    uint64_t ticksRaised() const { return ticksRaised_; }

    // Runs one handler, unless the program is ending; a run-time failure
    // inside it is reported and ends the program.
    void dispatch(const std::function<void(Viewer &)> &handler);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void setPicture1Visible(bool visible) override;
    void setPicture1Picture(const PictureRef &picture) override;
    PictureRef image1Picture(int16_t index) override;
    void setTimer1Interval(int32_t milliseconds) override;
    void yieldToEvents() override;
    [[noreturn]] void endProgram() override;

    void startTimer1(int32_t milliseconds);
    void onTimer1Timeout();
    [[noreturn]] void endWithFailure(const char *what);
    enum class WindowIs { There, Gone };  // at the end
    [[noreturn]] void end(int status, WindowIs window);
    void raiseActivate();
    QPoint centredFramePosition(QSize frame) const;
    void placeBeforeMapping();
    void centreOnceFramed();
    void stayNormal(Qt::WindowState state);

    // Declared before Picture1: creating a child already sends the window events.
    bool activateRaised_ = false;
    bool ending_ = false;
    Image1Array Image1_;
    Viewer viewer_;
    QTimer timer1_;
    QElapsedTimer clock_;
    TickPacer pacer_;
    uint64_t ticksRaised_ = 0;
    QTimer framePoll_;
    QElapsedTimer framePollStarted_;
    PictureSurface *picture1_;
};

}  // namespace qumbel
