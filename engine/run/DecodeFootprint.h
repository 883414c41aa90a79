#pragma once
// What decoding a JPEG stream will hold in memory, learnt from its header
// before any pixel is decoded, so that decodes ahead keep within a budget.

#include "base/ByteBuffer.h"

#include <cstdint>
#include <optional>

namespace vellumark {

// Bytes at the decode's peak: the stream, a 24-bit picture of the frame's
// size and, for a progressive frame, the coefficients the library keeps for
// the whole picture. Nothing when the header cannot be read.
std::optional<uint64_t> DecodeFootprint(const ByteBuffer& stream);

} // namespace vellumark
