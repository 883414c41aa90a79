#pragma once
// Decoding a JPEG stream in memory with libjpeg-turbo at full size (or resized),
// inter-block smoothing, into an upright picture (the EXIF orientation is
// applied). Each call touches nothing but its arguments, so calls on
// different pictures may run on different threads.

#include "engine/codec/JpegMetadata.h"
#include "engine/picture/Bitmap.h"
#include "engine/picture/ResizeRule.h"

#include <cstddef>
#include <cstdint>

namespace vellumark {

// Reads the markers up to the first scan, as loading does: a stream that is
// not JPEG, holds no image, or has a frame the library refuses fails here.
// With metadata, the source's colour profile and information blocks are kept
// there. size must not be 0. Throws EJPEG or EOutOfMemory.
void ParseJpegHeader(const uint8_t* data, size_t size, JpegMetadata* metadata = nullptr);

// How the stream's picture data was: whole, or damaged or cut short, the
// missing parts filled in by the library (gray, or smeared from the rows
// before) while the decode went on without an error.
enum class DecodedData { Intact, Damaged };

// Decodes the stream into picture: 24-bit for a colour or CMYK source; 8-bit
// indexed, at most 236 colours, for a grayscale source or when eightBit is
// set. The picture's memory is reused when it alone holds enough. On failure
// the picture's pixels are undefined (its size may have changed, or it may be
// empty). Throws EJPEG (a picture above kMaxJpegPixels: number 40; more scans
// than MaxJpegScansFor allows: "Damaged JPEG file: more than %d scans") or
// EOutOfMemory.
//
// With a resize limit that makes the upright picture smaller (ResizedSize),
// the picture comes out at that size: decoded at the library's smallest
// reduced scale that still covers it, then filtered (Lanczos-3) to the exact
// size, and only then dithered to indices where it is to be indexed;
// resized, when given, tells whether it was.
DecodedData DecodeJpegBytes(const uint8_t* data, size_t size, bool eightBit, Bitmap& picture,
    const ResizeLimit& resize = {}, bool* resized = nullptr);

} // namespace vellumark
