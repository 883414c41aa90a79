#pragma once
// The EXIF block that an output takes over from its source. The output's
// pixels are already upright and stamped, so what would contradict them goes:
// the Orientation becomes 1 and the thumbnail, which shows the unstamped
// picture, is removed. With dropLocation the GPS data goes too.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumark {

// app1 is an APP1 payload that begins with "Exif\0\0". The result keeps every
// other byte where it was, since maker notes hold offsets of their own that
// moving them would break: IFD0 loses its link to IFD1 (and, with
// dropLocation, its GPS entry), the bytes only IFD1 or the GPS IFD used are
// cleared, and the block ends after the last byte still in use. Empty when
// the block is not EXIF or its IFD0 cannot be read whole.
std::vector<uint8_t> ExifForOutput(const uint8_t* app1, size_t length, bool dropLocation);

} // namespace vellumark
