#pragma once
// How each kind of stored choice is written in the settings file and read
// back: flags, whole numbers (colours are whole numbers too) and numbers.
// Texts are stored as they are.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellumark {

// "True" or "False".
std::string EncodeFlag(bool value);
// "True" or "False" in any case; anything else is no flag.
std::optional<bool> DecodeFlag(std::string_view text);

// A signed decimal.
std::string EncodeWholeNumber(int32_t value);
// The whole-number rule ("$" or "0x" for hexadecimal); anything else reads 0.
int32_t DecodeWholeNumber(std::string_view text);

// General format with up to 18 significant digits and "." as the decimal
// separator whatever the locale: 5 gives "5".
std::string EncodeNumber(double value);
// A decimal with optional sign, fraction after "." and exponent, blanks
// allowed around it, rounded to the nearest whole number with halves to the
// even neighbour. No number, or one out of range, gives nothing.
std::optional<double> DecodeNumber(std::string_view text);

// A file-system path (the folder box's text) as stored: as it is, unless the
// file could not give it back (a line break inside, characters of code 32 or
// below at either end) or it begins with "file:"; such a path is stored as a
// "file:" URL with those characters and "%" percent-encoded:
// "/photos/a<LF>b" gives "file:///photos/a%0Ab", a relative "x " gives
// "file:x%20".
std::string EncodePathText(std::string_view path);
// A stored text that begins with "file:" decoded back; any other as it is.
std::string DecodePathText(std::string_view text);

} // namespace vellumark
