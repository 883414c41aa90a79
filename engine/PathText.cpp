#include "engine/PathText.h"

namespace vellumark {

FolderText SplitFolderText(const std::string& text)
{
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        return {text.substr(1, text.size() - 2), ""};
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos)
        return {".", text};
    if (slash == 0)
        return {"/", text.substr(1)};
    return {text.substr(0, slash), text.substr(slash + 1)};
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace vellumark
