#pragma once
// The part of a typeface name that selects the typeface: its first 31
// characters, as the desktop's font record holds no more.

#include <cstddef>
#include <string>

namespace vellumark {

constexpr size_t kMaxTypefaceNameChars = 31;

// The first kMaxTypefaceNameChars characters (code points) of a UTF-8 name,
// never splitting one.
std::string UsedTypefaceName(const std::string& name);

} // namespace vellumark
