// The viewer state shared by the six handlers, and the value rules they
// compute by. Kinds are the design's: 16-bit integers and one float.
#pragma once

#include <array>
#include <cstdint>

#include "design.h"
#include "runtime.h"

namespace qumbel {

struct ViewerState {
    int16_t l = 0;     // frame position, 0 to 19
    int16_t m = 0;     // 1 during a backward run
    int16_t mm = 0;    // 1 during a forward run started by a command
    int16_t n = 0;     // pending command, or 1 running / 0 stopped
    int16_t m1 = 0;    // m, mm, n as they were on entering mouse mode 1
    int16_t mm1 = 0;
    int16_t n1 = 0;
    int16_t nm = 0;    // mouse mode
    int16_t hl = 0;    // frame-set offset
    int16_t v1 = 0;    // backward step, 19 once activated
    int16_t v2 = 0;    // frame count and modulus, 20 once activated
    int16_t spe = 0;   // pause flag
    float XYold = 0.0f;  // X + Y of the previous mouse move
};

// Remainder with the sign of the dividend. A zero divisor is a fault.
int16_t mod(int dividend, int divisor);

// 0 becomes 1 and 1 becomes 0.
inline int16_t toggled(int16_t flag) { return mod(flag + 1, 2); }

// X + Y rounded once to single precision.
inline float mouseSum(float x, float y) { return x + y; }

// The shared picture references of Image1: 0 the cover, then the frames.
class PictureStore {
public:
    static constexpr int32_t size = design.imageCount;

    PictureRef get(int32_t index) const;
    void put(int32_t index, PictureRef picture);

private:
    static void check(int32_t index);
    std::array<PictureRef, size> slots_;
};

}  // namespace qumbel
