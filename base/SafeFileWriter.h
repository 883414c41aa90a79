#pragma once
// Writing a whole file so that a failure never loses what was there: the bytes
// go to a temporary file in the target's folder, which replaces the target
// only once every byte is written. The temporary has no name while it is
// written where the file system allows (base/TemporaryFile), so a kill
// leaves nothing behind; elsewhere a kill leaves a hidden one, which
// RemoveStaleTemporaries removes later.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace vellumark {

// What a name is as an entry of its folder. A link is a link whatever it
// points to, dangling or not, except that a link to a folder is that folder.
enum class TargetKind {
    Missing, // no entry, or one that cannot be examined
    Folder,
    RegularFile,
    Link,
    Other, // a device node, a named pipe or a socket
};

TargetKind TargetKindOf(const std::string& path);

// What a write does with a name that is a symbolic link.
enum class LinkHandling {
    // The new file takes the link's place; what it points to is never opened,
    // created or replaced. For outputs, whose names come from a folder that
    // anyone may have filled.
    ReplaceLink,
    // The file at the end of the chain of links is replaced and the links
    // stay. For the program's own files, which a user may link on purpose.
    FollowLink,
};

// Throws EFCreateError "Cannot create file %s" (path as passed) when the target
// cannot be created or replaced: a folder (a link to one included), a device
// node, named pipe or socket, a regular file that is not writable, or a folder
// where no file can be created.
void CheckTargetWritable(const std::string& path, LinkHandling links = LinkHandling::ReplaceLink);

// Writes data as the whole content of path. A replaced regular file keeps its
// permission bits; a new file, or one that takes a link's place, gets the usual
// 0666 less the umask (read once, when first needed). When a regular file is
// replaced, its new content is flushed to the disk before the rename and the
// folder after it.
// With modificationTime, the file takes it as its modification time before
// it takes the name, so the name never shows it with another.
// Throws EFCreateError when the file cannot be created, EInOutError "Disk full"
// when the disk fills, EWriteError "Stream write error" for other write
// failures. On failure the temporary file is removed and any existing target
// is left byte for byte as it was. A new name appears with the whole file at
// once; a name that exists is replaced by a rename.
void WriteFileSafely(const std::string& path, const uint8_t* data, size_t size,
    LinkHandling links = LinkHandling::ReplaceLink, const timespec* modificationTime = nullptr);

} // namespace vellumark
