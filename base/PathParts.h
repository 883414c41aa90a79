#pragma once
// The folder part and the bare name of a "/"-separated path.

#include <string>

namespace vellumark {

// Everything before the last "/" ("/" for a name in the root, "." for a bare name).
inline std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Everything after the last "/".
inline std::string BareNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace vellumark
