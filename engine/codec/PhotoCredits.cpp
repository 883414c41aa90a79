/*
 * Cleans, checks and cuts UTF-8 text for the metadata blocks. CreditText and IsValidUtf8 both step
 * through the text by the lengths SequenceAt returns, so what one replaces the other refuses, and
 * cleaned text passes the check.
 */
#include "engine/codec/PhotoCredits.h"

#include <cstdint>

namespace vellumark {

namespace {

// The length of the UTF-8 sequence at text[at], or 0 when none begins there
// (overlong forms, surrogates and values past U+10FFFF included).
size_t SequenceAt(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    // These bound the second byte only; later ones may be 80 to BF. The narrower ranges shut out
    // overlong forms after E0 and F0, surrogates after ED and values past U+10FFFF after F4: ED A0
    // 80 fails because A0 is above 9F.
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const uint8_t next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

std::string CreditText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceAt(text, at);
        if (length == 0) {
            // Only one byte is passed over, and the next is judged afresh: E2 82 41 becomes two
            // U+FFFD and then "A".
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        const uint8_t c = static_cast<uint8_t>(text[at]);
        // A CR LF pair becomes two blanks, and other control characters vanish.
        if (length == 1 && (c < 0x20 || c == 0x7F))
            out += c == '\t' || c == '\n' || c == '\r' ? " " : "";
        else
            out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

bool HoldsText(std::string_view bytes)
{
    return bytes.find_first_not_of(std::string_view(" \t\r\n\0", 5)) != std::string_view::npos;
}

bool IsAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<uint8_t>(c) >= 0x80)
            return false;
    }
    return true;
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceAt(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string_view Utf8Prefix(std::string_view text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // text[end] is the first byte left out, and it exists because the text is longer than the
    // limit. Cutting C3 A9 C3 A9 at 3 finds A9 there, steps back to the C3 at 2 and keeps one
    // whole character.
    size_t end = bytes;
    // Back over the continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace vellumark
