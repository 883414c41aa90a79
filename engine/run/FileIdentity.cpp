/*
 * Takes one lstat, which does not follow links, so a symbolic link fails the regular-file test;
 * the rest is packed into a value callers compare.
 */
#include "engine/run/FileIdentity.h"

#include <sys/stat.h>

namespace vellumark {

std::optional<FileIdentity> RegularFileIdentity(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
        static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_ctim.tv_sec),
        static_cast<int64_t>(st.st_ctim.tv_nsec)};
}

} // namespace vellumark
