#pragma once
// The typeface list's rule without the window: the window's list holds the
// installed families as the desktop's font database names them, and a name
// chosen in it, or restored into it, selects the listed family of that name
// without regard to case, or nothing when none is installed ("Arial" on a
// system that has only its metric twin). A run draws with the family listed,
// or keeps its typeface when nothing is selected. Asked through fontconfig,
// whose configuration is loaded first if it is not yet.

#include <string>
#include <vector>

namespace vellumark {

// The family names the window's list shows, each once, in byte order: for
// every installed font its first family name, and each further name of a
// subfamily of its own (a style that differs in the same language, as
// "DejaVu Sans Condensed"); other further names are aliases and not listed.
// The generic "Serif", "Sans Serif" and "Monospace" are listed too.
std::vector<std::string> InstalledFamilies();

// The listed family the name selects: the exact name when listed, else the
// first listed without regard to case; empty when none.
std::string ListedFamily(const std::string& name, const std::vector<std::string>& families);

} // namespace vellumark
