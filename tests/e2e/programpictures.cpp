#include "programpictures.h"

#include <QString>
#include <algorithm>
#include <cstdlib>

#include "picturefiles.h"

namespace e2e {

namespace {

constexpr int edge = qumbel::design.picture1EdgePixels;  // in client pixels
// The part of a picture that the client area shows: the edge takes the first
// columns and rows, and the client area ends before the picture's last columns.
constexpr QSize seenPicture{qumbel::clientPixels.width - edge, qumbel::picturePixels.height};
// The surface draws the decoded picture unscaled, so a match is exact but for
// a screen that rounds colours; a different frame differs by far more.
constexpr double maxMeanDifference = 2.0;
constexpr int sampleStep = 2;  // every other row and column is plenty
constexpr qint64 samples = qint64((seenPicture.width() + sampleStep - 1) / sampleStep)
                           * ((seenPicture.height() + sampleStep - 1) / sampleStep) * 3;

QString pictureFile(int picture)
{
    return QStringLiteral(QUMBEL_PICTURE_DIR "/") + frames::pictureFileName(picture);
}

}  // namespace

QByteArray pictureName(int picture)
{
    if (picture == noPicture)
        return "none";
    return frames::pictureFileName(picture).toLatin1();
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

bool ProgramPictures::matches(const QImage &clientShot, const QImage &picture, double bound,
                              double *difference) const
{
    // Screenshots are taken while the test waits for a tick: a picture that
    // is already worse than the bound is dropped at once, so that a slow
    // machine still sees each tick soon after it came. The rows are taken in
    // passes over the whole height, so that the first pass already reaches
    // the moving parts, where frames differ.
    const auto limit = qint64(bound * double(samples));
    constexpr int passes = 8;
    qint64 sum = 0;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = pass * sampleStep; y < seenPicture.height(); y += passes * sampleStep) {
            const auto *shown = reinterpret_cast<const QRgb *>(clientShot.constScanLine(y + edge)) + edge;
            const auto *drawn = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = 0; x < seenPicture.width(); x += sampleStep)
                sum += std::abs(qRed(shown[x]) - qRed(drawn[x])) + std::abs(qGreen(shown[x]) - qGreen(drawn[x]))
                       + std::abs(qBlue(shown[x]) - qBlue(drawn[x]));
            if (sum > limit)
                return false;
        }
    *difference = double(sum) / double(samples);
    return true;
}

int ProgramPictures::identify(const QImage &clientShot) const
{
    if (clientShot.format() != QImage::Format_RGB32 || clientShot.width() < seenPicture.width() + edge
        || clientShot.height() < seenPicture.height() + edge)
        return noPicture;
    int best = noPicture;
    double bestDifference = maxMeanDifference;
    for (int i = 0; i < int(pictures_.size()); ++i) {
        double difference = 0;
        if (matches(clientShot, pictures_[i], bestDifference, &difference)) {
            best = i;
            bestDifference = difference;
        }
    }
    return best;
}

}  // namespace e2e
