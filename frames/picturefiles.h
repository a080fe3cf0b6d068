// The pictures as files: how many the build writes and what each is called.
// frames/CMakeLists.txt reads pictureCount and pictureFilePattern from this
// file to know the build's outputs, so keep each of the two on one line.
#pragma once

#include "geometry.h"

#include <QString>

namespace frames {

// Picture 0 is the cover, pictures 1 to frameCount the frames.
inline constexpr int pictureCount = 21;
static_assert(pictureCount == 1 + frameCount);

inline constexpr char pictureFilePattern[] = "pic%02d.jpg";

inline QString pictureFileName(int index)
{
    return QString::asprintf(pictureFilePattern, index);
}

}  // namespace frames
