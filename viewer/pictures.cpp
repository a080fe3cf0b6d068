#include "pictures.h"

#include <QImageReader>
#include <QString>
#include <future>
#include <vector>

#include "picturefiles.h"

namespace qumbel {

namespace {

std::shared_ptr<QtPicture> decodeEmbedded(int index)
{
    const QString path = QStringLiteral(":/frames/") + frames::pictureFileName(index);
    QImageReader reader(path, "jpeg");
    QImage image = reader.read();
    if (image.isNull())
        throw RunTimeFailure("cannot decode the embedded picture " + path.toStdString() + ": "
                             + reader.errorString().toStdString());
    return std::make_shared<QtPicture>(std::move(image));
}

}  // namespace

// The form holds one image for each picture the build draws.
static_assert(design.imageCount == frames::pictureCount);

Image1Array loadImage1()
{
    // The pictures are independent, and most of the cost of each is filling
    // fresh memory, so they are decoded side by side: the window appears
    // that much sooner.
    std::vector<std::future<std::shared_ptr<QtPicture>>> decoding;
    Image1Array holders;
    for (int i = 0; i < int(holders.size()); ++i)
        decoding.push_back(std::async(std::launch::async, decodeEmbedded, i));
    // get() rethrows a picture's failure; the futures still pending are
    // waited for as they go out of scope, so no decoding outlives the call.
    for (int i = 0; i < int(holders.size()); ++i)
        holders[i] = decoding[i].get();
    return holders;
}

}  // namespace qumbel
