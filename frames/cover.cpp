#include "cover.h"

#include "geometry.h"

namespace frames {

QImage renderCover()
{
    QImage image(pictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace frames
