#pragma once
// Stamping a JPEG by its blocks: only the MCUs that the stamp's pixels touch
// are encoded anew, with the source's quantization tables; every other block
// of every component keeps the source's DCT coefficients exactly, so the
// photo loses nothing outside the stamp. The source's stored orientation is
// kept: the stamp is taken from the upright picture and turned into the
// stored frame. Each call touches nothing but its arguments.

#include "base/ByteBuffer.h"
#include "base/Errors.h"
#include "engine/codec/JpegEntropySplicing.h"
#include "engine/codec/JpegMetadata.h"
#include "engine/picture/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumark {

// A rectangle of pixels, right and bottom excluded.
struct PictureArea {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
    bool operator==(const PictureArea&) const = default;
};

// A source whose blocks cannot be kept; the message says why, in the words
// of WhyBlocksCannotBeKept.
class EBlocksNotKept : public Exception {
public:
    using Exception::Exception;
};

// Why the stream's blocks cannot be kept ("CMYK colours", "arithmetic
// coding", …), read from its header; empty when they can. A stream that does
// not parse gives the reason too, never an exception.
std::string WhyBlocksCannotBeKept(const uint8_t* data, size_t size);

// The MCUs a stamp over area (in the upright picture) changes, in MCU columns
// and rows of the stored frame; empty when area lies off the picture. An MCU
// of a one-component stream is one 8 x 8 block.
PictureArea ChangedMcus(const uint8_t* data, size_t size, const PictureArea& area, int orientation);

struct BlockStampSettings {
    bool grayscale = false; // the luminance alone: the colour components go
    bool progressive = false;
    // The EXIF, if any, keeps the orientation the stored frame needs
    // (OrientationKept).
    OutputMetadata metadata;
};

// The output for the source stream (data, size), whose picture as every
// viewer shows it, with the stamp drawn over area, is upright (24-bit or
// indexed): the MCUs ChangedMcus names are taken from it and encoded anew;
// the rest keep their coefficients. Restart intervals are kept. A sequential
// source written sequential with all its components keeps its Huffman
// tables and the untouched MCUs' entropy code as it is
// (JpegEntropySplicing.h); any other, or one whose tables lack a code the
// new blocks need, has every block written again from its coefficients with
// the standard tables. Throws
// EBlocksNotKept when the source cannot keep its blocks (see
// WhyBlocksCannotBeKept, or its data is damaged), EJPEG, EStreamError or
// EOutOfMemory.
ByteBuffer StampJpegBlocks(const uint8_t* data, size_t size, const PictureArea& area, const Bitmap& upright,
    int orientation, const BlockStampSettings& settings);

// A sequential colour source's scan read once, with what its header says of
// its blocks: where its MCU rows start, so that the MCUs under a stamp can be
// decoded alone and the untouched ones copied without reading the scan again.
struct BlockIndex {
    ScanIndex scan;
    int width = 0; // stored frame
    int height = 0;
    int orientation = 1;
    int mcuWidth = 8;
    int mcuHeight = 8;
    int mcuColumns = 0;
    int mcuRows = 0;
    // Of each component in the scan's order: the stored component it is,
    // its blocks in one MCU and its quantization step for the DC.
    int component[3] = {0, 1, 2};
    int blocksAcross[3] = {1, 1, 1};
    int blocksDown[3] = {1, 1, 1};
    int dcStep[3] = {1, 1, 1};
};

// The index of a source whose full decode is a plain 24-bit picture (one
// sequential Huffman-coded scan of three components) and whose blocks can be
// kept; nothing for any other, or one whose scan does not read cleanly.
// orientation is the source's EXIF orientation. A large scan is read on up
// to threads threads at once (IndexScan). Throws EOutOfMemory.
std::optional<BlockIndex> IndexJpegBlocks(const uint8_t* data, size_t size, int orientation, int threads = 1);

// The indexed picture upright at an eighth of its size (each side rounded
// up), from its blocks' DC coefficients alone, for a preview: no block is
// decoded. Throws EOutOfMemory.
void PreviewOfBlocks(const BlockIndex& index, Bitmap& preview);

// The upright pixels of the MCUs a stamp over area changes (ChangedMcus), as
// the full decode gives them, and where they lie in the upright picture.
struct BlocksPart {
    Bitmap picture; // 24-bit; empty when area lies off the picture
    int64_t left = 0;
    int64_t top = 0;
};

// Decodes only those MCUs, and the ones around them that the colour's
// smoothing reads, from the indexed source. False when they cannot be
// decoded so (a DC difference the tables cannot code, damaged data): the
// caller decodes the whole picture. Throws EJPEG or EOutOfMemory.
bool DecodeBlocksPart(
    const uint8_t* data, size_t size, const BlockIndex& index, const PictureArea& area, BlocksPart& part);

// As StampJpegBlocks for the upright picture, with the stamped part alone
// (DecodeBlocksPart, drawn on) in place of the picture, and the scan's index.
ByteBuffer StampJpegBlocks(const uint8_t* data, size_t size, const PictureArea& area, const BlocksPart& part,
    const BlockIndex& index, const BlockStampSettings& settings);

// The output's metadata with the source's orientation kept: the kept EXIF
// block says it, or a small EXIF block holding only the Orientation goes
// first when none is kept. Orientation 1 leaves the metadata as it is.
OutputMetadata OrientationKept(OutputMetadata metadata, int orientation);

} // namespace vellumark
