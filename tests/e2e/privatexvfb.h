// An X server of the test's own, away from the session's display.
#pragma once

#include <QByteArray>
#include <QProcess>

#include "qumbelrun.h"

namespace e2e {

// Starts Xvfb on a free display; the display's name, or empty when it did
// not come up.
inline QByteArray startPrivateXvfb(QProcess &xvfb)
{
    // Xvfb picks a free display and names it on standard output.
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(5000)
        || !poll(15000, [&] { return xvfb.canReadLine() || (xvfb.waitForReadyRead(10) && xvfb.canReadLine()); }))
        return {};
    return ':' + xvfb.readLine().trimmed();
}

}  // namespace e2e
