// Small tools the benchmarks share: clocks, child processes, /proc figures,
// and an X connection of their own that looks at the screen and moves the
// pointer the way a user does (XTest).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace bench {

double monotonicMs();
double processCpuMs();
// User plus system time of another process, from /proc/PID/stat.
double otherProcessCpuMs(pid_t pid);

double median(std::vector<double> values);
double percentile(std::vector<double> values, double fraction);

// Sizes in kB from /proc/PID/status.
struct Residency {
    long hwmKb = 0;
    long rssKb = 0;
};
Residency readResidency(pid_t pid);

// A child started with posix_spawn, its standard output sent to a file if
// one is named; the destructor ends and reaps it.
class Child {
public:
    explicit Child(const std::vector<std::string> &argv, const std::string &stdoutPath = {});
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    void stop();

private:
    pid_t pid_ = -1;
};

// A picture as it should appear in a window.
struct Expected {
    QImage image;        // Format_RGB32
    QRect source;        // part of image that must be on screen
    QPoint windowOffset; // where source's top-left lies in the window
};

class XSession {
public:
    XSession();  // from DISPLAY; throws std::runtime_error without one
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // A viewable window with _NET_WM_PID == pid, if there is one yet.
    std::optional<Window> viewableWindowOf(pid_t pid);
    // The largest difference of a colour channel between the expected
    // picture and the window now, over every pixel; -1 if unreadable.
    int largestDifference(Window window, const Expected &expected);
    // Pixels of a window area, 0xRRGGBB, empty if it cannot be read.
    std::vector<uint32_t> grab(Window window, QRect area);
    QPoint rootPosition(Window window, QPoint windowPoint);
    void movePointer(QPoint rootPoint);

private:
    Display *display_;
};

// Keeps polling until done() or the deadline; returns whether done().
bool pollUntil(const std::function<bool()> &done, double timeoutMs, double intervalMs = 1.0);

}  // namespace bench
