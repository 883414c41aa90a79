#pragma once
// Encoding a picture into a JPEG stream in memory with libjpeg-turbo: the
// library's defaults, the quality with baseline tables, optionally grayscale
// and the standard progression. Each call reads its picture and touches
// nothing else, so calls may run on different threads.

#include "base/ByteBuffer.h"
#include "engine/codec/JpegMetadata.h"
#include "engine/codec/SourceQuantization.h"
#include "engine/picture/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vellumark {

struct JpegEncodeSettings {
    int quality = 90;
    bool grayscale = false;
    bool progressive = false;
    // Written right after the JFIF header: what the output takes over of
    // the source's colour profile and information.
    OutputMetadata metadata;
    // In place of the quality: the source's tables and sampling (the
    // luminance table alone for grayscale output; a gray source's table for
    // every component of colour output).
    std::optional<SourceQuantization> sourceTables;
};

// The stream for picture (24-bit, or indexed by its palette's colours; the
// picture is not changed). expectedSize is about how large the stream is
// likely to be (the source file's size, say), 0 when unknown: the output is
// gathered in memory of that size first, so that it rarely has to grow.
// Throws EJPEG, EStreamError (the output's memory) or EOutOfMemory.
ByteBuffer EncodeJpegBytes(const Bitmap& picture, const JpegEncodeSettings& settings, size_t expectedSize);

} // namespace vellumark
