#pragma once
// How much of a photo its stamped output encodes anew.

#include <optional>
#include <string_view>

namespace vellumark {

enum class Reencode {
    // Every block at the chosen quality, with the library's tables.
    All,
    // Every block, with the source's own quantization tables and chroma
    // sampling in place of the chosen quality.
    AllAtOriginalQuality,
    // Only the blocks under the stamp; every other block keeps the source's
    // coefficients exactly.
    StampedBlocks,
};

// The mode a command line names: "all", "original-quality" or
// "stamped-blocks"; none for any other word.
std::optional<Reencode> ReencodeNamed(std::string_view word);

} // namespace vellumark
