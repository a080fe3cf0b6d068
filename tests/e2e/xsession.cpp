/*
 * Drives a real X server through one Xlib connection: reads window properties and geometry, takes
 * screenshots of the root, and fakes keys and pointer through the XTest extension. connect refuses
 * a server without XTest and installs an error handler that only sets a flag, so a request on a
 * vanished window leaves errorSeen set, which takeError reads and clears. Input calls flush at
 * once so the events reach the server before the caller polls.
 */
#include "xsession.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstring>
#include <functional>
#include <vector>

// After Qt: Xlib defines macros (None, Bool, KeyPress, ...) that clash with it.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace e2e {

namespace {

// Shared by every connection in the process, as Xlib's error handler is process-wide.
bool errorSeen = false;

int recordError(Display *, XErrorEvent *)
{
    // A window can vanish between two requests; the default handler would
    // end the test for it.
    errorSeen = true;
    return 0;
}

// The raw items of a property, or an empty vector; frees what Xlib returns.
template <typename Item>
std::vector<Item> propertyItems(Display *display, Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    std::vector<Item> items;
    // Xlib hands format-32 items back as longs, so windows, atoms and cardinals are read as long;
    // for text Item is char and count is in bytes. A property of another type yields an empty
    // vector.
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType, &format,
                           &count, &remaining, &data)
            == Success
        && data && actualType == type) {
        const auto *first = reinterpret_cast<const Item *>(data);
        items.assign(first, first + count);
    }
    if (data)
        XFree(data);
    return items;
}

}  // namespace

std::unique_ptr<XSession> XSession::connect(const QByteArray &displayName)
{
    Display *display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display)
        return nullptr;
    int eventBase, errorBase, major, minor;
    // Without XTest no input can be faked, so the connection is closed and nothing is returned.
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    XSetErrorHandler(recordError);
    return std::unique_ptr<XSession>(new XSession(display));
}

XSession::XSession(Display *display) : display_(display), root_(DefaultRootWindow(display)) {}

XSession::~XSession() { XCloseDisplay(display_); }

