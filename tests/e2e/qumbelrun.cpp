#include "qumbelrun.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdlib>

namespace e2e {

namespace {

constexpr int edge = 2;                  // the surface's sunken edge, in client pixels
constexpr QSize seenPicture{398, 700};   // the picture's part that the client area shows
// The surface draws the decoded picture unscaled, so a match is exact but for
// a screen that rounds colours; a different frame differs by far more.
constexpr double maxMeanDifference = 2.0;
constexpr int sampleStep = 2;            // every other row and column is plenty

QString pictureFile(int picture)
{
    return QStringLiteral(QUMBEL_PICTURE_DIR "/%1.jpg").arg(QString::fromLatin1(pictureName(picture)));
}

}  // namespace

QByteArray pictureName(int picture)
{
    if (picture == noPicture)
        return "none";
    return QStringLiteral("pic%1").arg(picture, 2, 10, QLatin1Char('0')).toLatin1();
}

ProgramPictures::ProgramPictures()
{
    for (int i = 0; i < int(pictures_.size()); ++i)
        pictures_[i] = QImage(pictureFile(i), "jpeg").convertToFormat(QImage::Format_RGB32);
}

bool ProgramPictures::isComplete() const
{
    return std::all_of(pictures_.begin(), pictures_.end(), [](const QImage &picture) {
        return picture.width() >= seenPicture.width() && picture.height() >= seenPicture.height();
    });
}

double ProgramPictures::meanDifference(const QImage &clientShot, const QImage &picture) const
{
    qint64 sum = 0;
    qint64 samples = 0;
    for (int y = 0; y < seenPicture.height(); y += sampleStep) {
        const auto *shown = reinterpret_cast<const QRgb *>(clientShot.constScanLine(y + edge)) + edge;
        const auto *drawn = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < seenPicture.width(); x += sampleStep) {
            sum += std::abs(qRed(shown[x]) - qRed(drawn[x])) + std::abs(qGreen(shown[x]) - qGreen(drawn[x]))
                   + std::abs(qBlue(shown[x]) - qBlue(drawn[x]));
            samples += 3;
        }
    }
    return double(sum) / double(samples);
}

int ProgramPictures::identify(const QImage &clientShot) const
{
    if (clientShot.format() != QImage::Format_RGB32 || clientShot.width() < seenPicture.width() + edge
        || clientShot.height() < seenPicture.height() + edge)
        return noPicture;
    int best = noPicture;
    double bestDifference = maxMeanDifference;
    for (int i = 0; i < int(pictures_.size()); ++i) {
        const double difference = meanDifference(clientShot, pictures_[i]);
        if (difference <= bestDifference) {
            best = i;
            bestDifference = difference;
        }
    }
    return best;
}

QumbelRun::QumbelRun(XSession &x, const ProgramPictures &pictures) : x_(x), pictures_(pictures)
{
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
}

QumbelRun::~QumbelRun()
{
    if (isRunning()) {
        process_.kill();
        process_.waitForFinished(5000);
        letTheWindowManagerLetGo();
    }
}

bool QumbelRun::start(int timeoutMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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

QPoint QumbelRun::innerPixel(int px, int py) const { return client().topLeft() + QPoint(edge + px, edge + py); }

QImage QumbelRun::clientShot() const { return x_.screenshot(client()); }

int QumbelRun::shownPicture() const { return pictures_.identify(clientShot()); }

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

bool QumbelRun::pollUntil(int timeoutMs, const std::function<bool()> &done, int pollIntervalMs)
{
    bool ended = false;
    return poll(timeoutMs, [&] { return done() || (ended = !isRunning()); }, pollIntervalMs) && !ended;
}

std::optional<int> QumbelRun::nextPicture(int current, int timeoutMs)
{
    int shown = noPicture;
    if (pollUntil(timeoutMs, [&] {
            shown = shownPicture();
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
        return false;
    });
    return changes;
}

bool QumbelRun::waitForActivation(int timeoutMs)
{
    return pollUntil(timeoutMs, [&] { return x_.focusWindow() == window_ && shownPicture() != noPicture; });
}

bool QumbelRun::isRunning()
{
    // Without an event loop QProcess learns of the end only when asked.
    return process_.state() != QProcess::NotRunning && !process_.waitForFinished(0);
}

std::optional<int> QumbelRun::waitForExit(int timeoutMs)
{
    const bool finished = process_.waitForFinished(timeoutMs);
    letTheWindowManagerLetGo();
    if (!finished || process_.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process_.exitCode();
}

void QumbelRun::letTheWindowManagerLetGo()
{
    // Until the window manager has dropped the ended program's window (or
    // died of it), the next test's window could meet it half way.
    poll(3000, [&] { return !x_.hasWindowManager() || !x_.clientList().contains(window_); });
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
    return keeper.waitForStarted(5000) && poll(10000, [&] { return x.hasWindowManager(); });
}

}  // namespace e2e
