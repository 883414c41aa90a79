#include "base/TemporaryFile.h"

#include "base/Errors.h"
#include "base/FileCloser.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vellumark {

namespace {

// Marks the program's own temporaries among the hidden names of a folder that
// other programs share (rsync's, for one, are ".<name>.XXXXXX").
constexpr std::string_view kMarker = ".vellumark-";
constexpr size_t kRandomLength = 6;
constexpr std::string_view kRandomLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Tries at a free hidden name, as mkstemp makes them.
constexpr int kNameTries = 100;
// What LinkUnnamed returns when this process has no way to link the file.
constexpr int kCannotLink = -1;

std::string HiddenStem(const std::string& stem)
{
    return 1 + stem.size() + kMarker.size() + kRandomLength <= NAME_MAX ? stem : std::string("vellumark");
}

std::string RandomLetters()
{
    unsigned char bytes[kRandomLength] = {};
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the kernel's randomness any spread will do: a taken name is
        // only tried again.
        static unsigned counter = 0;
        unsigned long long seed =
            static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (static_cast<unsigned long long>(getpid()) << 32) ^ ++counter;
        for (unsigned char& byte : bytes) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string letters;
    for (unsigned char byte : bytes)
        letters += kRandomLetters[byte % kRandomLetters.size()];
    return letters;
}

// Gives the unnamed file open at fd the name path: 0, errno, or kCannotLink.
int LinkUnnamed(int fd, const std::string& path)
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int throughProc = errno;
    if (throughProc == EEXIST)
        return EEXIST;
    // Without /proc: the descriptor itself, which needs a privilege.
    if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    const int direct = errno;
    if (direct == EEXIST)
        return EEXIST;
    if (direct == ENOENT || direct == EPERM || direct == EINVAL)
        return throughProc == ENOENT || throughProc == EACCES || throughProc == EPERM ? kCannotLink : throughProc;
    return direct;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Removes the temporary file of that name from the folder when no process
// holds its lock; one the lock shows alive, or one that cannot be opened to
// be locked, stays.
void RemoveIfStale(int folderFd, const char* name)
{
    int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = openat(folderFd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    FileCloser closer(fd);
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        return;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return;
    // Still the file that was locked: the name may have changed hands.
    struct stat named {};
    if (fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, opened))
        unlinkat(folderFd, name, 0);
}

} // namespace

TemporaryFile::TemporaryFile(
    const std::string& folder, const std::string& stem, const std::string& shownPath, Kind kind)
    : folder_(folder), stem_(HiddenStem(stem)), shownPath_(shownPath)
{
    if (kind == Kind::Unnamed) {
        fd_ = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        // Nothing else can know of the file yet, so the lock is free.
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    for (int attempt = 0; fd_ < 0 && attempt < kNameTries; ++attempt) {
        std::string path = folder + "/." + stem_ + std::string(kMarker) + std::string(kRandomLength, 'X');
        std::vector<char> buffer(path.begin(), path.end());
        buffer.push_back('\0');
        const int fd = mkostemp(buffer.data(), O_CLOEXEC);
        if (fd < 0)
            throw EFCreateError(shownPath, SystemReason(errno));
        // A clean-up that took the new file for a stale one before the lock
        // was taken has removed its name: it is dropped for another.
        struct stat st {};
        if (flock(fd, LOCK_EX) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0) {
            if (st.st_nlink != 0)
                unlink(buffer.data());
            close(fd);
            continue;
        }
        fd_ = fd;
        name_.assign(buffer.data() + folder.size() + 1);
    }
    if (fd_ < 0)
        throw EFCreateError(shownPath);
    lockFd_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
}

TemporaryFile::~TemporaryFile()
{
    if (fd_ >= 0)
        close(fd_);
    // Removed while still locked, so that no clean-up meanwhile takes it for
    // a stale one of its own.
    if (!committed_ && !name_.empty())
        unlink((folder_ + "/" + name_).c_str());
    if (lockFd_ >= 0)
        close(lockFd_);
}

void TemporaryFile::Close()
{
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        const int errnum = errno;
        if (errnum == ENOSPC || errnum == EDQUOT)
            throw EInOutError::FromErrno(ENOSPC);
        EWriteError failure;
        failure.SetReason(SystemReason(errnum));
        throw failure;
    }
}

void TemporaryFile::LinkHidden()
{
    int result = EEXIST;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string name = "." + stem_ + std::string(kMarker) + RandomLetters();
        result = LinkUnnamed(fd_, folder_ + "/" + name);
        if (result == 0) {
            name_ = name;
            return;
        }
        if (result != EEXIST)
            break;
    }
    throw EFCreateError(shownPath_, result > 0 ? SystemReason(result) : std::string());
}

TemporaryFile::Outcome TemporaryFile::Commit(const std::string& target, bool nameTaken)
{
    if (Unnamed()) {
        // A free name is taken at once, whole: no moment shows a part of it.
        const int result = nameTaken ? EEXIST : LinkUnnamed(fd_, target);
        if (result == kCannotLink)
            return Outcome::CannotLink;
        if (result == 0) {
            struct stat written {};
            fstat(fd_, &written);
            try {
                Close();
            } catch (const Exception&) {
                struct stat named {};
                if (lstat(target.c_str(), &named) == 0 && SameFile(named, written))
                    unlink(target.c_str());
                throw;
            }
            committed_ = true;
            return Outcome::Done;
        }
        if (result != EEXIST)
            throw EFCreateError(shownPath_, SystemReason(result));
        // A name that exists is replaced by a rename, which needs a name to
        // rename from: a hidden one, for the moment until the rename.
        LinkHidden();
    }
    Close();
    if (rename((folder_ + "/" + name_).c_str(), target.c_str()) != 0)
        throw EFCreateError(shownPath_, SystemReason(errno));
    committed_ = true;
    return Outcome::Done;
}

bool IsTemporaryName(std::string_view name)
{
    const size_t tail = kMarker.size() + kRandomLength;
    if (name.size() < 2 + tail || name.front() != '.')
        return false;
    if (name.substr(name.size() - tail, kMarker.size()) != kMarker)
        return false;
    for (char c : name.substr(name.size() - kRandomLength)) {
        if (kRandomLetters.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

void RemoveStaleTemporaries(const std::string& folder)
{
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(folderFd));
    if (!dir) {
        close(folderFd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get())) {
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && IsTemporaryName(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    for (const std::string& name : names)
        RemoveIfStale(dirfd(dir.get()), name.c_str());
}

} // namespace vellumark
