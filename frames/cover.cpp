// The cover is ray-marched: the engine is a set of signed-distance solids,
// united, hollowed and cut open by a wedge, seen in perspective and shaded
// by the angle of each surface to the light.
#include "cover.h"

#include "geometry.h"
#include "palette.h"
#include "shading.h"

#include <QRect>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace frames {
namespace {

struct Vec3 {
    float x, y, z;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
};

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalized(Vec3 a) { return a * (1 / length(a)); }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// ---- Solids --------------------------------------------------------------
// Engine coordinates: origin on the crankshaft axis, y up the cylinder,
// z along the crankshaft toward its front end, x to the passage side.

// A finite cylinder from its distances across (to the axis) and along.
float cylinder(float across, float along, float radius, float from, float to)
{
    const float mid = (from + to) / 2, half = (to - from) / 2;
    const float dx = across - radius, dy = std::abs(along - mid) - half;
    return std::min(std::max(dx, dy), 0.0f) + std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
}

// Upright, about the cylinder axis.
float uprightCylinder(Vec3 p, float radius, float bottom, float top)
{
    return cylinder(std::hypot(p.x, p.z), p.y, radius, bottom, top);
}

// Parallel to the crankshaft, about the point (cx, cy).
float shaftCylinder(Vec3 p, float cx, float cy, float radius, float back, float front)
{
    return cylinder(std::hypot(p.x - cx, p.y - cy), p.z, radius, back, front);
}

float box(Vec3 p, Vec3 low, Vec3 high)
{
    const Vec3 centre = (low + high) * 0.5f, half = (high - low) * 0.5f;
    const float dx = std::abs(p.x - centre.x) - half.x, dy = std::abs(p.y - centre.y) - half.y,
                dz = std::abs(p.z - centre.z) - half.z;
    const Vec3 outside{std::max(dx, 0.0f), std::max(dy, 0.0f), std::max(dz, 0.0f)};
    return std::min(std::max({dx, dy, dz}), 0.0f) + length(outside);
}

enum class Material : unsigned char {
    Nothing, Body, BodyCut, Piston, PistonCut, Rod, RodFlange, Crank, CrankPin, GudgeonRing, GudgeonPin,
};

struct Hit {
    float distance;
    Material material;
};

Hit united(Hit a, Hit b) { return a.distance < b.distance ? a : b; }
float united(float a, float b) { return std::min(a, b); }
float without(float solid, float hole) { return std::max(solid, -hole); }

// The cutaway: a wedge between two planes through the cylinder axis takes
// away the quarter nearest the viewer; what it cuts shows a cut face.
float wedge(Vec3 p) { return std::max(-p.x, -p.z); }
Hit cutOpen(float solid, Vec3 p, Material face, Material cutFace)
{
    const float cut = -wedge(p);
    return cut > solid ? Hit{cut, cutFace} : Hit{solid, face};
}

// Picture rows of the frames to heights above the crankshaft axis.
constexpr float heightOf(double row) { return float(crankAxis.y() - row); }

// The cover shows the crank where frame 8 has it: rising toward top dead
// centre, big end right of the crankshaft.
constexpr int coverPose = 8;

struct Pose {
    Vec3 crankPin;
    Vec3 gudgeonPin;
    float crown;
    float crankAngle;
};

Pose poseOf(int frame)
{
    const QPointF pin = crankPinCentre(frame), gudgeon = gudgeonPinCentre(frame);
    return {{float(pin.x() - cylinderAxisX), heightOf(pin.y()), 0},
            {0, heightOf(gudgeon.y()), 0},
            heightOf(crownTopY(frame)),
            float(crankAngle(frame))};
}

float engineBody(Vec3 p)
{
    const float barrelBottom = 100, jointHeight = heightOf(headJointY), headTop = heightOf(headEavesY);
    const float housingTop = heightOf(passageHousingTopY), housingRight = float(passageOuterWallRight - cylinderAxisX);
    float body = uprightCylinder(p, barrelOuterRadius, barrelBottom, jointHeight);
    body = united(body, uprightCylinder(p, barrelOuterRadius + 6, jointHeight, headTop) - 3);
    body = united(body, shaftCylinder(p, 0, 0, crankcaseOuterRadius, -85, 85));
    body = united(body, shaftCylinder(p, 0, 0, 80, 0, 110));  // front main bearing
    body = united(body, box(p, {float(barrelOuterRadius) - 30, 60, -42}, {housingRight, housingTop, 42}));

    const float passageLeftX = float(passageLeft - cylinderAxisX), passageRightX = float(passageRight - cylinderAxisX);
    const float mouthTop = heightOf(passageTopY), mouthBottom = heightOf(passageMouthBottomY);
    float cavity = uprightCylinder(p, boreRadius, barrelBottom - 50, heightOf(chamberRoofEdgeY));
    cavity = united(cavity, uprightCylinder(p, plugHoleRadius, 400, headTop + 10));
    cavity = united(cavity, shaftCylinder(p, 0, 0, crankcaseInnerRadius, -72, 72));
    cavity = united(cavity, box(p, {passageLeftX, 40, -26}, {passageRightX, mouthTop, 26}));
    cavity = united(cavity, box(p, {80, mouthBottom, -26}, {passageRightX, mouthTop, 26}));
    cavity = united(cavity, box(p, {float(frontWindowLeft - cylinderAxisX), heightOf(frontWindowBottomY), -400},
                                {float(frontWindowRight - cylinderAxisX), heightOf(frontWindowTopY), 400}));
    return without(body, cavity);
}

float piston(Vec3 p, const Pose &pose)
{
    const float crown = pose.crown, skirt = crown - float(skirtLength);
    float solid = uprightCylinder(p, pistonRadius - 0.5f, skirt, crown);
    solid = without(solid, uprightCylinder(p, pistonInnerRadius, skirt - 10, crown - float(crownThickness)));
    const float grooveTop = crown - float(ringGrooveTop);
    const float groove = without(uprightCylinder(p, pistonRadius + 1, grooveTop - float(ringGrooveHeight), grooveTop),
                                 uprightCylinder(p, pistonRadius - 6, grooveTop - 10, grooveTop + 10));
    return without(solid, united(groove, shaftCylinder(p, 0, pose.gudgeonPin.y, gudgeonRadius, -100, 100)));
}

Hit rod(Vec3 p, const Pose &pose)
{
    const Vec3 along = pose.gudgeonPin - pose.crankPin;
    const float rodSpan = length(along);
    const Vec3 axis = along * (1 / rodSpan), side{-axis.y, axis.x, 0};
    const Vec3 local = p - pose.crankPin;
    const Vec3 q{dot(local, side), dot(local, axis), p.z};  // across the rod, along it, depth
    const float ends = united(shaftCylinder(p, pose.crankPin.x, pose.crankPin.y, 62, -22, 22),
                              shaftCylinder(p, pose.gudgeonPin.x, pose.gudgeonPin.y, 44, -22, 22));
    const float web = united(ends, box(q, {-26, 0, -12}, {26, rodSpan, 12}));
    const float flanges = united(box(q, {-32, 0, -22}, {-20, rodSpan, 22}), box(q, {20, 0, -22}, {32, rodSpan, 22}));
    const float bores = united(shaftCylinder(p, pose.crankPin.x, pose.crankPin.y, 40, -30, 30),
                               shaftCylinder(p, pose.gudgeonPin.x, pose.gudgeonPin.y, gudgeonRadius, -30, 30));
    return united(Hit{without(web, bores), Material::Rod}, Hit{without(flanges, bores), Material::RodFlange});
}

Hit crank(Vec3 p, const Pose &pose)
{
    // Keyway on the crank pin's side of the shaft end.
    const float c = std::cos(pose.crankAngle), s = std::sin(pose.crankAngle);
    const Vec3 turned{p.x * c + p.y * s, -p.x * s + p.y * c, p.z};  // crank pin along -y
    const float shaftEnd = 200;
    float body = united(shaftCylinder(p, 0, 0, 128, 28, 52), shaftCylinder(p, 0, 0, crankEndRadius, 52, shaftEnd));
    body = without(body, box(turned, {-9, -crankEndRadius - 5, shaftEnd - 22}, {9, -28, shaftEnd + 5}));
    const float pin = shaftCylinder(p, pose.crankPin.x, pose.crankPin.y, 40, -26, 30);
    return united(Hit{body, Material::Crank}, Hit{pin, Material::CrankPin});
}

Hit gudgeon(Vec3 p, const Pose &pose)
{
    const float ring = without(shaftCylinder(p, 0, pose.gudgeonPin.y, gudgeonRadius, -46, 46),
                               shaftCylinder(p, 0, pose.gudgeonPin.y, gudgeonBoreRadius, -50, 50));
    const float pin = shaftCylinder(p, 0, pose.gudgeonPin.y, gudgeonBoreRadius, -82, 82);
    return united(cutOpen(ring, p, Material::GudgeonRing, Material::GudgeonRing),
                  cutOpen(pin, p, Material::GudgeonPin, Material::GudgeonPin));
}

struct Scene {
    Pose pose = poseOf(coverPose);

