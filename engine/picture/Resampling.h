#pragma once
// Resampling a picture to another size with the Lanczos-3 filter, as two
// passes, across and then down. Downscaling widens the filter by the scale,
// so every source pixel counts and nothing aliases; the edges repeat their
// outermost pixels. Weights are fixed-point, so the result is the same on
// every machine.

#include "engine/picture/Bitmap.h"

namespace vellumark {

// Fills result (its memory reused when it alone holds enough) with source
// resampled to width x height (each at least 1). A 24-bit picture is filtered
// per colour; an indexed one has its indices filtered as levels and keeps
// its palette, which suits a picture whose palette is a ramp of grays such
// as a gray decode before dithering. Throws EOutOfMemory.
void ResampleLanczos3(const Bitmap& source, int width, int height, Bitmap& result);

} // namespace vellumark
