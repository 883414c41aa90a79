#pragma once
// The whole-number rule shared by the quality box, the offset spin edits and
// the font size: leading blanks; then a signed decimal within 32 bits, or
// "$", "x", "X", "0x", "0X" and up to FFFFFFFF hexadecimal taken as a signed
// 32-bit pattern; nothing may follow.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vellumark {

std::optional<int32_t> ParseWholeNumber(std::string_view text);

// The value of a hexadecimal digit of either case, or -1 for any other character.
int HexDigit(char c);

// Throws EConvertError "'%s' is not a valid integer value" with the whole text.
int32_t StrToInt(std::string_view text);

// The value, or fallback when the text is not a whole number.
int32_t StrToIntDef(std::string_view text, int32_t fallback);

} // namespace vellumark
