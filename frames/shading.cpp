#include "shading.h"

#include <algorithm>
#include <cmath>

namespace frames {
namespace {

constexpr int gradientStops = 48;

double smoothStep(double from, double to, double x)
{
    const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double sideOf(Facing facing)
{
    return facing == Facing::Outward ? 1 : -1;
}

}  // namespace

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

QLinearGradient acrossCylinder(double centreX, double radius, const Tones &tones, Facing facing)
{
    // Drawn the way an illustrator lays a gradient on a cylinder: a band of
    // full colour where the face looks most toward the light, and from its
    // edges an even fall to the dark tone at either silhouette.
    constexpr double bandHalfWidth = 0.15;  // in radii, like the positions below
    const double lit = sideOf(facing) * lightX / std::hypot(lightX, lightZ);
    QLinearGradient gradient(centreX - radius, 0, centreX + radius, 0);
    for (int i = 0; i <= gradientStops; ++i) {
        const double at = double(i) / gradientStops;
        const double sideways = 2 * at - 1;  // -1 at the left silhouette, +1 at the right
        const double toSilhouette = sideways < lit ? lit + 1 : 1 - lit;
        const double fall = std::max(0.0, std::abs(sideways - lit) - bandHalfWidth) / (toSilhouette - bandHalfWidth);
        gradient.setColorAt(at, mix(tones.full, tones.dark, fall));
    }
    return gradient;
}

QRadialGradient acrossRound(QPointF centre, double radius, const Tones &tones, Facing facing, double rimDepth)
{
    constexpr double flatMiddle = 0.45, highlightShift = 0.3;
    const QPointF towardLight = QPointF(lightX, lightY) / std::hypot(lightX, lightY);
    QRadialGradient gradient(centre, radius, centre + sideOf(facing) * highlightShift * radius * towardLight);
    for (int i = 0; i <= gradientStops; ++i) {
        const double at = double(i) / gradientStops;
        gradient.setColorAt(at, mix(tones.full, tones.dark, rimDepth * smoothStep(flatMiddle, 1, at)));
    }
    return gradient;
}

}  // namespace frames
