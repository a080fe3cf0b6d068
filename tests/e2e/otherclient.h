// Another client of the X server, doing to the program's window what other
// programs and the window manager can do, and watching the top-level
// windows from the moment it connects.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <map>
#include <memory>
#include <optional>

#include "xsession.h"

struct _XDisplay;

namespace e2e {

class OtherClient {
public:
    // nullptr when there is no server to connect to.
    static std::unique_ptr<OtherClient> connect(const QByteArray &displayName);
    ~OtherClient();
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // Destroys the window outright, as `xdotool windowclose` does.
    void destroyWindow(XWindow window);
    // Asks the window manager to close it (_NET_CLOSE_WINDOW), as a pager does.
    void askToClose(XWindow window);

    // The child of the root that holds the window: the manager's frame, or
    // the window itself where no manager framed it.
    XWindow topLevelOf(XWindow window) const;

    // Where a top-level window was when it was mapped, and every place it
    // took after that, as the server announced them since connect().
    struct Placement {
        QRect atMap;
        QList<QRect> after;
    };
    std::optional<Placement> placementOf(XWindow topLevel);

private:
    explicit OtherClient(_XDisplay *display);
    void readEvents();

    struct Seen {
        QRect geometry;
        std::optional<Placement> placement;
    };
    _XDisplay *display_;
    XWindow root_;
    std::map<XWindow, Seen> seen_;
};

}  // namespace e2e
