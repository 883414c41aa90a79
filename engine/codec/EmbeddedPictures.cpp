#include "engine/codec/EmbeddedPictures.h"

#include <cstring>

namespace vellumark {

namespace {

// The markers a stream begins with after its SOI: APPn, a comment, the
// tables, a frame header or a restart interval.
bool OpensStream(uint8_t code)
{
    return (code >= 0xE0 && code <= 0xEF) || code == 0xFE || code == 0xDB || code == 0xC4 || code == 0xDD ||
        (code >= 0xC0 && code <= 0xCF && code != 0xC8 && code != 0xCC);
}

} // namespace

size_t FindJpegStream(const uint8_t* data, size_t size, size_t from)
{
    if (!data)
        return std::string::npos;
    for (size_t at = from; at + 6 <= size; ++at) {
        if (data[at] != 0xFF || data[at + 1] != 0xD8 || data[at + 2] != 0xFF || !OpensStream(data[at + 3]))
            continue;
        const size_t length = static_cast<size_t>(data[at + 4]) << 8 | data[at + 5];
        const size_t next = at + 4 + length;
        // A stream cut short at the block's end is a picture all the same.
        if (length >= 2 && (next >= size || data[next] == 0xFF))
            return at;
    }
    return std::string::npos;
}

} // namespace vellumark
