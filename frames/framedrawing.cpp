#include "framedrawing.h"

#include "geometry.h"
#include "palette.h"
#include "shading.h"

#include <QPainter>
#include <QPainterPath>

namespace frames {
namespace {

// Drawn at four times the size without anti-aliasing, then averaged down:
// neighbouring faces then meet without a pale seam between them.
constexpr int supersampling = 4;

const Tones seenFaces{palette::cyan, palette::teal};
const Tones pistonFaces{palette::blue, palette::navy};
const Tones crankPinFace{palette::darkerOchre, palette::darkOchre};

QPainterPath box(double left, double top, double right, double bottom)
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    return path;
}

QPainterPath disc(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath roundedBox(double left, double top, double right, double bottom, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)), radius, radius);
    return path;
}

// ---- Static parts --------------------------------------------------------

QPainterPath crankcaseInside()
{
    return disc(crankAxis, crankcaseInnerRadius);
}

QPainterPath engineOutline()
{
    const double left = cylinderAxisX - barrelOuterRadius, right = cylinderAxisX + barrelOuterRadius;
    const double housingSlope = passageOuterWallRight - right;
    QPainterPath outline;
    outline.moveTo(left, crankAxis.y());
    outline.lineTo(left, headEavesY);
    outline.lineTo(cylinderAxisX, headApexY);
    outline.lineTo(right, headEavesY);
    outline.lineTo(right, passageHousingTopY);
    outline.quadTo(passageOuterWallRight, passageHousingTopY, passageOuterWallRight,
                   passageHousingTopY + housingSlope);
    outline.lineTo(passageOuterWallRight, crankAxis.y());
    outline.closeSubpath();
    return outline.united(disc(crankAxis, crankcaseOuterRadius));
}

// Bore, combustion chamber and spark-plug hole: one cavity down to the crankcase.
QPainterPath boreCavity()
{
    const double left = cylinderAxisX - boreRadius, right = cylinderAxisX + boreRadius;
    QPainterPath bore;
    bore.moveTo(left, crankAxis.y());
    bore.lineTo(left, chamberRoofEdgeY);
    bore.quadTo(cylinderAxisX, 2 * chamberRoofApexY - chamberRoofEdgeY, right, chamberRoofEdgeY);
    bore.lineTo(right, crankAxis.y());
    bore.closeSubpath();
    const QPainterPath plugHole =
        box(cylinderAxisX - plugHoleRadius, 0, cylinderAxisX + plugHoleRadius, chamberRoofApexY + 4);
    return bore.united(plugHole).intersected(engineOutline()).subtracted(crankcaseInside());
}

QPainterPath passageCavity()
{
    const double boreWall = cylinderAxisX + boreRadius;
    const double cornerRadius = (passageRight - passageLeft) / 2;
    QPainterPath channel;
    channel.moveTo(passageLeft, crankAxis.y());
    channel.lineTo(passageLeft, passageTopY);
    channel.lineTo(passageRight - cornerRadius, passageTopY);
    channel.quadTo(passageRight, passageTopY, passageRight, passageTopY + cornerRadius);
    channel.lineTo(passageRight, crankAxis.y());
    channel.closeSubpath();
    const QPainterPath mouth = box(boreWall - 1, passageTopY, passageLeft + 1, passageMouthBottomY);
    return channel.united(mouth).subtracted(crankcaseInside());
}

QPainterPath portRecess(double left, double top, double right, double bottom, double cornerRadius)
{
    // Rounded at the top only: the lower corners hide in a square box.
    return roundedBox(left, top, right, bottom, cornerRadius)
        .united(box(left, top + cornerRadius, right, bottom));
}

// The recess of a port: its floor lies in the shadow of the upper lip.
void drawPort(QPainter &p, const QPainterPath &recess)
{
    const QRectF bounds = recess.boundingRect();
    QLinearGradient shade(0, bounds.top(), 0, bounds.bottom());
    shade.setColorAt(0, palette::teal);
    shade.setColorAt(0.35, palette::recess);
    shade.setColorAt(1, palette::recess);
    p.fillPath(recess, shade);
}

void drawCrankcaseBackWall(QPainter &p)
{
    constexpr double rimShade = 0.8;
    p.fillPath(crankcaseInside(), acrossRound(crankAxis, crankcaseInnerRadius, seenFaces, Facing::Inward, rimShade));
}

void drawBoreFarWall(QPainter &p)
{
    p.fillPath(boreCavity(), acrossCylinder(cylinderAxisX, boreRadius, seenFaces, Facing::Inward));
    const QPainterPath plugHole =
        box(cylinderAxisX - plugHoleRadius, 0, cylinderAxisX + plugHoleRadius, chamberRoofApexY);
    p.fillPath(plugHole.intersected(boreCavity()),
               acrossCylinder(cylinderAxisX, plugHoleRadius, seenFaces, Facing::Inward));
    drawPort(p, portRecess(portLeft, portTopY, portRight, portBottomY, portCornerRadius));
    drawPort(p, portRecess(passageMouthFarWallLeft, passageTopY, cylinderAxisX + boreRadius + 1,
                           passageMouthBottomY, portCornerRadius));
}

