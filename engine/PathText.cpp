#include "engine/PathText.h"

#include <algorithm>

namespace vellumark {

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool NameLess(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // std::string_view compares as unsigned char.
    return a < b;
}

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
