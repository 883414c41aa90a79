#pragma once
// The folder part and the bare name of a "/"-separated path: the one place
// that splits a path at its last "/".

#include <string>

namespace vellumark {

// Where the bare name starts: just after the last "/", or 0 for a bare name.
inline size_t BareNameStart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Everything after the last "/".
inline std::string BareNameOf(const std::string& path) { return path.substr(BareNameStart(path)); }

// Everything before the last "/" ("/" for a name in the root, "." for a bare name).
inline std::string FolderOf(const std::string& path)
{
    const size_t start = BareNameStart(path);
    if (start == 0)
        return ".";
    return start == 1 ? "/" : path.substr(0, start - 1);
}

} // namespace vellumark
