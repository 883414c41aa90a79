#pragma once
// What decoding a JPEG stream will hold in memory, learnt from its header
// before any pixel is decoded, so that decodes ahead keep within a budget.

#include <cstdint>
#include <optional>
#include <vector>

namespace vellumark {

// Bytes at the decode's peak: the stream, a 24-bit picture of the frame's
// size and, for a progressive frame, the coefficients the library keeps for
// the whole picture. Nothing when the header cannot be read.
std::optional<uint64_t> DecodeFootprint(const std::vector<uint8_t>& stream);

} // namespace vellumark
