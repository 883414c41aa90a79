#pragma once
// The two rounding rules: to nearest with halves to the even neighbour
// everywhere, and halves away from zero for font heights in pixels.

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace vellumark {

// Nearest whole value, a half to the even neighbour. The default rounding mode
// of the floating-point environment is to nearest, ties to even.
inline long double RoundHalfEven(long double value) { return nearbyintl(value); }

// Rounds and keeps the low 32 bits of the result, as a 32-bit integer
// conversion of a too-large value does.
inline int32_t RoundHalfEvenToInt32(long double value)
{
    const long double r = nearbyintl(value);
    if (!std::isfinite(r))
        return 0;
    if (r >= -9.2e18L && r <= 9.2e18L)
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(r))));
    const long double wrapped = fmodl(r, 4294967296.0L);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(wrapped)));
}

// Nearest whole number, a half away from zero.
inline int64_t RoundHalfAwayFromZero(long double value) { return static_cast<int64_t>(roundl(value)); }

} // namespace vellumark
