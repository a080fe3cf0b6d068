// A client of a real X server that does what a user and a screen reader of
// the program would: finds its window, reads what the window manager and the
// program say about it, takes screenshots and sends real input via XTest.
// The end-to-end tests and the benchmarks both drive the program with it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct _XDisplay;

namespace e2e {

using XWindow = unsigned long;

struct SizeHints {
    QSize minimum;  // empty where the program gives none
    QSize maximum;
};

enum MouseButton { LeftButton = 1, MiddleButton = 2, RightButton = 3 };

class XSession {
public:
    // Connects to the named display, or to DISPLAY when the name is empty;
    // nullptr when there is no server to connect to.
    static std::unique_ptr<XSession> connect(const QByteArray &displayName = {});
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    QByteArray displayName() const;
    QSize screenSize() const;

    // Whether a window manager that follows the EWMH runs on the display.
    bool hasWindowManager() const;
    // The windows that the window manager manages.
    QList<XWindow> clientList() const;

    // The top-level window that the process with this id has mapped, or 0.
    XWindow findMappedWindowOf(qint64 pid) const;
    // The window that the process with this id has created, mapped or not, or 0.
    XWindow findWindowOf(qint64 pid) const;
    bool isViewable(XWindow window) const;
    // The window that holds the keyboard focus (PointerRoot: the one under the pointer).
    XWindow focusWindow() const;
    // What a window manager does to activate a window.
    void giveFocus(XWindow window);

    QString textProperty(XWindow window, const char *name) const;
    QStringList atomListProperty(XWindow window, const char *name) const;
    // Four CARDINALs as the window manager gives the frame: left, right, top,
    // bottom; nothing until the window is framed.
    std::optional<QMargins> frameExtents(XWindow window) const;
    SizeHints normalHints(XWindow window) const;
    // The window's inside in root coordinates.
    QRect clientRect(XWindow window) const;

    // What the screen shows in this root rectangle, clipped to the screen.
    QImage screenshot(const QRect &rootRect) const;

    // Real input, as the server sees it from a keyboard and a mouse.
    bool typeKeysym(unsigned long keysym);  // false when the keymap lacks it
    // Keys held down together, pressed in order and released in reverse, as
    // a desktop's shortcuts are typed; false when the keymap lacks one.
    bool typeChord(const QList<unsigned long> &keysyms);
    void moveTo(QPoint rootPosition);
    void press(MouseButton button);
    void release(MouseButton button);
    void click(QPoint rootPosition, MouseButton button = LeftButton);
    void doubleClick(QPoint rootPosition);

    // Waits until the server has handled every request sent so far.
    void sync() const;

private:
    XWindow searchWindowOf(qint64 pid, bool mappedOnly) const;
    explicit XSession(_XDisplay *display);
    unsigned long atom(const char *name) const;
    int keycodeWithLevel(unsigned long keysym, int *level) const;
    // Whether an X error came back since the last call; clears it.
    static bool takeError();

    _XDisplay *display_;
    XWindow root_;
};

// Polls until done or until the time is up; whether done.
bool poll(int timeoutMs, const std::function<bool()> &done, int pollIntervalMs = 10);

}  // namespace e2e
