#pragma once
// The EXIF Orientation tag of a JPEG's APP1 block, and where each stored pixel
// goes so that the picture stands the way every viewer shows it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumark {

// The Orientation value (1 to 8) of an APP1 payload that begins with
// "Exif\0\0"; 1 when the payload is not EXIF, holds no such tag, or is broken.
// Only IFD0 is read, in either byte order.
int ExifOrientation(const uint8_t* app1, size_t length);

// Sets the Orientation of IFD0 in an APP1 payload that begins with
// "Exif\0\0", where the tag is one SHORT held in its entry. False, the
// payload unchanged, when it has no such tag.
bool SetExifOrientation(std::vector<uint8_t>& app1, int orientation);

// Orientations 5 to 8 turn the picture a quarter, swapping width and height.
inline bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Byte offsets into an upright picture: the stored pixel (x, y) of a picture
// storedWidth x storedHeight lands at origin + x * stepX + y * stepY.
struct UprightPlacement {
    ptrdiff_t origin = 0;
    ptrdiff_t stepX = 0;
    ptrdiff_t stepY = 0;
};

// stride is the upright picture's row length in bytes, bytesPerPixel its
// pixel size. An orientation outside 1..8 counts as 1.
UprightPlacement PlaceUpright(int orientation, int storedWidth, int storedHeight, size_t stride, int bytesPerPixel);

} // namespace vellumark
