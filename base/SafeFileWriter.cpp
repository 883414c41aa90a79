#include "base/SafeFileWriter.h"

#include "base/Errors.h"
#include "base/FileCloser.h"
#include "base/PathParts.h"
#include "base/TemporaryFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vellumark {

namespace {

// The file that a write to path really replaces: the end of a chain of
// symbolic links, or path itself.
std::string ResolveTarget(const std::string& path)
{
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t n = readlink(current.c_str(), buffer.data(), PATH_MAX);
        if (n < 0)
            return current;
        std::string link(buffer.data(), static_cast<size_t>(n));
        if (!link.empty() && link[0] == '/') {
            current = link;
        } else {
            current = current.substr(0, BareNameStart(current)) + link;
        }
    }
    return current;
}

// The reasons the system gives no words for.
constexpr const char* kMarkedReadOnly = "The file is marked read-only";
constexpr const char* kNotARegularFile = "A device, a pipe or a socket has this name";

mode_t ProcessUmask()
{
    // The kernel shows the umask without changing it. Setting it to learn it
    // would change it for every thread of the process in the meantime.
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

mode_t DefaultFileMode()
{
    // The program never changes its umask, so once is enough.
    static const mode_t mode = 0666 & ~ProcessUmask();
    return mode;
}

// Makes a rename in folder survive a power failure. The new name is in place
// whatever this achieves, and some file systems refuse to sync a folder, so a
// failure here is no failure of the write.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    FileCloser closer(fd);
    fsync(fd);
}

// The name a write replaces: path itself, or the end of its chain of links.
std::string TargetOf(const std::string& path, LinkHandling links)
{
    return links == LinkHandling::FollowLink ? ResolveTarget(path) : path;
}

TargetKind KindOfEntry(const std::string& path, const struct stat& entry)
{
    if (S_ISLNK(entry.st_mode)) {
        struct stat pointed {};
        return stat(path.c_str(), &pointed) == 0 && S_ISDIR(pointed.st_mode) ? TargetKind::Folder : TargetKind::Link;
    }
    if (S_ISDIR(entry.st_mode))
        return TargetKind::Folder;
    return S_ISREG(entry.st_mode) ? TargetKind::RegularFile : TargetKind::Other;
}

} // namespace

TargetKind TargetKindOf(const std::string& path)
{
    struct stat entry {};
    return lstat(path.c_str(), &entry) == 0 ? KindOfEntry(path, entry) : TargetKind::Missing;
}

void CheckTargetWritable(const std::string& path, LinkHandling links)
{
    const std::string target = TargetOf(path, links);
    struct stat entry {};
    if (lstat(target.c_str(), &entry) != 0) {
        // A target that cannot even be examined (a name too long, a file
        // taken for a folder) cannot be created either.
        if (errno != ENOENT)
            throw EFCreateError(path, SystemReason(errno));
    } else {
        switch (KindOfEntry(target, entry)) {
        case TargetKind::RegularFile:
            if (access(target.c_str(), W_OK) != 0)
                throw EFCreateError(path, SystemReason(errno));
            // root may write anything; a file without any write bit still
            // counts as read-only, as the user marked it so.
            if ((entry.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
                throw EFCreateError(path, kMarkedReadOnly);
            break;
        case TargetKind::Link:
            // Replacing a link asks nothing of what it points to. A link still
            // there after following is a loop or a chain too long to follow.
            if (links == LinkHandling::FollowLink)
                throw EFCreateError(path, SystemReason(ELOOP));
            break;
        // A folder, a device or a pipe stays what it is: a regular file in a
        // device's place would break whatever uses it.
        case TargetKind::Folder:
            throw EFCreateError(path, SystemReason(EISDIR));
        case TargetKind::Missing:
        case TargetKind::Other:
            throw EFCreateError(path, kNotARegularFile);
        }
    }
    const std::string folder = FolderOf(target);
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        throw EFCreateError(path, SystemReason(errno));
}

void WriteFileSafely(
    const std::string& path, const uint8_t* data, size_t size, LinkHandling links, const timespec* modificationTime)
{
    CheckTargetWritable(path, links);
    const std::string target = TargetOf(path, links);

    struct stat existing {};
    const bool nameTaken = lstat(target.c_str(), &existing) == 0;
    const bool replacing = nameTaken && S_ISREG(existing.st_mode);
    const std::string folder = FolderOf(target);

    // Unnamed until complete where the file system allows; a process that
    // cannot link such a file writes it again under a hidden name.
    for (const TemporaryFile::Kind kind : {TemporaryFile::Kind::Unnamed, TemporaryFile::Kind::Named}) {
        TemporaryFile temp(folder, BareNameOf(target), path, kind);
        const int fd = temp.Fd();
        auto fail = [](int errnum) {
            if (errnum == ENOSPC || errnum == EDQUOT)
                throw EInOutError::FromErrno(ENOSPC);
            EWriteError failure;
            failure.SetReason(SystemReason(errnum));
            throw failure;
        };

        size_t written = 0;
        while (written < size) {
            const ssize_t n = write(fd, data + written, size - written);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
            }
            if (n == 0)
                fail(ENOSPC);
            written += static_cast<size_t>(n);
        }
        if (replacing) {
            // Keeping the owner needs privileges; without them the file is ours.
            // Done before fchmod, since a change of owner clears set-id bits.
            if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {}
        }
        const mode_t mode = replacing ? (existing.st_mode & 07777) : DefaultFileMode();
        if (fchmod(fd, mode) != 0)
            fail(errno);
        if (modificationTime) {
            // The access time is the reading's own business.
            const timespec times[2] = {{0, UTIME_OMIT}, *modificationTime};
            if (futimens(fd, times) != 0)
                fail(errno);
        }
        // Replacing a file must not lose it to a power failure between the
        // rename and the data reaching the disk. A new file puts nothing at
        // stake, and flushing each output of a batch would dominate the run's
        // time.
        if (replacing && fsync(fd) != 0)
            fail(errno);
        if (temp.Commit(target, nameTaken) == TemporaryFile::Outcome::Done)
            break;
    }
    if (replacing)
        SyncFolder(folder);
}

} // namespace vellumark
