#pragma once
// The marker segments of a JPEG stream before its first scan, found by a walk
// that every offset of which is checked against the stream's size.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumark {

struct JpegSegment {
    uint8_t code = 0;
    // Where the payload (after the two length bytes) lies in the stream.
    size_t payloadAt = 0;
    size_t payloadLength = 0;
};

// In stream order up to the first SOS or EOI; a broken stream gives the
// segments before the break.
std::vector<JpegSegment> SegmentsBeforeScan(const uint8_t* jpeg, size_t size);

} // namespace vellumark
