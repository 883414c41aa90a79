#pragma once
// What a path names, asked of the file system once: the checks that every
// layer makes on files and folders. Each follows symbolic links, as opening
// the path would.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace vellumark {

enum class EntryKind { Missing, RegularFile, Folder, Other };

// Missing also when the path cannot be examined at all (errno says why).
EntryKind KindOfPath(const std::string& path);

// What an entry of kind Other is, for the user: "a named pipe", "a device",
// "a socket"; empty for a regular file or a folder.
std::string OtherKindName(mode_t mode);
// The same for the entry at path (links followed); empty when it is missing.
std::string OtherKindNameOf(const std::string& path);
inline bool IsRegularFile(const std::string& path) { return KindOfPath(path) == EntryKind::RegularFile; }
inline bool IsFolder(const std::string& path) { return KindOfPath(path) == EntryKind::Folder; }

// Both paths name one existing entry (the same device and inode), however
// they are spelt.
bool SameEntry(const std::string& a, const std::string& b);

// The entry carries no write bit at all: its owner marked it read-only, which
// counts even for root, who may write anything.
bool LacksWriteBits(const std::string& path);

// The length in bytes of an existing file, opened for reading only (a
// read-only photo can be measured) and without blocking, so that a FIFO
// cannot hang the caller. Throws EInOutError with the system's reason.
int64_t FileLength(const std::string& path);

} // namespace vellumark
