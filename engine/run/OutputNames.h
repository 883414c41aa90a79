#pragma once
// Telling this program's outputs from the photos they were made of.

#include <string>

namespace vellumark {

// True for a name that the rename rule makes: its base, the name without its
// extension, ends in "_New", exactly as the rule writes it (photo_New.jpg,
// _New.jpg, noext_New), so stamping it again would give …_New_New.
bool IsOwnOutputName(const std::string& name);

// Where the output of a listed name goes: the name itself, or its "_New"
// name with rename; in folder when folder is not empty, a name listed from a
// subfolder ("Trip/a.jpg") below it in that subfolder.
std::string OutputPathOf(const std::string& name, bool rename, const std::string& folder);

} // namespace vellumark
