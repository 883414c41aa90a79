#pragma once
// Turning a 24-bit picture into an indexed one of few colours: the palette by
// median cut over a histogram of 5 bits a colour, the pixels by
// Floyd-Steinberg dithering to their nearest palette colour.

#include "engine/picture/Bitmap.h"

namespace vellumark {

// picture becomes indexed with at most colors (2 to 256) palette entries; an
// indexed or empty picture stays as it is. Throws EOutOfMemory.
void QuantizeColors(Bitmap& picture, int colors);

} // namespace vellumark
