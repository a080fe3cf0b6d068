// The cover: a shaded perspective view of the engine with a wedge cut away.
#pragma once

#include <QImage>

namespace frames {

QImage renderCover();

}  // namespace frames
