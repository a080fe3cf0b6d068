// Where the pointer is on Picture1, in the terms the handlers and the click
// rule need: plain arithmetic over the design data, no toolkit.
#pragma once

#include <optional>

#include "design.h"

namespace qumbel {

// A pixel of Picture1, counted from its outer top-left corner, which is the
// client area's top-left corner.
struct SurfacePixel {
    int x;
    int y;
};

// X and Y in Picture1's user scale.
struct ScalePosition {
    float X;
    float Y;
};

// The pixel under a pointer at a fractional position: the pixel it lies in.
SurfacePixel surfacePixel(double x, double y);

// Whether the pixel is over the part of the inner area that the client
// area shows. Only there can a button press start anything, and only a
// release there ends in a click: the rest of the inner area lies outside
// the window, where the user sees no surface.
bool overVisibleInnerArea(SurfacePixel p);

// X, Y of the pixel by the surface's scale, also for a pixel outside it.
ScalePosition scalePosition(SurfacePixel p);

// X, Y that a move reports, or nothing where the surface raises no move:
// off the visible inner area, unless a button pressed over it is held.
std::optional<ScalePosition> movePosition(SurfacePixel p, bool buttonHeldFromInside);

}  // namespace qumbel
