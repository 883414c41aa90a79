#pragma once
// Stamping a JPEG by its blocks: only the MCUs that the stamp's pixels touch
// are encoded anew, with the source's quantization tables; every other block
// of every component keeps the source's DCT coefficients exactly, so the
// photo loses nothing outside the stamp. The source's stored orientation is
// kept: the stamp is taken from the upright picture and turned into the
// stored frame. Each call touches nothing but its arguments.

#include "base/Errors.h"
#include "engine/codec/JpegMetadata.h"
#include "engine/picture/Bitmap.h"

#include <cstddef>
#include <cstdint>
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
std::vector<uint8_t> StampJpegBlocks(const uint8_t* data, size_t size, const PictureArea& area, const Bitmap& upright,
    int orientation, const BlockStampSettings& settings);

// The output's metadata with the source's orientation kept: the kept EXIF
// block says it, or a small EXIF block holding only the Orientation goes
// first when none is kept. Orientation 1 leaves the metadata as it is.
OutputMetadata OrientationKept(OutputMetadata metadata, int orientation);

} // namespace vellumark