    Hit at(Vec3 p) const
    {
        Hit hit = cutOpen(engineBody(p), p, Material::Body, Material::BodyCut);
        hit = united(hit, cutOpen(piston(p, pose), p, Material::Piston, Material::PistonCut));
        hit = united(hit, rod(p, pose));
        hit = united(hit, crank(p, pose));
        return united(hit, gudgeon(p, pose));
    }

    Vec3 normal(Vec3 p) const
    {
        constexpr float e = 0.4f;
        const Vec3 a{1, -1, -1}, b{-1, -1, 1}, c{-1, 1, -1}, d{1, 1, 1};
        return normalized(a * at(p + a * e).distance + b * at(p + b * e).distance + c * at(p + c * e).distance
                          + d * at(p + d * e).distance);
    }
};

// ---- Camera --------------------------------------------------------------

// Seen from the front, right and above, then turned in the picture so the
// cylinder axis leans 19 degrees with the head at the upper left.
struct Camera {
    Vec3 eye, forward, right, up;

    static Camera looking()
    {
        constexpr float degree = float(std::numbers::pi / 180);
        const float azimuth = 38 * degree, elevation = 24 * degree, lean = 19 * degree, distance = 2000;
        const Vec3 target{0, 230, 20};
        const Vec3 toEye{std::sin(azimuth) * std::cos(elevation), std::sin(elevation),
                         std::cos(azimuth) * std::cos(elevation)};
        const Vec3 forward = toEye * -1;
        const Vec3 right = normalized(cross(forward, {0, 1, 0})), up = cross(right, forward);
        // Rolling the picture: the cylinder's axis, straight up before, leans left after.
        const Vec3 rolledRight = right * std::cos(lean) - up * std::sin(lean);
        const Vec3 rolledUp = right * std::sin(lean) + up * std::cos(lean);
        return {target + toEye * distance, forward, rolledRight, rolledUp};
    }

