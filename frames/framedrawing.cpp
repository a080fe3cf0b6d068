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
    p.fillPath(crankcaseInside(), palette::cyan);
}

void drawBoreFarWall(QPainter &p)
{
    p.fillPath(boreCavity(), acrossCylinder(cylinderAxisX, boreRadius, palette::cyan, palette::teal, Facing::Inward));
    const QPainterPath plugHole =
        box(cylinderAxisX - plugHoleRadius, 0, cylinderAxisX + plugHoleRadius, chamberRoofApexY);
    p.fillPath(plugHole.intersected(boreCavity()),
               acrossCylinder(cylinderAxisX, plugHoleRadius, palette::cyan, palette::teal, Facing::Inward));
    drawPort(p, portRecess(portLeft, portTopY, portRight, portBottomY, portCornerRadius));
    drawPort(p, portRecess(passageMouthFarWallLeft, passageTopY, cylinderAxisX + boreRadius + 1,
                           passageMouthBottomY, portCornerRadius));
}

void drawPassage(QPainter &p)
{
    const double centre = (passageLeft + passageRight) / 2, halfWidth = (passageRight - passageLeft) / 2;
    p.fillPath(passageCavity(), acrossCylinder(centre, halfWidth, palette::cyan, palette::teal, Facing::Inward));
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
               acrossCylinder(cylinderAxisX, barrelOuterRadius, palette::cyan, palette::teal, Facing::Outward));
    // The head's lower face, a narrow band turned away from the light, sets
    // the head off from the barrel.
    constexpr double jointBand = 3;
    p.fillPath(box(left, headJointY, cylinderAxisX, headJointY + jointBand),
               acrossCylinder(cylinderAxisX, barrelOuterRadius, mix(palette::cyan, palette::teal, 0.6),
                              palette::teal, Facing::Outward));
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
               acrossCylinder(axis, pistonInnerRadius, palette::blue, palette::navy, Facing::Inward));

    const QPainterPath groove = box(outer - ringGrooveDepth, crown + ringGrooveTop, outer + 1,
                                    crown + ringGrooveTop + ringGrooveHeight);
    const QPainterPath cut = box(axis, crown, outer, crown + crownThickness).united(box(inner, crown, outer, skirtEnd));
    p.fillPath(cut.subtracted(groove), palette::yellow);
    p.fillPath(groove.intersected(cut), palette::navy);
}

// The near left quarter of the piston is not cut: its outside shows below
// the lower cut and through the front window.
void drawPistonOutside(QPainter &p, double crown)
{
    const double left = cylinderAxisX - pistonRadius;
    p.fillPath(box(left, crown, cylinderAxisX, crown + skirtLength),
               acrossCylinder(cylinderAxisX, pistonRadius, palette::blue, palette::navy, Facing::Outward));
    p.fillPath(box(left, crown + ringGrooveTop, cylinderAxisX, crown + ringGrooveTop + ringGrooveHeight),
               palette::navy);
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

// Seen end on, a hollow pin: through its bore shows whatever lies behind the piston.
void drawGudgeonPin(QPainter &p, QPointF centre)
{
    p.fillPath(disc(centre, gudgeonRimRadius), palette::gudgeonRim);
    p.fillPath(disc(centre, gudgeonRadius), palette::tan);
    p.save();
    p.setClipPath(disc(centre, gudgeonBoreRadius));
    drawFarSide(p);
    p.restore();
}

// The crank as one body, drawn at bottom dead centre and turned by the
// crank angle, counter-clockwise as the viewer sees it.
void drawCrank(QPainter &p, double angleDegrees)
{
    p.save();
    p.translate(crankAxis);
    p.rotate(-angleDegrees);

    QPainterPath counterweight;
    counterweight.addEllipse(QPointF(0, 0), counterweightHalfWidth, counterweightReach);
    const QPainterPath roundedCorners = roundedBox(-counterweightHalfWidth, -counterweightReach,
                                                   counterweightHalfWidth, counterweightOverhang, 22);
    p.fillPath(counterweight.intersected(roundedCorners), palette::ochre);

    const QPointF pin(0, crankThrow);
    p.fillPath(box(-crankPinRadius, 0, crankPinRadius, crankThrow).united(disc(pin, crankPinRadius)),
               palette::darkerOchre);

    p.fillPath(disc({0, 0}, crankEndRadius), palette::darkOchre);
    p.fillPath(disc({0, 0}, crankEndRadius - crankEndRimWidth), palette::ochre);
    const QPainterPath keyway = box(-keywayWidth / 2, keywayInner, keywayWidth / 2, keywayOuter);
    p.fillPath(disc({0, 0}, crankRingOuter).subtracted(disc({0, 0}, crankRingInner)).united(keyway),
               palette::darkOchre);
    const double wall = 3;
    p.fillPath(box(-keywayWidth / 2 + wall, keywayInner + wall, keywayWidth / 2 - wall, keywayOuter),
               palette::darkerOchre);
    p.restore();
}

}  // namespace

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
    drawPistonOutside(p, crown);
    drawGudgeonPin(p, gudgeonPinCentre(frame));
    drawCrank(p, crankAngleDegrees(frame));
    drawBarrelOutside(p);
    p.end();
    return canvas.scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace frames
