// The 20 frames: a flat front section of the engine, one frame for every
// 18 degrees of crank angle.
#pragma once

#include <QImage>
#include <QPainterPath>

namespace frames {

// Frame k from 1 to frameCount, 400 x 700, anti-aliased by supersampling.
QImage drawFrame(int frame);

// The opening in the outside of the barrel through which the piston shows
// from the side, in the frames' pixel coordinates.
QPainterPath frontWindow();

}  // namespace frames
