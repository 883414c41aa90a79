/*
 * Splits a typed folder text into its two parts and joins a folder and a name, working on the text
 * alone without looking at the disk.
 */
#include "engine/listing/PathText.h"

#include "base/PathParts.h"

namespace vellumark {

FolderText SplitFolderText(const std::string& text)
{
    // The size test comes first because front() and back() need a non-empty text.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        return {text.substr(1, text.size() - 2), ""};
    return {FolderOf(text), BareNameOf(text)};
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace vellumark
