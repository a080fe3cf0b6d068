/*
 * Starts the built program as a child process, finds its mapped top-level window by process id,
 * and tells from screenshots of the client area which picture it shows. Every wait goes through
 * pollUntil, which also stops when the program ends, so a crash cuts a wait short. After the
 * program ends, the run waits for the window manager to drop its window.
 */
#include "qumbelrun.h"

namespace e2e {

QumbelRun::QumbelRun(XSession &x, const ProgramPictures &pictures) : x_(x), pictures_(pictures)
{
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
}

QumbelRun::~QumbelRun()
{
    if (isRunning()) {
        process_.kill();
        process_.waitForFinished(15000);
        letTheWindowManagerLetGo();
    }
}

bool QumbelRun::start(int timeoutMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The xcb platform and the session's display name send the window to the display under test,
    // even when that is not the environment's DISPLAY.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(x_.displayName()));
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral(QUMBEL_EXECUTABLE), {});
    if (!process_.waitForStarted(timeoutMs))
        return false;
    // Tight polling: some tests send input the moment the window is mapped.
    pollUntil(
        timeoutMs, [&] { return (window_ = x_.findMappedWindowOf(process_.processId())) != 0; }, 1);
    if (!window_ && !isRunning())
        qWarning("the program ended before it mapped a window: %s, exit code %d",
                 process_.exitStatus() == QProcess::NormalExit ? "normal exit" : "crash", process_.exitCode());
    return window_ != 0;
}

QRect QumbelRun::client() const { return x_.clientRect(window_); }

QPoint QumbelRun::innerPixel(int px, int py) const
{
    constexpr int edge = qumbel::design.picture1EdgePixels;
    // With the client's top-left at (cx, cy), inner pixel (0, 0) lies at (cx + edge, cy + edge).
    return client().topLeft() + QPoint(edge + px, edge + py);
}

QImage QumbelRun::clientShot() const { return x_.screenshot(client()); }

int QumbelRun::shownPicture() const { return pictures_.identify(clientShot()); }

bool QumbelRun::pollUntil(int timeoutMs, const std::function<bool()> &done, int pollIntervalMs)
{
    bool ended = false;
    // done is asked first, so true means it held; a poll that stops because the program ended sets
    // ended and turns the result false.
    return poll(timeoutMs, [&] { return done() || (ended = !isRunning()); }, pollIntervalMs) && !ended;
}

std::optional<int> QumbelRun::nextPicture(int current, int timeoutMs)
{
    int shown = noPicture;
    if (pollUntil(timeoutMs, [&] {
            shown = shownPicture();
            // noPicture does not count as a change, so a screenshot that shows none of the
            // pictures does not end the wait.
            return shown != current && shown != noPicture;
        }))
        return shown;
    return std::nullopt;
}

int QumbelRun::countChanges(int forMs)
{
    int changes = 0;
    int shown = shownPicture();
    pollUntil(forMs, [&] {
        const int now = shownPicture();
        if (now != shown && now != noPicture) {
            ++changes;
            shown = now;
        }
        // Never done, so the watch lasts the full time unless the program ends. Starting on
        // noPicture makes the first known picture count: none, then picture 3, gives one change.
        return false;
    });
    return changes;
}

bool QumbelRun::waitForActivation(int timeoutMs)
{
    return pollUntil(timeoutMs, [&] { return x_.focusWindow() == window_ && shownPicture() != noPicture; });
}

// state() is checked first because waitForFinished on a process that is not running returns false,
// which would read as still running.
bool QumbelRun::isRunning()
{
    // Without an event loop QProcess learns of the end only when asked.
    return process_.state() != QProcess::NotRunning && !process_.waitForFinished(0);
}

std::optional<int> QumbelRun::waitForExit(int timeoutMs)
{
    const bool finished = process_.waitForFinished(timeoutMs);
    // Also done after a timeout or a crash, as the window may still be listed.
    letTheWindowManagerLetGo();
    if (!finished || process_.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process_.exitCode();
}

void QumbelRun::letTheWindowManagerLetGo()
{
    // Until the window manager has dropped the ended program's window (or
    // died of it), the next test's window could meet it half way.
    poll(10000, [&] { return !x_.hasWindowManager() || !x_.clientList().contains(window_); });
}

bool keepWindowManager(XSession &x, QProcess &keeper)
{
    if (x.hasWindowManager())
        return true;
    qWarning("no window manager runs on %s: starting metacity", x.displayName().constData());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(x.displayName()));
    keeper.setProcessEnvironment(environment);
    keeper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keeper.start(QStringLiteral("metacity"), {QStringLiteral("--replace")});
    // True only once a manager's check window answers within the time; a manager that already runs
    // is left as it is.
    return keeper.waitForStarted(15000) && poll(15000, [&] { return x.hasWindowManager(); });
}

}  // namespace e2e
