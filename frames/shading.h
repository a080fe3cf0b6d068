// Shading of curved faces: the full colour of the key where a face turns to
// the light, falling off toward a darker tone of the same colour.
#pragma once

#include <QColor>
#include <QLinearGradient>

namespace frames {

// Light from the front, a little from the left, as in a drawing office.
inline constexpr double lightX = -0.4, lightZ = 0.92;

QColor mix(const QColor &from, const QColor &to, double t);

// Tone between dark (0) and full (1) for a face whose normal makes the
// given cosine with the light.
QColor tone(const QColor &full, const QColor &dark, double cosine);

enum class Facing { Outward, Inward };

// A cylinder with an upright axis, seen across its width: the outside of a
// barrel or piston, or the inside of a bore, whose normals lean the other way.
QLinearGradient acrossCylinder(double centreX, double radius, const QColor &full, const QColor &dark,
                               Facing facing);

}  // namespace frames
