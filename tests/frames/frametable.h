// The frame table that the drawing rule must reproduce: per frame the crank
// pin, gudgeon pin and crown top as the pictures show them.
#pragma once

#include "geometry.h"

#include <array>

struct FrameRow {
    int frame;
    double crankPinX, crankPinY;
    double gudgeonY;
    int crownTopRow;
};

inline constexpr std::array<FrameRow, frames::frameCount> frameTable{{
    {1, 199.5, 584.1, 336.6, 208},
    {2, 223.4, 580.4, 334.0, 205},
    {3, 245.0, 569.4, 326.0, 197},
    {4, 262.1, 552.2, 312.7, 184},
    {5, 273.1, 530.7, 294.3, 165},
    {6, 276.9, 506.8, 271.6, 143},
    {7, 273.1, 482.8, 246.5, 118},
    {8, 262.1, 461.3, 221.8, 93},
    {9, 245.0, 444.1, 200.8, 72},
    {10, 223.4, 433.1, 186.7, 58},
    {11, 199.5, 429.4, 181.8, 53},
    {12, 175.6, 433.1, 186.7, 58},
    {13, 154.0, 444.1, 200.8, 72},
    {14, 136.9, 461.3, 221.8, 93},
    {15, 125.9, 482.8, 246.5, 118},
    {16, 122.1, 506.8, 271.6, 143},
    {17, 125.9, 530.7, 294.3, 165},
    {18, 136.9, 552.2, 312.7, 184},
    {19, 154.0, 569.4, 326.0, 197},
    {20, 175.6, 580.4, 334.0, 205},
}};
