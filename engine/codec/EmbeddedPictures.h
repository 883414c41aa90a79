#pragma once
// Finding a JPEG picture inside other data: what no block an output takes
// over from its source may carry, as it would show the photo unstamped.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vellumark {

// The offset of the first JPEG stream that starts in data[from, size): a
// start-of-image marker and a marker segment whose length fits, followed by
// another marker, as every encoder writes one. npos when there is none.
size_t FindJpegStream(const uint8_t* data, size_t size, size_t from = 0);

} // namespace vellumark
