#include "shading.h"

#include <algorithm>
#include <cmath>

namespace frames {

QColor mix(const QColor &from, const QColor &to, double t)
{
    const auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

QColor tone(const QColor &full, const QColor &dark, double cosine)
{
    return mix(dark, full, std::pow(std::clamp(cosine, 0.0, 1.0), 0.8));
}

QLinearGradient acrossCylinder(double centreX, double radius, const QColor &full, const QColor &dark,
                               Facing facing)
{
    QLinearGradient gradient(centreX - radius, 0, centreX + radius, 0);
    constexpr int stops = 48;
    const double sideways = facing == Facing::Outward ? 1 : -1;
    for (int i = 0; i <= stops; ++i) {
        const double at = double(i) / stops;
        const double across = 2 * at - 1;  // -1 at the left silhouette, +1 at the right
        const double normalX = sideways * across, normalZ = std::sqrt(1 - across * across);
        gradient.setColorAt(at, tone(full, dark, normalX * lightX + normalZ * lightZ));
    }
    return gradient;
}

}  // namespace frames
