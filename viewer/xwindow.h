// The few things the window needs from the X server that Qt leaves out.
// Each does nothing where the program does not run on X.
#pragma once

#include <QMargins>
#include <QWindow>
#include <chrono>
#include <optional>

namespace qumbel::x11 {

// Whether the application talks to an X server.
bool active();

// The frame that the window manager will put around the window, asked
// before the window is mapped; nothing when no manager answers in time.
std::optional<QMargins> requestFrameExtents(const QWindow &window, std::chrono::milliseconds wait);

// A border and a title, and no menu or buttons in it; the window can only
// be moved.
void setBorderAndTitleOnly(const QWindow &window);

// Waits until the server has carried out every request sent so far, without
// dispatching any event to the program.
void roundTrip();

// Whether a native event is the news that this window no longer exists.
bool isDestroyed(const QWindow &window, const QByteArray &eventType, const void *nativeEvent);

}  // namespace qumbel::x11