void drawPassage(QPainter &p)
{
    const double centre = (passageLeft + passageRight) / 2, halfWidth = (passageRight - passageLeft) / 2;
    p.fillPath(passageCavity(), acrossCylinder(centre, halfWidth, seenFaces, Facing::Inward));
}

// The window goes through both walls of the barrel: behind it is open air.
void drawThroughFrontWindow(QPainter &p)
{
    p.fillPath(frontWindow(), palette::background);
}

// Everything behind the moving parts: what the cutaway opens up.
void drawFarSide(QPainter &p)
{
    drawCrankcaseBackWall(p);
    drawBoreFarWall(p);
    drawPassage(p);
    drawThroughFrontWindow(p);
}

void drawCutFaces(QPainter &p)
{
    const QPainterPath cutAway = box(cylinderAxisX, -1, pictureSize.width(), pictureSize.height())
                                     .united(box(0, lowerCutY, pictureSize.width(), pictureSize.height()));
    const QPainterPath cavities = boreCavity().united(passageCavity()).united(crankcaseInside());
    p.fillPath(engineOutline().intersected(cutAway).subtracted(cavities), palette::magenta);
}

// A narrow band around the uncut left half of a cylinder on the axis, in
// the shadow of the faces above and below it.
void drawShadowedBand(QPainter &p, double radius, double top, double height, const Tones &tones)
{
    constexpr double shadow = 0.6;
    p.fillPath(box(cylinderAxisX - radius, top, cylinderAxisX, top + height),
               acrossCylinder(cylinderAxisX, radius, tones.shadowed(shadow), Facing::Outward));
}

// Left of the axis and above the lower cut the barrel and head are whole.
void drawBarrelOutside(QPainter &p)
{
    const double left = cylinderAxisX - barrelOuterRadius;
    QPainterPath outside;
    outside.moveTo(left - 1, lowerCutY);
    outside.lineTo(left, lowerCutY);
    outside.lineTo(left, headEavesY);
    outside.lineTo(cylinderAxisX, headApexY);
    outside.lineTo(cylinderAxisX, lowerCutY);
    outside.closeSubpath();
    const QPainterPath notch = roundedBox(left - 10, notchTopY, notchRight, notchBottomY, 4);
    p.fillPath(outside.subtracted(frontWindow()).subtracted(notch),
               acrossCylinder(cylinderAxisX, barrelOuterRadius, seenFaces, Facing::Outward));
    // The head's lower face, turned away from the light, sets the head off
    // from the barrel.
    constexpr double jointBand = 3;
    drawShadowedBand(p, barrelOuterRadius, headJointY, jointBand, seenFaces);
}

// ---- Moving parts --------------------------------------------------------

// The piston right of the axis, cut open: crown and right-hand wall as cut
// faces, and the inside of its far wall with the window in it.
void drawPistonSection(QPainter &p, double crown)
{
    const double axis = cylinderAxisX;
    const double outer = axis + pistonRadius, inner = axis + pistonInnerRadius;
    const double skirtEnd = crown + skirtLength;
    const QPainterPath window = roundedBox(pistonWindowLeft, crown + pistonWindowTop, pistonWindowRight,
                                           crown + pistonWindowBottom, 8);
    p.fillPath(box(axis, crown + crownThickness, inner, skirtEnd).subtracted(window),
               acrossCylinder(axis, pistonInnerRadius, pistonFaces, Facing::Inward));

    const QPainterPath groove = box(outer - ringGrooveDepth, crown + ringGrooveTop, outer + 1,
                                    crown + ringGrooveTop + ringGrooveHeight);
    const QPainterPath cut = box(axis, crown, outer, crown + crownThickness).united(box(inner, crown, outer, skirtEnd));
    p.fillPath(cut.subtracted(groove), palette::yellow);
    p.fillPath(groove.intersected(cut), palette::navy);
}

// The near left quarter of the piston is not cut: its outside shows below
// the lower cut and through the front window. Through the relief in its
// skirt show the rod and, past it, the open air beyond the far side; the
// boss shows the pin's end in its bore.
void drawPistonOutside(QPainter &p, double crown)
{
    const double left = cylinderAxisX - pistonRadius;
    const double skirtEnd = crown + nearSkirtLength;
    QPainterPath relief;
    relief.moveTo(skirtReliefApex + QPointF(0, crown));
    relief.lineTo(skirtReliefKnee + QPointF(0, crown));
    relief.lineTo(skirtReliefRightFootX, skirtEnd + 1);
    relief.lineTo(skirtReliefLeftFootX, skirtEnd + 1);
    relief.closeSubpath();
    const QPointF bossBore(cylinderAxisX, crown + gudgeonBelowCrown);
    const QPainterPath wall =
        box(left, crown, cylinderAxisX, skirtEnd).subtracted(relief).subtracted(disc(bossBore, bossBoreRadius));
    p.fillPath(wall, acrossCylinder(cylinderAxisX, pistonRadius, pistonFaces, Facing::Outward));
    drawShadowedBand(p, pistonRadius, crown + ringGrooveTop, ringGrooveHeight, pistonFaces);
}

