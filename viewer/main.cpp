#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

#include "qumbel.h"

namespace {

// Whether an X server answers on the display that DISPLAY names.
bool xDisplayAnswers()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

std::string environmentValue(const char *name)
{
    return name + (qEnvironmentVariableIsSet(name) ? "=\"" + qEnvironmentVariable(name).toStdString() + '"'
                                                   : std::string(" unset"));
}

[[noreturn]] void endForNoDisplay(const std::string &why)
{
    std::fprintf(stderr, "qumbel: no display could be opened: %s\n", why.c_str());
    std::exit(EXIT_FAILURE);
}

// Where the user has chosen no platform, X, also through Xwayland on a
// Wayland desktop: there the window manager honours the window's fixed size,
// title-only bar and centred place, while a Wayland compositor puts the
// toolkit's own frame with buttons on it, places it where it likes, and can
// maximise it into a protocol error. Wayland only where no X server answers.
void choosePlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (xDisplayAnswers())
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland");
    else
        endForNoDisplay(qEnvironmentVariableIsEmpty("DISPLAY")
                            ? std::string("DISPLAY and WAYLAND_DISPLAY are unset")
                            : "no X server answers on " + environmentValue("DISPLAY") + ", and WAYLAND_DISPLAY is unset");
}

// While the toolkit starts, its messages are held back: a start that fails
// ends in one clear line and status 1, not in the toolkit's advice and an
// abort; a start that succeeds lets them all through.
QtMessageHandler passOn = nullptr;
QList<std::tuple<QtMsgType, QString>> heldBack;

void startUpMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtFatalMsg) {
        heldBack.append({type, message});
        return;
    }
    if (QGuiApplication::platformName().isEmpty())
        endForNoDisplay("the toolkit could not start on " + environmentValue("QT_QPA_PLATFORM") + " with "
                        + environmentValue("DISPLAY") + ", " + environmentValue("WAYLAND_DISPLAY"));
    std::fprintf(stderr, "qumbel: cannot start: %s\n", qPrintable(message.section(u'\n', 0, 0)));
    std::exit(EXIT_FAILURE);
}

void letMessagesThrough()
{
    qInstallMessageHandler(passOn);
    for (const auto &[type, message] : std::as_const(heldBack))
        qt_message_output(type, QMessageLogContext(), message);
    heldBack.clear();
}

}  // namespace

int main(int argc, char *argv[])
{
    choosePlatform();
    passOn = qInstallMessageHandler(startUpMessage);
    // Whole scale factors only, so the pictures stay pixel-sharp.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qumbel"));
    QApplication::setApplicationVersion(QStringLiteral("1.00"));

    try {
        // The window decodes its pictures on worker threads: only now that
        // the application object exists, since a worker reaching Qt's
        // plugin loader before or while QApplication was being built crashed.
        qumbel::Qumbel window;
        window.show();
        letMessagesThrough();
        return QApplication::exec();
    } catch (const qumbel::RunTimeFailure &failure) {
        letMessagesThrough();
        qumbel::reportRunTimeFailure(failure.what());
        return 1;
    }
}