QSize XSession::screenSize() const
{
    const int screen = DefaultScreen(display_);
    return {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

QByteArray XSession::displayName() const { return DisplayString(display_); }

bool XSession::hasWindowManager() const
{
    // The check window names itself; a stale one left by a dead manager is gone.
    const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    // The root names a check window, and that window must carry the same property naming itself.
    const auto fromRoot = propertyItems<long>(display_, root_, check, XA_WINDOW);
    if (fromRoot.empty())
        return false;
    const auto fromItself = propertyItems<long>(display_, Window(fromRoot.front()), check, XA_WINDOW);
    // If the named window is gone the read raises an error; the sync brings it in and takeError
    // clears it so it does not show up in a later check.
    sync();
    takeError();
    return !fromItself.empty() && fromItself.front() == fromRoot.front();
}

QList<XWindow> XSession::clientList() const
{
    QList<XWindow> windows;
    for (const long window : propertyItems<long>(display_, root_, atom("_NET_CLIENT_LIST"), XA_WINDOW))
        windows << XWindow(window);
    return windows;
}

unsigned long XSession::atom(const char *name) const { return XInternAtom(display_, name, False); }

bool XSession::isViewable(XWindow window) const
{
    XWindowAttributes attributes;
    // IsViewable needs the window and all its ancestors mapped, so a framed window counts only
    // once its frame is mapped too.
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

XWindow XSession::focusWindow() const
{
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display_, &focus, &revertTo);
    // With PointerRoot the keyboard follows the pointer, so the root's child under it stands for
    // the focus; that top-level can be a manager's frame rather than the program's window.
    if (focus == PointerRoot) {
        Window rootReturn, child = 0;
        int rootX, rootY, x, y;
        unsigned int mask;
        XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
        focus = child;
    }
    return focus;
}

void XSession::giveFocus(XWindow window)
{
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XFlush(display_);
}

XWindow XSession::findMappedWindowOf(qint64 pid) const { return searchWindowOf(pid, true); }

XWindow XSession::findWindowOf(qint64 pid) const { return searchWindowOf(pid, false); }

XWindow XSession::searchWindowOf(qint64 pid, bool mappedOnly) const
{
    const Atom pidAtom = atom("_NET_WM_PID");
    // Depth first in XQueryTree's order; the first window carrying pid, and viewable when
    // mappedOnly, ends the search. A window with the pid that is not viewable is searched in turn,
    // so a mapped child of it can still match.
    std::function<Window(Window)> search = [&](Window parent) -> Window {
        Window rootReturn, parentReturn;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, parent, &rootReturn, &parentReturn, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            const auto pids = propertyItems<long>(display_, children[i], pidAtom, XA_CARDINAL);
            if (!pids.empty() && pids.front() == pid && (!mappedOnly || isViewable(children[i])))
                found = children[i];
            else
                found = search(children[i]);
        }
        if (children)
            XFree(children);
        return found;
    };
    return search(root_);
}

QString XSession::textProperty(XWindow window, const char *name) const
{
    const Atom property = atom(name);
    // UTF8_STRING is tried first; failing that, STRING is read as Latin-1, and a missing property
    // gives an empty string.
    const auto utf8 = propertyItems<char>(display_, window, property, atom("UTF8_STRING"));
    if (!utf8.empty())
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    const auto latin1 = propertyItems<char>(display_, window, property, XA_STRING);
    return QString::fromLatin1(latin1.data(), qsizetype(latin1.size()));
}

QStringList XSession::atomListProperty(XWindow window, const char *name) const
{
    QStringList names;
    for (const long item : propertyItems<long>(display_, window, atom(name), XA_ATOM)) {
        char *atomName = XGetAtomName(display_, Atom(item));
        names << QString::fromLatin1(atomName);
        XFree(atomName);
    }
    return names;
}

std::optional<QMargins> XSession::frameExtents(XWindow window) const
{
    const auto items = propertyItems<long>(display_, window, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (items.size() != 4)
        return std::nullopt;
    // The property lists left, right, top, bottom; QMargins takes left, top, right, bottom, hence
    // the order of indices.
    return QMargins(int(items[0]), int(items[2]), int(items[1]), int(items[3]));
}

SizeHints XSession::normalHints(XWindow window) const
{
    XSizeHints hints{};
    long supplied = 0;
    SizeHints result;
    if (!XGetWMNormalHints(display_, window, &hints, &supplied))
        return result;
    if (hints.flags & PMinSize)
        result.minimum = QSize(hints.min_width, hints.min_height);
    if (hints.flags & PMaxSize)
        result.maximum = QSize(hints.max_width, hints.max_height);
    return result;
}

QRect XSession::clientRect(XWindow window) const
{
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child;
    // The size comes from the attributes and the position from translating the window's origin to
    // the root, so a frame around it is accounted for.
    if (!XGetWindowAttributes(display_, window, &attributes)
        || !XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, attributes.width, attributes.height);
}

QImage XSession::screenshot(const QRect &rootRect) const
{
    // Clipped to the screen because XGetImage fails for a rectangle outside the root; one wholly
    // off screen gives a null image.
    const QRect area = rootRect.intersected(QRect(QPoint(0, 0), screenSize()));
    if (area.isEmpty())
        return {};
    XImage *image = XGetImage(display_, root_, area.x(), area.y(), unsigned(area.width()),
                              unsigned(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage shot;
    // The 24-bit TrueColor screen that the tests run on stores pixels as Qt's RGB32.
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
        && image->blue_mask == 0xff && image->byte_order == LSBFirst) {
        shot = QImage(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            memcpy(shot.scanLine(y), image->data + qsizetype(y) * image->bytes_per_line,
                   size_t(area.width()) * 4);
    }
    // Any other pixel layout leaves the image null, which identify answers with noPicture because
    // its format check fails.
    XDestroyImage(image);
    return shot;
}

int XSession::keycodeWithLevel(unsigned long keysym, int *level) const
{
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display_, &minKeycode, &maxKeycode);
    // Level 0 is the key alone and level 1 the key with Shift, in the first group; an unshifted
    // match wins when both exist.
    for (*level = 0; *level < 2; ++*level)
        for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode)
            if (XkbKeycodeToKeysym(display_, KeyCode(keycode), 0, *level) == keysym)
                return keycode;
    return 0;
}

bool XSession::typeKeysym(unsigned long keysym)
{
    int level = 0;
    const int keycode = keycodeWithLevel(keysym, &level);
    if (!keycode)
        return false;
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    if (level == 1)
        XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    XTestFakeKeyEvent(display_, unsigned(keycode), True, CurrentTime);
    XTestFakeKeyEvent(display_, unsigned(keycode), False, CurrentTime);
    if (level == 1)
        XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    XFlush(display_);
    return true;
}

bool XSession::typeChord(const QList<unsigned long> &keysyms)
{
    QList<unsigned> keycodes;
    for (const unsigned long keysym : keysyms) {
        int level = 0;
        const int keycode = keycodeWithLevel(keysym, &level);
        // A keysym that is on no key fails the chord before any key is pressed.
        if (!keycode)
            return false;
        keycodes.append(unsigned(keycode));
    }
    // Pressed in the order given and released in reverse; level is not used here, so no Shift is
    // added for a level-1 keysym.
    for (const unsigned keycode : std::as_const(keycodes))
        XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
    for (auto keycode = keycodes.crbegin(); keycode != keycodes.crend(); ++keycode)
        XTestFakeKeyEvent(display_, *keycode, False, CurrentTime);
    XFlush(display_);
    return true;
}

void XSession::moveTo(QPoint rootPosition)
{
    // Screen -1 makes XTest move the pointer on the current screen.
    XTestFakeMotionEvent(display_, -1, rootPosition.x(), rootPosition.y(), CurrentTime);
    XFlush(display_);
}

void XSession::press(MouseButton button)
{
    XTestFakeButtonEvent(display_, unsigned(button), True, CurrentTime);
    XFlush(display_);
}

void XSession::release(MouseButton button)
{
    XTestFakeButtonEvent(display_, unsigned(button), False, CurrentTime);
    XFlush(display_);
}

void XSession::click(QPoint rootPosition, MouseButton button)
{
    moveTo(rootPosition);
    press(button);
    release(button);
}

void XSession::doubleClick(QPoint rootPosition)
{
    click(rootPosition);
    click(rootPosition);
}

void XSession::sync() const { XSync(display_, False); }

bool XSession::takeError()
{
    const bool seen = errorSeen;
    errorSeen = false;
    return seen;
}

// done is asked before the clock, so a condition already true passes at once, and a timeout of 0
// asks it exactly once; the sleep lets a wait overrun by up to one interval.
bool poll(int timeoutMs, const std::function<bool()> &done, int pollIntervalMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(pollIntervalMs);
    }
    return true;
}

}  // namespace e2e
