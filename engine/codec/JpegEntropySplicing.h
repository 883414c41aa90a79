#pragma once
// Splicing a sequential Huffman-coded scan: the entropy code of every MCU
// outside a rectangle is copied bit for bit, the rectangle's MCUs are coded
// anew from the blocks given, and the first block of each component after a
// changed MCU has its DC difference coded again, as its predecessor changed.
// No block outside the rectangle is decoded to coefficients or encoded
// again, which is what makes this faster than a transcode of every block.
// Works on plain bytes; touches nothing but its arguments.

#include "base/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumark {

// One Huffman table as a DHT segment gives it: the count of codes of each
// length 1 to 16, then the symbols in code order.
struct HuffmanTableBits {
    uint8_t counts[17] = {}; // [1..16]
    std::vector<uint8_t> symbols;
};

// One component of the scan, in the scan's order.
struct SplicedComponent {
    int blocksAcross = 1; // in one MCU
    int blocksDown = 1;
    const HuffmanTableBits* dc = nullptr;
    const HuffmanTableBits* ac = nullptr;
    // The rectangle's blocks in natural (row-major) coefficient order: row r
    // of the rectangle's blocks, counted from its top, starts at rows[r], and
    // holds the rectangle's width in blocks.
    std::vector<const int16_t*> rows;
};

struct SpliceRequest {
    const uint8_t* scan = nullptr; // the entropy-coded data, just after SOS
    size_t scanSize = 0; // up to the end of the file
    int mcuColumns = 0;
    int mcuRows = 0;
    int restartInterval = 0; // MCUs, 0 for none
    int left = 0, top = 0, right = 0, bottom = 0; // the rectangle, in MCUs
    std::vector<SplicedComponent> components;
};

// A place in the scan between two MCUs: the byte that holds the next bit
// (counted from the scan's start), the bits of it taken, the restart markers
// passed and the source's DC predictions (components in the scan's order).
struct ScanPlace {
    size_t byte = 0;
    int bit = 0;
    int restarts = 0;
    int dc[4] = {};
};

// Where each MCU row of a scan starts and where its last MCU ends, found by
// reading past every code once; what SpliceScan and CutScan need to go
// straight to a row.
struct ScanIndex {
    std::vector<ScanPlace> rows;
    ScanPlace end;
    // Each component's DC coefficients (quantized), in the scan's order of
    // components: the blocks of the MCU rows, mcuColumns x blocksAcross of
    // them in a row, which picture the scan at an eighth of its size.
    std::vector<std::vector<int16_t>> dc;
};

// Reads the whole scan of request (its rectangle and blocks unused) into
// index. False when the scan does not decode cleanly, as for SpliceScan.
// With more than one chunk, the scan is cut into that many pieces, each read
// on a thread of its own (the calling one among them); the index and the
// answer are those of one reading, for any stream.
bool IndexScan(const SpliceRequest& request, ScanIndex& index, int chunks = 1);

// Appends the entropy-coded data of the request's rectangle alone, as a scan
// of its own without restart markers, and the end of image to out: the scan
// of a picture of those MCUs. False, out's new bytes removed, when the scan
// does not decode cleanly or a DC difference needs a code the tables lack.
bool CutScan(const SpliceRequest& request, const ScanIndex& index, ByteBuffer& out);

// Appends the spliced entropy-coded data and the end of image to out.
// Returns false, out's new bytes removed, when the scan does not decode
// cleanly (a bad code, a restart marker out of place, data after the last
// MCU other than the end of image) or a new block needs a code the tables do
// not hold; the caller then takes another way.
// With an index of the scan, the MCUs before the rectangle and after the
// first untouched one past it are copied as they are, without being read.
bool SpliceScan(const SpliceRequest& request, ByteBuffer& out, const ScanIndex* index = nullptr);

} // namespace vellumark
