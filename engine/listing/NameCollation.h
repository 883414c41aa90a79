#pragma once
// The file list's order: names collated in the user's locale without regard
// to case, for every script. Accents and other marks count ("e" before "é"
// before "f"), case does not; names equal that way are ordered by their
// bytes, so the order is always the same ("A.jpg" before "a.jpg"). A "."
// sorts before every other character, so a name comes before its longer
// variants ("a.jpg", "a_New.jpg", "ab.jpg"). Bytes that are not valid UTF-8
// collate as U+FFFD, after the letters of every script.

#include <string>
#include <string_view>
#include <vector>

namespace vellumark {

// Sorts names into the list's order, each name's collation key made once.
void SortNames(std::vector<std::string>& names);

// True when a comes before b in the list's order.
bool NameLess(std::string_view a, std::string_view b);

// The locale whose collation orders the names: the first set of LC_ALL,
// LC_COLLATE and LANG, without its codeset and modifier ("de_DE.UTF-8@euro"
// gives "de_DE"); "" (the root collation, shared by all languages) when none
// is set and for the C and POSIX locales. Read at every sort, so a test can
// choose the locale.
std::string CollationLocale();

} // namespace vellumark
