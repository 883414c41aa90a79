#pragma once
// Names are bytes that are usually, not always, UTF-8. A character is one
// valid UTF-8 sequence, or one byte where the bytes are not valid UTF-8, so
// every name takes apart the same way and nothing is lost.

#include <unicode/utf8.h>

#include <cstdint>
#include <string_view>

namespace vellumark {

// The character that starts at index, and moves index past it: its code
// point, or -1 for a byte that begins no valid sequence.
inline int32_t TakeCharacter(std::string_view text, size_t& index)
{
    int64_t next = static_cast<int64_t>(index);
    UChar32 c;
    U8_NEXT(text.data(), next, static_cast<int64_t>(text.size()), c);
    // ICU skips a whole broken sequence at once; take one byte of it.
    index = c < 0 ? index + 1 : static_cast<size_t>(next);
    return c < 0 ? -1 : c;
}

} // namespace vellumark
