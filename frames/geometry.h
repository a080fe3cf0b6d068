// Where everything lies in the 20 frames: the fixed parts as named numbers
// and the crank-slider rule that places the moving parts for each frame.
// Coordinates are picture pixels: x to the right, y downward, a whole number
// at a pixel's centre, so the cylinder axis x = 199.5 runs between the two
// middle columns of the 400-pixel picture.
#pragma once

#include <QPointF>
#include <QSize>
#include <QTransform>
#include <cmath>
#include <numbers>

namespace frames {

inline constexpr QSize pictureSize{400, 700};
inline constexpr int frameCount = 20;
inline constexpr double stepDegrees = 360.0 / frameCount;

// The mechanism.
inline constexpr double cylinderAxisX = 199.5;
inline constexpr QPointF crankAxis{cylinderAxisX, 506.75};
inline constexpr double crankThrow = 77.4;
inline constexpr double rodLength = 247.55;
inline constexpr double gudgeonBelowCrown = 128.9;

// Cylinder and head.
inline constexpr double boreRadius = 93.5;
inline constexpr double barrelOuterRadius = 127;  // columns 73 and 326 are the outermost
inline constexpr double headApexY = 5.2;            // the gable's ridge, on the axis: just reaches row 5
inline constexpr double headEavesY = 22;            // the gable at the barrel's edges
inline constexpr double headJointY = 74;            // where the head sits on the barrel
inline constexpr double chamberRoofApexY = 34;      // the combustion chamber's dome
inline constexpr double chamberRoofEdgeY = 52;
inline constexpr double plugHoleRadius = 25;        // head cut face starts right of it
inline constexpr double lowerCutY = 305;            // below it the near half is gone whole

// Crankcase.
inline constexpr double crankcaseInnerRadius = 171.8;
inline constexpr double crankcaseOuterRadius = 184.5;

// Transfer passage up the right-hand side and its mouth into the bore.
inline constexpr double passageLeft = 311.5;
inline constexpr double passageRight = 347.5;
inline constexpr double passageOuterWallRight = 365.5;
inline constexpr double passageTopY = 187.5;  // mouth's upper edge: row 188 is open
inline constexpr double passageMouthBottomY = 236;
inline constexpr double passageHousingTopY = 142;  // where the housing leaves the barrel
inline constexpr double passageMouthFarWallLeft = 272;

// Port in the bore's far wall.
inline constexpr double portLeft = 201.5, portRight = 262.5;
inline constexpr double portTopY = 153.5, portBottomY = 200;  // row 154 is open
inline constexpr double portCornerRadius = 14;

// Front window through the barrel left of the axis, and the notch in its outline.
inline constexpr double frontWindowLeft = 127.5, frontWindowRight = 191.5;
inline constexpr double frontWindowTopY = 230.5, frontWindowBottomY = 294.5;
inline constexpr double frontWindowCornerRadius = 9;
inline constexpr double frontWindowChamfer = 18;   // the cut-off lower right corner
inline constexpr double notchRight = 87.5;
inline constexpr double notchTopY = 189.5, notchBottomY = 248.5;

// Piston, measured from its crown top.
inline constexpr double pistonRadius = boreRadius;
inline constexpr double pistonInnerRadius = 83.5;  // right-hand wall cut face from column 283
inline constexpr double crownThickness = 18;
inline constexpr double skirtLength = 184;         // of the cut right-hand wall
// The near side's skirt reaches further down, and is cut away under the
// gudgeon-pin boss: an opening that widens downward from just below the pin
// to the skirt's lower edge, its right side bending where it passes the
// rod's usual sweep. Columns, and rows below the crown top.
inline constexpr double nearSkirtLength = 266;
inline constexpr QPointF skirtReliefApex{162, 146}, skirtReliefKnee{176, 186};
inline constexpr double skirtReliefLeftFootX = 128.5, skirtReliefRightFootX = 192;
inline constexpr double ringGrooveTop = 10, ringGrooveHeight = 4, ringGrooveDepth = 12;
inline constexpr double pistonWindowTop = 25, pistonWindowBottom = 80;
inline constexpr double pistonWindowLeft = 238, pistonWindowRight = 270;

// Gudgeon pin: a hollow pin seen end on.
inline constexpr double gudgeonBoreRadius = 22;
inline constexpr double gudgeonRadius = 30.3;
inline constexpr double gudgeonRimRadius = 32;
// The boss in the piston's near wall that the pin sits in: its bore shows
// most of the pin's end face and hides its rim.
inline constexpr double bossBoreRadius = 28.5;

// Connecting rod, in its own frame: origin on the crank pin, pointing at the gudgeon pin.
inline constexpr double bigEndRadius = 83.5;
inline constexpr double shankWidthAtBigEnd = 100;
inline constexpr double shankWidthAtGudgeon = 80;
inline constexpr double rodTailRadius = 38;
inline constexpr double rodTailBeyondGudgeon = 99;  // tip of the part past the gudgeon pin

// Crank, drawn at bottom dead centre: crank pin straight below the axis.
inline constexpr double crankEndRadius = 56;
inline constexpr double crankEndRimWidth = 1.6;
inline constexpr double crankRingInner = 40, crankRingOuter = 46;
inline constexpr double keywayWidth = 18, keywayInner = 30, keywayOuter = 47;
inline constexpr double crankPinRadius = 56.4;
inline constexpr double counterweightHalfWidth = 136;
inline constexpr double counterweightReach = 112;     // from the axis, away from the crank pin
inline constexpr double counterweightOverhang = 20;   // past the axis, toward the crank pin

// The drawing rule. Frame k runs from 1 to frameCount; the crank angle is
// counted from bottom dead centre, counter-clockwise as the viewer sees it.
constexpr double crankAngleDegrees(int frame)
{
    return (frame - 1) * stepDegrees;
}

inline double crankAngle(int frame)
{
    return crankAngleDegrees(frame) * std::numbers::pi / 180;
}

inline QPointF crankPinCentre(int frame)
{
    const double theta = crankAngle(frame);
    return crankAxis + QPointF(crankThrow * std::sin(theta), crankThrow * std::cos(theta));
}

inline QPointF gudgeonPinCentre(int frame)
{
    const QPointF pin = crankPinCentre(frame);
    const double dx = pin.x() - cylinderAxisX;
    return {cylinderAxisX, pin.y() - std::sqrt(rodLength * rodLength - dx * dx)};
}

inline double crownTopY(int frame)
{
    return gudgeonPinCentre(frame).y() - gudgeonBelowCrown;
}

// The crank as one body, laid out at bottom dead centre about the origin
// (crank pin straight below), turned by the crank angle and set on the
// crankshaft axis. Qt turns clockwise on the screen for positive angles.
inline QTransform crankTurn(int frame)
{
    return QTransform().translate(crankAxis.x(), crankAxis.y()).rotate(-crankAngleDegrees(frame));
}

}  // namespace frames
