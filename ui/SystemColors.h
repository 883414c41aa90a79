#pragma once
// The classic system colour indexes (a negative colour value names one by its
// lowest byte) mapped onto the desktop's current palette.

#include <cstdint>

class QPalette;

namespace vellumark {

// The colour value (red + 256 * green + 65536 * blue) of system colour index;
// indexes without a colour give black.
uint32_t SystemColorValue(const QPalette& palette, int index);

} // namespace vellumark
