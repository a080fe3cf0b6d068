/*
 * Watches the top-level windows from a second connection to the X server and acts on the program's
 * window as outside programs do. The constructor subscribes to structure events on the root, and
 * placementOf drains them into seen_, which keeps each window's latest geometry and, once it is
 * mapped, its first mapped place and every later one.
 */
#include "otherclient.h"

// After Qt: Xlib defines macros that clash with it.
#include <X11/Xlib.h>

namespace e2e {

std::unique_ptr<OtherClient> OtherClient::connect(const QByteArray &displayName)
{
    // An empty name leaves the choice to Xlib, which then reads DISPLAY.
    Display *display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    return display ? std::unique_ptr<OtherClient>(new OtherClient(display)) : nullptr;
}

OtherClient::OtherClient(Display *display) : display_(display), root_(DefaultRootWindow(display))
{
    // The sync makes the subscription active before connect returns, so no top-level created after
    // that is missed.
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, False);
}

OtherClient::~OtherClient() { XCloseDisplay(display_); }

void OtherClient::destroyWindow(XWindow window)
{
    XDestroyWindow(display_, window);
    // The round trip means the window is gone on the server when this returns.
    XSync(display_, False);
}

void OtherClient::askToClose(XWindow window)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display_, "_NET_CLOSE_WINDOW", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = CurrentTime;
    message.xclient.data.l[1] = 2;  // from a pager: the user asked for it
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XSync(display_, False);
}

XWindow OtherClient::topLevelOf(XWindow window) const
{
    for (;;) {
        Window rootReturn = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        // Fails when the window is already gone; 0 then stands for no window.
        if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root_)
            return window;
        window = parent;
    }
}

void OtherClient::readEvents()
{
    // The round trip comes first, so the events that the server sent before it are in the queue
    // that the loop empties.
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        switch (event.type) {
        case CreateNotify: {
            const XCreateWindowEvent &e = event.xcreatewindow;
            seen_[e.window] = {QRect(e.x, e.y, e.width, e.height), std::nullopt};
            break;
        }
        case ConfigureNotify: {
            const XConfigureEvent &e = event.xconfigure;
            // operator[] also adds a window created before connect, starting from an empty
            // geometry.
            Seen &window = seen_[e.window];
            window.geometry = QRect(e.x, e.y, e.width, e.height);
            if (window.placement)
                window.placement->after.append(window.geometry);
            break;
        }
        case MapNotify: {
            Seen &window = seen_[event.xmap.window];
            // Only the first map sets the placement; a later unmap and map keep it and its list.
            if (!window.placement)
                window.placement = Placement{window.geometry, {}};
            break;
        }
        default:
            break;
        }
    }
}

std::optional<OtherClient::Placement> OtherClient::placementOf(XWindow topLevel)
{
    readEvents();
    const auto found = seen_.find(topLevel);
    return found == seen_.end() ? std::nullopt : found->second.placement;
}

}  // namespace e2e
