#pragma once
// Text rules for the folder box's paths: how a typed text splits into a
// folder part and a last part, and how a folder and a name are joined.

#include <string>

namespace vellumark {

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
