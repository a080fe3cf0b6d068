// A runtime without a display: records what the handlers ask of it and runs
// scripted events inside their yields.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "design.h"
#include "runtime.h"

namespace qumbel::test {

struct FakePicture final : Picture {
    explicit FakePicture(int id) : id(id) {}
    const int id;
};

struct ProgramEnded {};

// Test double for Runtime: every call a handler makes is appended to a public field, and the tests
// read those fields back afterwards.
class FakeRuntime final : public Runtime {
public:
    FakeRuntime()
    {
        // Each picture's id equals its slot in Image1, so ids in shown map straight back to Image1
        // indexes.
        for (int i = 0; i < design.imageCount; ++i)
            Image1.push_back(std::make_shared<FakePicture>(i));
    }

    void setPicture1Visible(bool v) override { visible = v; }
    void setPicture1Picture(const PictureRef &picture) override
    {
        // Assumes every picture handed in is a FakePicture; its id is what gets recorded.
        shown.push_back(static_cast<const FakePicture &>(*picture).id);
        // Kept parallel to shown: entry i holds the visibility at the moment shown[i] was set.
        visibleWhenShown.push_back(visible);
    }
    PictureRef image1Picture(int16_t index) override
    {
        ++image1Reads;
        // at() throws std::out_of_range for an index outside Image1, so a bad read fails loudly.
        return Image1.at(index);
    }
    void setTimer1Interval(int32_t ms) override { intervals.push_back(ms); }
    void yieldToEvents() override
    {
        // Incremented before the lookup, so the first yield is number 1 in duringYield.
        ++yields;
        auto scripted = duringYield.find(yields);
        // Scripted events run synchronously here, so they re-enter the handlers while the caller
        // is still mid-loop.
        if (scripted != duringYield.end())
            for (auto &event : scripted->second)
                event();
    }
    [[noreturn]] void endProgram() override
    {
        ended = true;
        // Throwing unwinds out of the handler that ended the program; tests expect ProgramEnded.
        throw ProgramEnded{};
    }

    // Returns -1 when nothing has been shown yet.
    int lastShown() const { return shown.empty() ? -1 : shown.back(); }

    std::vector<PictureRef> Image1;
    bool visible = true;
    std::vector<int> shown;
    std::vector<bool> visibleWhenShown;
    std::vector<int32_t> intervals;
    int image1Reads = 0;
    int yields = 0;
    bool ended = false;
    // Events to run inside the n-th yield (counted from 1).
    std::map<int, std::vector<std::function<void()>>> duringYield;
};

}  // namespace qumbel::test
