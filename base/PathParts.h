#pragma once
// The folder part and the bare name of a "/"-separated path: the one place
// that splits a path at its last "/".

#include <algorithm>
#include <string>
#include <vector>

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

// The path with its "." parts and doubled "/" dropped and each ".." taking
// the part before it away, read as written (links are not looked at); no
// closing "/" but for the root. A relative path stays relative, its leading
// ".." kept.
inline std::string CleanPath(const std::string& path)
{
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string clean = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
        clean += (i > 0 ? "/" : "") + parts[i];
    return clean.empty() ? "." : clean;
}

} // namespace vellumark
