// The window's design data, as a form designer stores it: one table of
// settings, sizes in twips. Pixel values are derived from it, never repeated.
#pragma once

#include <cstdint>

namespace qumbel {

struct Twips {
    int width;
    int height;
};

struct Pixels {
    int width;
    int height;
};

struct DesignData {
    const char *title;
    int twipsPerPixel;          // 1440 twips an inch over 96 dots an inch
    Twips clientArea;           // window Qumbel
    Twips picture1Outer;        // Picture1, clipped by the client area
    int picture1EdgePixels;     // sunken edge on each side
    float picture1ScaleWidth;   // user scale spanning the inner area
    float picture1ScaleHeight;
    int32_t timer1Interval;     // milliseconds, running from creation
    Twips imageHolder;          // Image1(i): hidden, the pictures' natural size
    int imageCount;             // Image1(0..20)
};

inline constexpr DesignData design{
    .title = "Qumbel  Zelthorn     Use: ESC , . /  Mouse SpaceBar",
    .twipsPerPixel = 15,
    .clientArea = {6000, 10530},
    .picture1Outer = {15255, 11535},
    .picture1EdgePixels = 2,
    .picture1ScaleWidth = 14.9550028f,
    .picture1ScaleHeight = 14.9250040f,
    .timer1Interval = 500,
    .imageHolder = {6000, 10500},
    .imageCount = 21,
};

constexpr Pixels toPixels(Twips t)
{
    return {t.width / design.twipsPerPixel, t.height / design.twipsPerPixel};
}

inline constexpr Pixels clientPixels = toPixels(design.clientArea);
inline constexpr Pixels picture1OuterPixels = toPixels(design.picture1Outer);
inline constexpr Pixels picture1InnerPixels = {
    picture1OuterPixels.width - 2 * design.picture1EdgePixels,
    picture1OuterPixels.height - 2 * design.picture1EdgePixels};
inline constexpr Pixels picturePixels = toPixels(design.imageHolder);

static_assert(design.clientArea.width % design.twipsPerPixel == 0);
static_assert(clientPixels.width == 400 && clientPixels.height == 702);
static_assert(picture1InnerPixels.width == 1013 && picture1InnerPixels.height == 765);
static_assert(picturePixels.width == 400 && picturePixels.height == 700);

}  // namespace qumbel