    // A point of the picture plane, in units of the focal length.
    Vec3 ray(float planeX, float planeY) const { return normalized(forward + right * planeX + up * planeY); }
};

// Light from the upper left, in front.
Vec3 lightFrom(const Camera &camera)
{
    return normalized(camera.right * -0.5f + camera.up * 0.7f - camera.forward * 0.8f);
}

struct Sample {
    Material material = Material::Nothing;
    Vec3 normal{0, 0, 0};
};

Sample trace(const Scene &scene, const Camera &camera, Vec3 direction)
{
    // Everything lies within this sphere; rays that miss it hit nothing.
    const Vec3 centre{0, 200, 0};
    constexpr float radius = 420;
    const Vec3 toCentre = centre - camera.eye;
    const float closest = dot(toCentre, direction);
    const float missBy = dot(toCentre, toCentre) - closest * closest;
    if (missBy > radius * radius)
        return {};
    float t = closest - std::sqrt(radius * radius - missBy);
    const float tEnd = closest + radius;
    for (int step = 0; step < 300 && t < tEnd; ++step) {
        const Vec3 p = camera.eye + direction * t;
        const Hit hit = scene.at(p);
        if (hit.distance < 0.05f)
            return {hit.material, scene.normal(p)};
        t += std::max(hit.distance, 0.05f);
    }
    return {};
}

struct Colours {
    QColor full, dark;
};

Colours coloursOf(Material material)
{
    switch (material) {
    case Material::Body: return {palette::cyan, palette::teal};
    case Material::BodyCut: return {palette::magenta, QColor(96, 0, 128)};
    case Material::Piston: return {palette::blue, palette::navy};
    case Material::PistonCut: return {palette::yellow, QColor(150, 140, 0)};
    case Material::Rod: return {palette::red, QColor(120, 0, 0)};
    case Material::RodFlange: return {QColor(190, 0, 0), QColor(80, 0, 0)};
    case Material::Crank: return {palette::ochre, QColor(90, 62, 0)};
    case Material::CrankPin: return {palette::darkerOchre, QColor(80, 58, 0)};
    case Material::GudgeonRing: return {palette::tan, QColor(150, 100, 56)};
    case Material::GudgeonPin: return {QColor(150, 95, 45), QColor(80, 45, 15)};
    case Material::Nothing: break;
    }
    return {palette::background, palette::background};
}

QColor shade(const Sample &sample, Vec3 light)
{
    const Colours colours = coloursOf(sample.material);
    if (sample.material == Material::Nothing)
        return colours.full;
    constexpr float ambient = 0.2f;
    return tone(colours.full, colours.dark, ambient + (1 - ambient) * std::max(0.0f, dot(sample.normal, light)));
}

// Where two parts meet inside one pixel a thin darker line is drawn, as an
// illustrator inks the edges between parts; the outline against the white
// background stays clean.
constexpr int edgeDarkening = 135;  // percent, in QColor::darker's terms

template <std::size_t N>
bool partsMeet(const std::array<Material, N> &seen)
{
    const bool onBackground = std::find(seen.begin(), seen.end(), Material::Nothing) != seen.end();
    const bool mixed = std::adjacent_find(seen.begin(), seen.end(), std::not_equal_to<>()) != seen.end();
    return mixed && !onBackground;
}

// Runs rows in parallel on every core.
template <typename RowJob>
void forEachRow(int rows, RowJob job)
{
    const int workers = int(std::max(2u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            for (int row = w; row < rows; row += workers)
                job(row);
        });
    for (std::thread &t : threads)
        t.join();
}

// Where the drawing must lie, inside the columns 2 to 398 and rows 46 to
// 628 that the picture allows, with a little room for the JPEG's colour.
const QRect coverArea(QPoint(6, 50), QPoint(394, 624));

struct PlaneWindow {
    float left, top, step;  // picture-plane position of pixel (0, 0) and the size of one pixel
};

// A coarse look finds how far the engine reaches on the picture plane; the
// picture's scale and placing then put it in the cover area.
PlaneWindow fitToCoverArea(const Scene &scene, const Camera &camera)
{
    constexpr int gridWidth = 120, gridHeight = 200;
    constexpr float extent = 0.5f, cell = 2 * extent / gridWidth;
    std::vector<unsigned char> filled(gridWidth * gridHeight);
    forEachRow(gridHeight, [&](int gy) {
        for (int gx = 0; gx < gridWidth; ++gx)
            filled[gy * gridWidth + gx] =
                trace(scene, camera, camera.ray(-extent + gx * cell, (gridHeight / 2 - gy) * cell)).material
                != Material::Nothing;
    });
    int minX = gridWidth, maxX = -1, minY = gridHeight, maxY = -1;
    for (int gy = 0; gy < gridHeight; ++gy)
        for (int gx = 0; gx < gridWidth; ++gx)
            if (filled[gy * gridWidth + gx]) {
                minX = std::min(minX, gx), maxX = std::max(maxX, gx);
                minY = std::min(minY, gy), maxY = std::max(maxY, gy);
            }
    // One cell of room on each side, for what the grid stepped over.
    const float planeLeft = -extent + (minX - 1) * cell, planeRight = -extent + (maxX + 1) * cell;
    const float planeTop = (gridHeight / 2 - minY + 1) * cell, planeBottom = (gridHeight / 2 - maxY - 1) * cell;
    const float step = std::max((planeRight - planeLeft) / coverArea.width(), (planeTop - planeBottom) / coverArea.height());
    const QPointF centre = QRectF(coverArea).center();
    return {(planeLeft + planeRight) / 2 - float(centre.x()) * step, (planeTop + planeBottom) / 2 + float(centre.y()) * step,
            step};
}

}  // namespace

