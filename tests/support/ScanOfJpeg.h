#pragma once
// The first scan of a JPEG stream as the entropy splicing reads it, its
// Huffman tables taken from the library's reading of the header; for tests
// and fuzzers that drive IndexScan and SpliceScan directly.

#include "engine/codec/JpegEntropySplicing.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vellumark::barejpeg {

struct ScanOfJpeg {
    std::array<HuffmanTableBits, 8> tables; // DC 0-3, AC 0-3
    SpliceRequest request; // its scan points into the stream; its rectangle empty
};

// False when the header does not read, or the scan names a Huffman table
// the stream lacks.
bool ReadScanOf(const uint8_t* data, size_t size, ScanOfJpeg& scan);

} // namespace vellumark::barejpeg
