#include "base/SafeFileWriter.h"

#include "base/Errors.h"
#include "base/PathParts.h"

#include <cerrno>
#include <climits>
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
            const auto slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
    }
    return current;
}

bool IsWritableFile(const std::string& path, const struct stat& st)
{
    if (access(path.c_str(), W_OK) != 0)
        return false;
    // root may write anything; a file without any write bit still counts as
    // read-only, as the user marked it so.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

mode_t DefaultFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

void CheckTargetWritable(const std::string& path)
{
    const std::string target = ResolveTarget(path);
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || !IsWritableFile(target, st))
            throw EFCreateError(path);
    } else if (errno != ENOENT) {
        // A target that cannot even be examined (a loop of links, a name too
        // long) cannot be replaced either.
        throw EFCreateError(path);
    }
    const std::string folder = FolderOf(target);
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        throw EFCreateError(path);
}

void WriteFileSafely(const std::string& path, const uint8_t* data, size_t size)
{
    CheckTargetWritable(path);
    const std::string target = ResolveTarget(path);

    struct stat existing {};
    const bool replacing = stat(target.c_str(), &existing) == 0;

    // Hidden, so that a listing made meanwhile never shows it; a short fixed
    // stem when the target's own name leaves no room within NAME_MAX.
    const std::string bareName = BareNameOf(target);
    const std::string stem = bareName.size() + 8 <= NAME_MAX ? bareName : std::string("vellumark");
    std::string tempPath = FolderOf(target) + "/." + stem + ".XXXXXX";
    std::vector<char> tempName(tempPath.begin(), tempPath.end());
    tempName.push_back('\0');
    const int fd = mkstemp(tempName.data());
    if (fd < 0)
        throw EFCreateError(path);
    tempPath.assign(tempName.data());

    auto fail = [&](int errnum) {
        close(fd);
        unlink(tempPath.c_str());
        if (errnum == ENOSPC || errnum == EDQUOT)
            throw EInOutError::FromErrno(ENOSPC);
        throw EWriteError();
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
        if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        }
    }
    const mode_t mode = replacing ? (existing.st_mode & 07777) : DefaultFileMode();
    if (fchmod(fd, mode) != 0)
        fail(errno);
    // Replacing a file must not lose it to a power failure between the rename
    // and the data reaching the disk. A new file puts nothing at stake, and
    // flushing each output of a batch would dominate the run's time.
    if (replacing && fsync(fd) != 0)
        fail(errno);
    if (close(fd) != 0) {
        const int errnum = errno;
        unlink(tempPath.c_str());
        if (errnum == ENOSPC || errnum == EDQUOT)
            throw EInOutError::FromErrno(ENOSPC);
        throw EWriteError();
    }
    if (rename(tempPath.c_str(), target.c_str()) != 0) {
        unlink(tempPath.c_str());
        throw EFCreateError(path);
    }
}

} // namespace vellumark
