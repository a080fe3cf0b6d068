// The embedded pictures of Image1, decoded once at creation.
#pragma once

#include <QImage>
#include <array>

#include "design.h"
#include "runtime.h"

namespace qumbel {

class QtPicture final : public Picture {
public:
    explicit QtPicture(QImage decoded) : image(std::move(decoded)) {}
    const QImage image;
};

using Image1Array = std::array<PictureRef, design.imageCount>;

// Decodes every embedded picture; a picture that fails to decode is a
// run-time failure, since the window cannot be built without it.
Image1Array loadImage1();

}  // namespace qumbel
