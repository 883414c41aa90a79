#include "engine/codec/JpegSegments.h"

namespace vellumark {

namespace {

constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;

// Markers that stand alone, without a length: TEM and the restart markers.
bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

} // namespace

std::vector<JpegSegment> SegmentsBeforeScan(const uint8_t* jpeg, size_t size)
{
    std::vector<JpegSegment> segments;
    if (!jpeg || size < 4 || jpeg[0] != 0xFF || jpeg[1] != kStartOfImage)
        return segments;
    size_t at = 2;
    // Each step moves on by at least one byte, so the walk ends within the stream.
    while (at < size) {
        if (jpeg[at] != 0xFF)
            break;
        // Fill bytes: any number of 0xFF before the marker code.
        while (at < size && jpeg[at] == 0xFF)
            ++at;
        if (at >= size)
            break;
        const uint8_t marker = jpeg[at++];
        if (marker == kStartOfScan || marker == kEndOfImage)
            break;
        if (StandsAlone(marker))
            continue;
        if (size - at < 2)
            break;
        const size_t length = static_cast<size_t>(jpeg[at]) << 8 | jpeg[at + 1];
        if (length < 2 || length > size - at)
            break;
        segments.push_back({marker, at + 2, length - 2});
        at += length;
    }
    return segments;
}

} // namespace vellumark
