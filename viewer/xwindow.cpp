/*
 * Gives the window the X server services that Qt leaves out: asking the window manager for the
 * frame size before mapping, setting Motif decoration hints, a blocking round trip, and spotting
 * the window's destroy notification. The functions that talk to the server first get the XCB
 * connection from Qt's X11 native interface and do nothing without one. Small helpers intern atoms
 * by name and read 32-bit properties. requestFrameExtents checks _NET_SUPPORTED on the root window
 * before sending its request, then reads the answer property repeatedly until a deadline.
 */
#include "xwindow.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace qumbel::x11 {

namespace {

xcb_connection_t *connection()
{
    const auto *x = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x ? x->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // Passing false for only_if_exists makes the server create the atom if it is new; a failed
    // reply gives XCB_ATOM_NONE.
    const auto cookie = xcb_intern_atom(c, false, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The 32-bit values of a property, or nothing where it is unset.
std::optional<std::vector<uint32_t>> cardinals(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                               xcb_atom_t type)
{
    // Reads at most 1024 32-bit values; a property of another type or format counts as unset.
    const auto cookie = xcb_get_property(c, false, window, property, type, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    std::optional<std::vector<uint32_t>> values;
    if (reply && reply->format == 32 && reply->type == type) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        // The value length is in bytes, so 16 bytes become four values.
        values.emplace(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

xcb_window_t rootOf(xcb_connection_t *c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

bool managerSupports(xcb_connection_t *c, xcb_atom_t feature)
{
    const auto supported = cardinals(c, rootOf(c), atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return supported && std::find(supported->begin(), supported->end(), feature) != supported->end();
}

}  // namespace

bool active() { return connection() != nullptr; }

std::optional<QMargins> requestFrameExtents(const QWindow &window, std::chrono::milliseconds wait)
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!managerSupports(c, request))
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    const xcb_window_t root = rootOf(c);
    // Sent to the root with the substructure masks, so the window manager, not the window,
    // receives it.
    xcb_send_event(c, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // The answer is a property on the window. Its change event goes to Qt's
    // own queue, out of reach here, so the property is read until it comes.
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // The property holds left, right, top, bottom, while QMargins wants left, top, right,
        // bottom; {4, 4, 24, 4} gives QMargins(4, 24, 4, 4).
        if (const auto lrtb = cardinals(c, id, extents, XCB_ATOM_CARDINAL); lrtb && lrtb->size() == 4)
            return QMargins(int((*lrtb)[0]), int((*lrtb)[2]), int((*lrtb)[1]), int((*lrtb)[3]));
        // The deadline is checked only after a read, so a zero wait still reads once.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void setBorderAndTitleOnly(const QWindow &window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    enum : uint32_t { functionsGiven = 1, decorationsGiven = 2 };
    enum : uint32_t { functionMove = 4 };
    enum : uint32_t { decorationBorder = 2, decorationTitle = 8 };
    // flags, functions, decorations, input mode, status
    const uint32_t hints[5] = {functionsGiven | decorationsGiven, functionMove, decorationBorder | decorationTitle, 0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), motif, motif, 32, 5, hints);
    xcb_flush(c);
}

void roundTrip()
{
    if (xcb_connection_t *c = connection())
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool isDestroyed(const QWindow &window, const QByteArray &eventType, const void *nativeEvent)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(nativeEvent);
    // Masking with 0x7f clears the bit set on events sent with SendEvent, so those match too.
    return (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY
           && reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == xcb_window_t(window.winId());
}

}  // namespace qumbel::x11
