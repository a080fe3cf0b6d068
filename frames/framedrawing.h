// The 20 frames: a flat front section of the engine, one frame for every
// 18 degrees of crank angle.
#pragma once

#include <QImage>

namespace frames {

// Frame k from 1 to frameCount, 400 x 700, anti-aliased by supersampling.
QImage drawFrame(int frame);

}  // namespace frames
