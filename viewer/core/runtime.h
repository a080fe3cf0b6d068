// The few operations of the forms runtime that the handlers call. The Qt
// window carries them out; tests put a recording fake in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace qumbel {

// A decoded picture. Only the runtime knows what is inside; the handlers
// pass shared references around and never copy or decode one.
class Picture {
public:
    virtual ~Picture() = default;
};
using PictureRef = std::shared_ptr<const Picture>;

// A fault the program does not handle itself: the runtime reports it to the
// user and ends the program with a failure status.
class RunTimeFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Runtime {
public:
    virtual ~Runtime() = default;

    virtual void setPicture1Visible(bool visible) = 0;
    virtual void setPicture1Picture(const PictureRef &picture) = 0;
    virtual PictureRef image1Picture(int16_t index) = 0;
    virtual void setTimer1Interval(int32_t milliseconds) = 0;
    virtual void yieldToEvents() = 0;
    // Does not return: no handler runs after it, and a handler that was
    // yielding when it was called never resumes.
    [[noreturn]] virtual void endProgram() = 0;
};

}  // namespace qumbel
