#pragma once
// Writing a whole file so that a failure never loses what was there: the bytes
// go to a temporary file in the target's folder, which replaces the target
// only once every byte is written.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vellumark {

// Throws EFCreateError "Cannot create file %s" (path as passed) when the target
// cannot be created or replaced: an existing target that is a folder or is
// not writable, or a folder where no file can be created.
void CheckTargetWritable(const std::string& path);

// Writes data as the whole content of path. A symbolic link is followed, so its
// target is replaced, not the link; a replaced file keeps its permission bits;
// a new file gets the usual 0666 less the umask. A replaced file's new content
// is flushed to the disk before the rename.
// Throws EFCreateError when the file cannot be created, EInOutError "Disk full"
// when the disk fills, EWriteError "Stream write error" for other write
// failures. On failure the temporary file is removed and any existing target
// is left byte for byte as it was.
void WriteFileSafely(const std::string& path, const uint8_t* data, size_t size);

} // namespace vellumark