QImage renderCover()
{
    const Scene scene;
    const Camera camera = Camera::looking();
    const Vec3 light = lightFrom(camera);
    const PlaneWindow window = fitToCoverArea(scene, camera);
    constexpr int samplesAcross = 3;  // per pixel, each way

    QImage image(pictureSize, QImage::Format_RGB32);
    forEachRow(pictureSize.height(), [&](int y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < pictureSize.width(); ++x) {
            int r = 0, g = 0, b = 0;
            std::array<Material, samplesAcross * samplesAcross> seen{};
            for (int sy = 0; sy < samplesAcross; ++sy)
                for (int sx = 0; sx < samplesAcross; ++sx) {
                    const float px = x + (sx + 0.5f) / samplesAcross, py = y + (sy + 0.5f) / samplesAcross;
                    const Vec3 direction = camera.ray(window.left + px * window.step, window.top - py * window.step);
                    const Sample sample = trace(scene, camera, direction);
                    const QColor colour = shade(sample, light);
                    seen[sy * samplesAcross + sx] = sample.material;
                    r += colour.red(), g += colour.green(), b += colour.blue();
                }
            constexpr int n = samplesAcross * samplesAcross;
            QColor colour((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
            if (partsMeet(seen))
                colour = colour.darker(edgeDarkening);
            line[x] = colour.rgb();
        }
    });
    return image;
}

}  // namespace frames
