#pragma once
// Text rules for the folder box's paths and the listed names: how a typed
// text splits into a folder part and a last part, how names are ordered and
// compared without regard to case, and how a folder and a name are joined.

#include <string>
#include <string_view>

namespace vellumark {

inline char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal after folding ASCII letters; other bytes compared as they are.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The list's order: bytes compared as unsigned after folding ASCII letters to
// lower case; names equal that way are ordered by their bytes, so names that
// differ only in case always come out in the same order ("A.jpg" before "a.jpg").
bool NameLess(std::string_view a, std::string_view b);

// A typed folder text taken apart. A text in "[" and "]" is a folder name and
// nothing else. Otherwise the last part follows the last "/"; the folder part
// is what precedes it, "/" for "/name", and "." (the listed folder) when the
// text holds no "/".
struct FolderText {
    std::string folderPart;
    std::string lastPart;
};
FolderText SplitFolderText(const std::string& text);

// folder + "/" + name, without doubling the "/" of the root.
std::string JoinPath(const std::string& folder, const std::string& name);

} // namespace vellumark
