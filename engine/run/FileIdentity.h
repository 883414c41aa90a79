#pragma once
// Which file a name holds at a moment: two looks that agree on device, inode,
// size and change time saw the same unchanged file.

#include <cstdint>
#include <optional>
#include <string>

namespace vellumark {

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t changeSeconds = 0;
    int64_t changeNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at path itself; nothing for a link (whose
// target another name may replace), a folder, a device or a missing name.
std::optional<FileIdentity> RegularFileIdentity(const std::string& path);

} // namespace vellumark
