// Runs the built program on an X display and tells which of its own
// pictures its window shows.
#pragma once

#include <QProcess>
#include <functional>
#include <optional>

#include "programpictures.h"
#include "xsession.h"

namespace e2e {

class QumbelRun {
public:
    QumbelRun(XSession &x, const ProgramPictures &pictures);
    ~QumbelRun();  // ends a program that is still running
    QumbelRun(const QumbelRun &) = delete;
    QumbelRun &operator=(const QumbelRun &) = delete;

    // Starts the program on the session's display and waits until its
    // window is mapped.
    bool start(int timeoutMs = 15000);

    XWindow window() const { return window_; }
    // Read anew each time: the window manager and the program may move the
    // window after it is mapped.
    QRect client() const;
    // The root position of pixel (px, py) of the surface's inner area,
    // whose top-left pixel lies just inside the surface's edge.
    QPoint innerPixel(int px, int py) const;

    QImage clientShot() const;
    int shownPicture() const;
    // Polls the screen until it shows a picture other than current; the
    // picture, or nothing when none came in time.
    std::optional<int> nextPicture(int current, int timeoutMs);
    // How many times the picture changed while the screen was watched for
    // that long.
    int countChanges(int forMs);
    // Waits until first activation is over (a picture is shown) and the
    // window holds the keyboard focus.
    bool waitForActivation(int timeoutMs = 15000);

    bool isRunning();
    // Polls until done, or until the time is up or the program has ended.
    bool pollUntil(int timeoutMs, const std::function<bool()> &done, int pollIntervalMs = 10);
    // The exit code of a normal exit within the time, or nothing. Ending
    // takes a while under the sanitizers' leak check on a busy machine.
    std::optional<int> waitForExit(int timeoutMs = 15000);

private:
    void letTheWindowManagerLetGo();

    XSession &x_;
    const ProgramPictures &pictures_;
    QProcess process_;
    XWindow window_ = 0;
};

// Makes sure that a window manager runs on the session's display: metacity
// can die of a window that vanishes while it handles it, and the tests after
// that one still need a window manager. One that is started here runs as a
// child of keeper and ends with it.
bool keepWindowManager(XSession &x, QProcess &keeper);

}  // namespace e2e
