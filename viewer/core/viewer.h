// The six handlers of the window Qumbel, in plain C++ over the runtime.
#pragma once

#include <cstdint>

#include "runtime.h"
#include "state.h"

namespace qumbel {

// The tick period for a pointer at X, Y: X * Y / 500 + 1 milliseconds,
// rounded half to even. Anywhere over the surface this is 1.
int32_t tickPeriod(float X, float Y);

class Viewer {
public:
    explicit Viewer(Runtime &runtime) : rt_(runtime) {}

    void Form_Activate();
    void Timer1_Timer();
    // charCode: the typed character's UTF-16 code unit, as a signed 16-bit
    // number; passed by reference as the event delivers it, never changed.
    void Picture1_KeyPress(int16_t &charCode);
    void Picture1_Click();
    void Picture1_DblClick();
    void Picture1_MouseMove(int16_t Button, int16_t Shift, float X, float Y);

    ViewerState state;
    PictureStore pic;

private:
    void showPicture(int32_t index);

    Runtime &rt_;
};

}  // namespace qumbel
