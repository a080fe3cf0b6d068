/*
 * Computes the remainder that the frame steps use, and range-checks every PictureStore read and
 * write, so a zero divisor or an index outside 0 to 20 becomes a RunTimeFailure.
 */
#include "state.h"

#include <string>

namespace qumbel {

int16_t mod(int dividend, int divisor)
{
    if (divisor == 0)
        throw RunTimeFailure("division by zero in a step of the frame position");
    // For example, mod(-1, 20) gives -1, not 19.
    return static_cast<int16_t>(dividend % divisor);  // C++ truncates toward zero
}

void PictureStore::check(int32_t index)
{
    if (index < 0 || index >= size)
        throw RunTimeFailure("picture index " + std::to_string(index) + " outside 0 to "
                             + std::to_string(size - 1));
}

PictureRef PictureStore::get(int32_t index) const
{
    check(index);
    return slots_[index];
}

void PictureStore::put(int32_t index, PictureRef picture)
{
    check(index);
    slots_[index] = std::move(picture);
}

}  // namespace qumbel
