#pragma once
// The cell of a line of text: how a requested pixel height becomes an em
// size and a cell (ascent above the baseline, descent below it), from the
// face's design metrics. Pure arithmetic, kept apart from FreeType so that
// the rounding can be checked on its own.

#include <cstdint>

namespace vellumark {

// The face's vertical design metrics in font units: the Windows ascent and
// descent of the OS/2 table (hhea's when there is none), both >= 0.
struct DesignMetrics {
    int unitsPerEm = 2048;
    int ascent = 0;
    int descent = 0;
};

struct CellMetrics {
    int em = 0; // pixels per em the glyphs are scaled to
    int ascent = 0;
    int descent = 0;
};

// The em used for a pixel height of 0: that of 8-point text at 96 pixels per inch.
inline constexpr int kDefaultEmPixels = 11;
// Ems beyond this are drawn at this size: FreeType keeps ems in 16 bits, and
// no picture needs a larger letter.
inline constexpr int kLargestEmPixels = 32767;

// pixelHeight > 0: the em is pixelHeight, ascent and descent are the design
// values scaled to it and rounded. pixelHeight < 0: the cell is -pixelHeight
// exactly; the em is the whole number that makes the design cell that tall.
// pixelHeight == 0: kDefaultEmPixels as an em.
CellMetrics CellMetricsFor(int32_t pixelHeight, const DesignMetrics& design);

} // namespace vellumark
