/*
 * Matches a command line word to its mode exactly, case included: "all" is known, "All" gives
 * nullopt.
 */
#include "engine/codec/ReencodeMode.h"

namespace vellumark {

std::optional<Reencode> ReencodeNamed(std::string_view word)
{
    if (word == "all")
        return Reencode::All;
    if (word == "original-quality")
        return Reencode::AllAtOriginalQuality;
    if (word == "stamped-blocks")
        return Reencode::StampedBlocks;
    return std::nullopt;
}

} // namespace vellumark
