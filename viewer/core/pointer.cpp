#include "pointer.h"

#include <cmath>

namespace qumbel {

namespace {

constexpr int edge = design.picture1EdgePixels;
// The surface sits at the client area's origin and is larger than it, so
// the client area clips the inner area at its own right and bottom sides.
constexpr Pixels visibleInner = {clientPixels.width - edge, clientPixels.height - edge};
static_assert(visibleInner.width <= picture1InnerPixels.width && visibleInner.height <= picture1InnerPixels.height);

}  // namespace

SurfacePixel surfacePixel(double x, double y) { return {int(std::floor(x)), int(std::floor(y))}; }

bool overVisibleInnerArea(SurfacePixel p)
{
    const int px = p.x - edge;
    const int py = p.y - edge;
    return px >= 0 && py >= 0 && px < visibleInner.width && py < visibleInner.height;
}

ScalePosition scalePosition(SurfacePixel p)
{
    const int px = p.x - edge;
    const int py = p.y - edge;
    return {float(px * double(design.picture1ScaleWidth) / picture1InnerPixels.width),
            float(py * double(design.picture1ScaleHeight) / picture1InnerPixels.height)};
}

std::optional<ScalePosition> movePosition(SurfacePixel p, bool buttonHeldFromInside)
{
    if (!buttonHeldFromInside && !overVisibleInnerArea(p))
        return std::nullopt;
    return scalePosition(p);
}

}  // namespace qumbel
