// Shading of curved faces: the full colour of the key where a face turns to
// the light, falling off toward a darker tone of the same colour.
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPointF>
#include <QRadialGradient>

namespace frames {

// Light from the front and the upper left, as in a drawing office: x to the
// right, y down the picture, z toward the viewer.
inline constexpr double lightX = -0.42, lightY = -0.28, lightZ = 0.86;

QColor mix(const QColor &from, const QColor &to, double t);

// Tone between dark (0) and full (1) for a face whose normal makes the
// given cosine with the light.
QColor tone(const QColor &full, const QColor &dark, double cosine);

// A colour of the key and the dark tone that its curved faces shade to.
struct Tones {
    QColor full, dark;

    // The same face deeper in shadow: a groove or a face turned from the light.
    Tones shadowed(double depth) const { return {mix(full, dark, depth), dark}; }
};

enum class Facing { Outward, Inward };

// A cylinder with an upright axis, seen across its width: the outside of a
// barrel or piston, or the inside of a bore, whose normals lean the other way.
// A band of full colour where it faces the light, down to the dark tone near
// the silhouette turned away from it.
QLinearGradient acrossCylinder(double centreX, double radius, const Tones &tones, Facing facing);

// A round face seen end on that curves away toward its rim: the end of a pin,
// or the inside of a drum looked into. Full colour in the middle, shifted
// toward the light for an outward face and away from it for an inward one;
// rimDepth says how far toward the dark tone the rim goes.
QRadialGradient acrossRound(QPointF centre, double radius, const Tones &tones, Facing facing, double rimDepth);

}  // namespace frames
