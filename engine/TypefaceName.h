#pragma once
// The typeface name as the drawing surface takes it: the desktop's font
// record holds no more than 31 characters.

#include <cstddef>
#include <string>

namespace vellumark {

constexpr size_t kMaxFontNameChars = 31;

// The first kMaxFontNameChars characters of a UTF-8 name, never splitting one.
std::string CutTypefaceName(const std::string& name);

} // namespace vellumark
