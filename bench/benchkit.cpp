#include "benchkit.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace bench {

namespace {

double clockMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Windows come and go while we walk the tree; such errors are expected.
int ignoreXError(Display *, XErrorEvent *) { return 0; }

}  // namespace

double monotonicMs() { return clockMs(CLOCK_MONOTONIC); }

double processCpuMs() { return clockMs(CLOCK_PROCESS_CPUTIME_ID); }

double otherProcessCpuMs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which may hold blanks, start after ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int index = 3; rest >> field; ++index) {
        if (index == 14)
            utime = std::stod(field);
        if (index == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const auto index = size_t(std::lround(fraction * double(values.size() - 1)));
    return values[index];
}

Residency readResidency(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Residency r;
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string key;
        long value = 0;
        fields >> key >> value;
        if (key == "VmHWM:")
            r.hwmKb = value;
        if (key == "VmRSS:")
            r.rssKb = value;
    }
    return r;
}

Child::Child(const std::vector<std::string> &argv, const std::string &stdoutPath)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    const int failed = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot start " + argv[0]);
}

Child::~Child() { stop(); }

bool Child::running()
{
    if (pid_ < 0)
        return false;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_)
        pid_ = -1;
    return pid_ >= 0;
}

void Child::stop()
{
    if (pid_ < 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

XSession::XSession() : display_(XOpenDisplay(nullptr))
{
    if (!display_)
        throw std::runtime_error("cannot open the X display in DISPLAY");
    XSetErrorHandler(ignoreXError);
}

XSession::~XSession() { XCloseDisplay(display_); }

std::optional<Window> XSession::viewableWindowOf(pid_t pid)
{
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    std::vector<Window> pending{DefaultRootWindow(display_)};
    while (!pending.empty()) {
        const Window w = pending.back();
        pending.pop_back();
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display_, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success
            && data) {
            const bool ours = count == 1 && pid_t(*reinterpret_cast<unsigned long *>(data)) == pid;
            XFree(data);
            XWindowAttributes attributes{};
            if (ours && XGetWindowAttributes(display_, w, &attributes) && attributes.map_state == IsViewable)
                return w;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int childCount = 0;
        if (XQueryTree(display_, w, &root, &parent, &children, &childCount)) {
            pending.insert(pending.end(), children, children + childCount);
            XFree(children);
        }
    }
    return std::nullopt;
}

std::vector<uint32_t> XSession::grab(Window window, QRect area)
{
    XImage *image = XGetImage(display_, window, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(area.width()) * size_t(area.height()));
    const bool plain32 = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < area.height(); ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(image->data + ptrdiff_t(y) * image->bytes_per_line);
        for (int x = 0; x < area.width(); ++x)
            pixels.push_back((plain32 ? row[x] : uint32_t(XGetPixel(image, x, y))) & 0xffffffu);
    }
    XDestroyImage(image);
    return pixels;
}

int XSession::largestDifference(Window window, const Expected &expected)
{
    const QRect area(expected.windowOffset, expected.source.size());
    const std::vector<uint32_t> pixels = grab(window, area);
    if (pixels.empty())
        return -1;
    int largest = 0;
    size_t i = 0;
    for (int y = expected.source.top(); y <= expected.source.bottom(); ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(expected.image.constScanLine(y));
        for (int x = expected.source.left(); x <= expected.source.right(); ++x, ++i)
            for (int shift : {0, 8, 16})
                largest = std::max(largest, std::abs(int((pixels[i] >> shift) & 0xff) - int((row[x] >> shift) & 0xff)));
    }
    return largest;
}

QPoint XSession::rootPosition(Window window, QPoint windowPoint)
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), windowPoint.x(), windowPoint.y(), &x, &y,
                          &child);
    return {x, y};
}

void XSession::movePointer(QPoint rootPoint)
{
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootPoint.x(), rootPoint.y(), CurrentTime);
    XFlush(display_);
}

bool pollUntil(const std::function<bool()> &done, double timeoutMs, double intervalMs)
{
    const double deadline = monotonicMs() + timeoutMs;
    while (!done()) {
        if (monotonicMs() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(long(intervalMs * 1000)));
    }
    return true;
}

}  // namespace bench
