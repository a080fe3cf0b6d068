#include "viewer.h"

#include <array>
#include <cmath>

#include "design.h"

namespace qumbel {

namespace {

constexpr int16_t Esc = 27;
constexpr int16_t Space = 32;
constexpr int16_t RunBackward = -1;
constexpr int16_t RunForward = 3;
constexpr int16_t StopStepBack = -2;
constexpr int16_t StopStepForward = 2;

struct KeyCommand {
    char16_t character;
    int16_t command;
};

// The command characters and what each writes into n.
constexpr std::array<KeyCommand, 6> keyCommands{{
    {u'-', RunBackward},
    {u'+', RunForward},
    {u',', RunForward},
    {u'/', StopStepBack},
    {u'*', StopStepForward},
    {u'.', StopStepForward},
}};

}  // namespace

int32_t tickPeriod(float X, float Y)
{
    const double exact = double(X) * double(Y) / 500.0 + 1.0;
    const double rounded = std::nearbyint(exact);  // default rounding mode: half to even
    if (!(std::fabs(rounded) <= 2147483647.0))
        throw RunTimeFailure("tick period out of range");
    return static_cast<int32_t>(rounded);
}

void Viewer::Form_Activate()
{
    rt_.setPicture1Visible(true);
    pic.put(0, rt_.image1Picture(0));
    rt_.setPicture1Picture(pic.get(0));
    rt_.setPicture1Visible(false);
    for (int16_t j = 1; j < design.imageCount; ++j) {
        pic.put(j, rt_.image1Picture(j));
        rt_.yieldToEvents();
    }
    rt_.setPicture1Picture(pic.get(0));
    rt_.setPicture1Visible(true);
    state.n = 1;
    state.hl = 0;
    state.l = 6;
    state.v1 = 19;
    state.v2 = 20;
}

void Viewer::Timer1_Timer()
{
    ViewerState &s = state;
    // Until activation has set v2 there is no modulus to step by, so a
    // pending command waits and the tick only shows its picture.
    if (s.v2 != 0) {
        // The blocks test one after another on what the blocks before them
        // left. A run command leaves n = 1, so the run's own step below
        // follows in the same tick: the tick that starts a run moves two
        // frames, the command's and the run's.
        if (s.n == RunBackward) {
            s.l = mod(s.l + s.v1, s.v2);
            s.mm = 0, s.m = 1, s.n = 1;
        }
        if (s.n == RunForward) {
            s.l = mod(s.l + 1, s.v2);
            s.m = 0, s.mm = 1, s.n = 1;
        }
        // A stop takes one step, except in a run started by a command: there
        // m + mm is 1 and cancels the step, so the loop halts on the frame
        // already shown. The run from start-up has both at 0 and steps.
        if (s.n == StopStepBack) {
            s.l = mod(s.l + s.v1 + s.m + s.mm, s.v2);
            s.mm = 0, s.m = 0, s.n = 0;
        }
        if (s.n == StopStepForward) {
            s.l = mod(s.l + 1 - s.m - s.mm, s.v2);
            s.mm = 0, s.m = 0, s.n = 0;
        }
        if (s.n != 0 && s.m == 0)
            s.l = mod(s.l + s.n, s.v2);
        if (s.m == 1)
            s.l = mod(s.l + s.v1, s.v2);
    }
    if (s.spe == 0) {
        showPicture(1 + s.l + s.hl * s.v2);
    } else {
        showPicture(0);
        s.l = 6;
    }
}

void Viewer::showPicture(int32_t index)
{
    // Before activation has filled the store a slot may still be empty;
    // the surface is hidden then, so it simply keeps what it has.
    if (PictureRef picture = pic.get(index))
        rt_.setPicture1Picture(picture);
}

void Viewer::Picture1_KeyPress(int16_t &charCode)
{
    if (charCode == Esc)
        rt_.endProgram();
    const char16_t typed = static_cast<char16_t>(charCode);
    for (const KeyCommand &key : keyCommands)
        if (typed == key.character)
            state.n = key.command;
    state.spe = typed == Space ? toggled(state.spe) : 0;
}

void Viewer::Picture1_Click()
{
    ViewerState &s = state;
    if (s.nm == 0)
        s.n1 = s.n, s.mm1 = s.mm, s.m1 = s.m;
    s.nm = toggled(s.nm);
    if (s.nm == 0)
        s.n = s.n1, s.mm = s.mm1, s.m = s.m1;
}

void Viewer::Picture1_DblClick()
{
    rt_.endProgram();
}

void Viewer::Picture1_MouseMove(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y)
{
    const float sum = mouseSum(X, Y);
    if (state.nm == 0)
        rt_.setTimer1Interval(tickPeriod(X, Y));
    else
        state.n = sum < state.XYold ? StopStepBack : StopStepForward;
    state.XYold = sum;
}

}  // namespace qumbel