void drawRod(QPainter &p, QPointF crankPin, QPointF gudgeonPin)
{
    const QPointF along = gudgeonPin - crankPin;
    const double length = std::hypot(along.x(), along.y());
    const double tailCentre = length + rodTailBeyondGudgeon - rodTailRadius;
    p.save();
    p.translate(crankPin);
    p.rotate(std::atan2(along.x(), -along.y()) * 180 / std::numbers::pi);  // the rod now points up
    const double big = shankWidthAtBigEnd / 2, small = shankWidthAtGudgeon / 2;
    QPainterPath shank;
    shank.addPolygon(QPolygonF({{-big, 0}, {big, 0}, {small, -length}, {rodTailRadius, -tailCentre},
                                {-rodTailRadius, -tailCentre}, {-small, -length}}));
    shank.closeSubpath();
    const QPainterPath rod = shank.united(disc({0, 0}, bigEndRadius)).united(disc({0, -tailCentre}, rodTailRadius));
    p.fillPath(rod, palette::red);
    p.restore();
}

// Seen end on, a hollow pin with a flat end face: through its bore shows
// whatever lies behind the piston.
void drawGudgeonPin(QPainter &p, QPointF centre)
{
    p.fillPath(disc(centre, gudgeonRimRadius), palette::gudgeonRim);
    p.fillPath(disc(centre, gudgeonRadius), palette::tan);
    p.save();
    p.setClipPath(disc(centre, gudgeonBoreRadius));
    drawFarSide(p);
    p.restore();
}

// The crank as one body, laid out at bottom dead centre and turned into
// place. The shading is laid on after the turn: the light does not turn
// with the crank.
void drawCrank(QPainter &p, int frame)
{
    const QTransform turn = crankTurn(frame);
    const auto fill = [&p, &turn](const QPainterPath &laidOut, const QBrush &brush) {
        p.fillPath(turn.map(laidOut), brush);
    };

    QPainterPath counterweight;
    counterweight.addEllipse(QPointF(0, 0), counterweightHalfWidth, counterweightReach);
    const QPainterPath roundedCorners = roundedBox(-counterweightHalfWidth, -counterweightReach,
                                                   counterweightHalfWidth, counterweightOverhang, 22);
    fill(counterweight.intersected(roundedCorners), palette::ochre);

    const QPointF pin(0, crankThrow);
    fill(box(-crankPinRadius, 0, crankPinRadius, crankThrow), palette::darkerOchre);
    constexpr double pinRimShade = 0.6;  // gentle: the pin's middle keeps the key's colour
    fill(disc(pin, crankPinRadius),
         acrossRound(turn.map(pin), crankPinRadius, crankPinFace, Facing::Outward, pinRimShade));

    fill(disc({0, 0}, crankEndRadius), palette::darkOchre);
    fill(disc({0, 0}, crankEndRadius - crankEndRimWidth), palette::ochre);
    const QPainterPath keyway = box(-keywayWidth / 2, keywayInner, keywayWidth / 2, keywayOuter);
    fill(disc({0, 0}, crankRingOuter).subtracted(disc({0, 0}, crankRingInner)).united(keyway), palette::darkOchre);
    const double wall = 3;
    fill(box(-keywayWidth / 2 + wall, keywayInner + wall, keywayWidth / 2 - wall, keywayOuter), palette::darkerOchre);
}

}  // namespace

QPainterPath frontWindow()
{
    const QPainterPath rounded = roundedBox(frontWindowLeft, frontWindowTopY, frontWindowRight,
                                            frontWindowBottomY, frontWindowCornerRadius);
    QPainterPath chamfer;
    chamfer.moveTo(frontWindowRight - frontWindowChamfer, frontWindowBottomY + 1);
    chamfer.lineTo(frontWindowRight + 1, frontWindowBottomY + 1);
    chamfer.lineTo(frontWindowRight + 1, frontWindowBottomY - frontWindowChamfer);
    chamfer.closeSubpath();
    return rounded.subtracted(chamfer);
}

QImage drawFrame(int frame)
{
    QImage canvas(pictureSize * supersampling, QImage::Format_RGB32);
    canvas.fill(palette::background);
    QPainter p(&canvas);
    p.setPen(Qt::NoPen);
    p.scale(supersampling, supersampling);
    p.translate(0.5, 0.5);  // whole coordinates at pixel centres

    drawFarSide(p);
    drawCutFaces(p);
    const double crown = crownTopY(frame);
    drawPistonSection(p, crown);
    drawRod(p, crankPinCentre(frame), gudgeonPinCentre(frame));
    drawGudgeonPin(p, gudgeonPinCentre(frame));
    drawPistonOutside(p, crown);
    drawCrank(p, frame);
    drawBarrelOutside(p);
    p.end();
    return canvas.scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace frames
