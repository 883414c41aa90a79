#include "base/SafeFileWriter.h"

#include "base/Errors.h"
#include "base/TemporaryFile.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vellumark;
using namespace vellumark::test;

namespace {

// Called at each fsync of the writer with whether it syncs a folder.
std::function<void(bool folder)> onSync;

// How often umask was called, by anyone in this process.
int umaskCalls = 0;

// When set, opening an unnamed file fails as on a file system without
// O_TMPFILE.
bool refuseUnnamed = false;

} // namespace

// The test's own fsync and umask stand in for the C library's, so that the
// tests can see what the writer flushes and when, and whether it touches the
// umask.
extern "C" int fsync(int fd)
{
    struct stat st {};
    if (onSync && fstat(fd, &st) == 0)
        onSync(S_ISDIR(st.st_mode));
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" mode_t umask(mode_t mask)
{
    ++umaskCalls;
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (refuseUnnamed && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    WriteFileSafely(path, bytes.data(), bytes.size());
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

mode_t CurrentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

TEST(SafeFileWriter, CreatesNewFileWithUsualModeAndLeavesNoTemporary)
{
    TempDir dir;
    const auto data = Pattern(100000, 1);
    Write(dir.File("new.jpg"), data);
    EXPECT_EQ(ReadBytes(dir.File("new.jpg")), data);
    EXPECT_EQ(ModeOf(dir.File("new.jpg")), 0666 & ~CurrentUmask());
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {"new.jpg"});
}

TEST(SafeFileWriter, EmptyContentMakesEmptyFile)
{
    TempDir dir;
    Write(dir.File("empty.jpg"), {});
    EXPECT_TRUE(ReadBytes(dir.File("empty.jpg")).empty());
}

TEST(SafeFileWriter, ReplacesLongerFileAndKeepsPermissionBits)
{
    TempDir dir;
    for (mode_t mode : {mode_t {0600}, mode_t {0640}, mode_t {0604}, mode_t {0755}}) {
        const std::string path = dir.File("photo.jpg");
        WriteBytes(path, Pattern(5000, 9));
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        const auto data = Pattern(300, 3);
        Write(path, data);
        EXPECT_EQ(ReadBytes(path), data);
        EXPECT_EQ(ModeOf(path), mode);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {"photo.jpg"});
    }
}

// A replaced original must survive a power failure: its data reaches the disk
// before the rename, and the folder's new entry after it. Nothing is at stake
// for a new name, or for a link that gives way.
// The time is set on the temporary file, so the name shows it from the
// rename on; a replaced file keeps its mode as ever.
TEST(SafeFileWriter, GivenModificationTimeIsTheWrittenFilesOwn)
{
    TempDir dir;
    const timespec when {981173106, 5000}; // 2001, with microseconds
    const std::string replaced = dir.File("old.jpg");
    Write(replaced, Pattern(10, 1));
    ASSERT_EQ(chmod(replaced.c_str(), 0640), 0);
    for (const std::string& path : {dir.File("new.jpg"), replaced}) {
        SCOPED_TRACE(path);
        const auto data = Pattern(5000, 3);
        WriteFileSafely(path, data.data(), data.size(), LinkHandling::ReplaceLink, &when);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, when.tv_sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, when.tv_nsec);
        EXPECT_EQ(ReadBytes(path), data);
    }
    EXPECT_EQ(ModeOf(replaced), 0640u);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string> {"new.jpg", "old.jpg"}));
}

TEST(SafeFileWriter, ReplacedFileIsFlushedThenItsFolderAfterTheRename)
{
    TempDir dir;
    TempDir outsideDir;
    WriteBytes(outsideDir.File("real.jpg"), Pattern(20, 1));
    const auto data = Pattern(300, 3);
    const std::string target = dir.File("photo.jpg");
    std::vector<std::string> syncs;
    onSync = [&](bool folder) {
        // By the folder's turn the new content must be in place under the name.
        syncs.push_back(folder ? (ReadBytes(target) == data ? "folder after rename" : "folder too early") : "file");
    };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"regular file", [&] { WriteBytes(target, Pattern(5000, 9)); }, {"file", "folder after rename"}},
        {"new name", [] {}, {}},
        {"link", [&] { fs::create_symlink(outsideDir.File("real.jpg"), target); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target);
        c.prepare();
        syncs.clear();
        Write(target, data);
        EXPECT_EQ(syncs, c.expected);
        EXPECT_EQ(ReadBytes(target), data);
    }
    onSync = nullptr;
}

// Outputs may be written while other threads create files, so a write must
// not change the process's umask, even for a moment, to learn its value.
TEST(SafeFileWriter, WritesLeaveTheUmaskAlone)
{
    TempDir dir;
    const mode_t expected = 0666 & ~CurrentUmask();
    Write(dir.File("first.jpg"), {1}); // may learn the umask, once
    umaskCalls = 0;
    for (const char* name : {"a.jpg", "b.jpg", "first.jpg"})
        Write(dir.File(name), {2});
    EXPECT_EQ(umaskCalls, 0);
    for (const char* name : {"a.jpg", "b.jpg"})
        EXPECT_EQ(ModeOf(dir.File(name)), expected) << name;
}

TEST(SafeFileWriter, BareNameLandsInCurrentDirectory)
{
    TempDir dir;
    CurrentDirGuard guard;
    fs::current_path(dir.Path());
    const auto data = Pattern(10, 5);
    Write("bare.jpg", data);
    EXPECT_EQ(ReadBytes(dir.File("bare.jpg")), data);
}

TEST(SafeFileWriter, NameAtTheLengthLimitStillGetsATemporary)
{
    TempDir dir;
    const std::string name = std::string(NAME_MAX - 4, 'n') + ".jpg";
    const auto data = Pattern(10, 5);
    Write(dir.File(name), data);
    EXPECT_EQ(ReadBytes(dir.File(name)), data);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {name});
}

// Targets that cannot be replaced fail before anything is written, and stay as
// they were.
TEST(SafeFileWriter, UnwritableTargetsFailWithCannotCreate)
{
    TempDir dir;
    const std::string readOnly = dir.File("photo_New.jpg");
    const auto original = Pattern(2000, 4);
    WriteBytes(readOnly, original);
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    fs::create_directory(dir.File("folder.jpg"));
    // A link to a folder counts as that folder; a pipe or a device in the
    // folder itself is no file to replace.
    fs::create_symlink("folder.jpg", dir.File("linked.jpg"));
    ASSERT_EQ(mkfifo(dir.File("pipe.jpg").c_str(), 0666), 0);
    std::vector<std::string> paths = {readOnly, dir.File("folder.jpg"), dir.File("linked.jpg"), dir.File("pipe.jpg"),
        dir.File("missing/x.jpg"), dir.File("photo_New.jpg/x.jpg")};
    std::vector<std::string> names = {"folder.jpg", "linked.jpg", "photo_New.jpg", "pipe.jpg"};
    if (mknod(dir.File("null.jpg").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        paths.push_back(dir.File("null.jpg"));
        names.insert(names.begin() + 2, "null.jpg");
    }

    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_THROW_MESSAGE(CheckTargetWritable(path), EFCreateError, "Cannot create file " + path);
        EXPECT_THROW_MESSAGE(Write(path, Pattern(10, 1)), EFCreateError, "Cannot create file " + path);
    }
    EXPECT_EQ(ReadBytes(readOnly), original);
    EXPECT_TRUE(fs::is_directory(dir.File("folder.jpg")));
    EXPECT_TRUE(fs::is_empty(dir.File("folder.jpg")));
    EXPECT_TRUE(fs::is_symlink(dir.File("linked.jpg")));
    EXPECT_TRUE(fs::is_fifo(dir.File("pipe.jpg")));
    EXPECT_EQ(Names(dir.Path()), names);
}

// Each refusal says why, in the system's words where it has them.
TEST(SafeFileWriter, CannotCreateSaysWhy)
{
    TempDir dir;
    const std::string readOnly = dir.File("photo_New.jpg");
    WriteBytes(readOnly, Pattern(10, 4));
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    fs::create_directory(dir.File("folder.jpg"));
    fs::create_symlink("folder.jpg", dir.File("linked.jpg"));
    ASSERT_EQ(mkfifo(dir.File("pipe.jpg").c_str(), 0666), 0);
    // root may write to a file without write bits; the owner's mark still counts.
    const std::string readOnlyReason = geteuid() == 0 ? "The file is marked read-only" : "Permission denied";
    const std::pair<std::string, std::string> cases[] = {
        {readOnly, readOnlyReason},
        {dir.File("folder.jpg"), "Is a directory"},
        {dir.File("linked.jpg"), "Is a directory"},
        {dir.File("pipe.jpg"), "A device, a pipe or a socket has this name"},
        {dir.File("missing/x.jpg"), "No such file or directory"},
        {dir.File("photo_New.jpg/x.jpg"), "Not a directory"},
    };
    for (const auto& c : cases) {
        const std::string& path = c.first;
        const std::string& reason = c.second;
        SCOPED_TRACE(path);
        for (const auto& attempt : {std::function<void()>([&] { CheckTargetWritable(path); }),
                 std::function<void()>([&] { Write(path, Pattern(10, 1)); })}) {
            try {
                attempt();
                ADD_FAILURE() << "no failure";
            } catch (const EFCreateError& e) {
                EXPECT_EQ(e.Message(), "Cannot create file " + path);
                EXPECT_EQ(e.Reason(), reason);
            }
        }
    }

    const std::string mountPoint = dir.File("readonly");
    fs::create_directory(mountPoint);
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a read-only tmpfs here (needs root): " << strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { umount(path.c_str()); }
    } unmount {mountPoint};
    try {
        Write(mountPoint + "/new.jpg", Pattern(10, 1));
        ADD_FAILURE() << "no failure";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Reason(), "Read-only file system");
    }
}

TEST(SafeFileWriter, ExistingWritableAndNewTargetsPassTheCheck)
{
    TempDir dir;
    WriteBytes(dir.File("a.jpg"), {1});
    EXPECT_NO_THROW(CheckTargetWritable(dir.File("a.jpg")));
    EXPECT_NO_THROW(CheckTargetWritable(dir.File("b.jpg")));
}

// What a folder filled by someone else may hold at an output's name: links
// to files, pipes and devices outside it, dangling links, loops. The new file
// takes the link's place; nothing outside the folder changes.
TEST(SafeFileWriter, LinkGivesWayToTheNewFileAndWhatItPointsToStays)
{
    OutsideFolder outside;
    TempDir locked;
    const std::string readOnly = locked.File("locked.jpg");
    WriteBytes(readOnly, {7, 7});
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);

    struct Case {
        const char* name;
        std::string pointsTo;
    };
    std::vector<Case> cases = {{"file", outside.Photo()}, {"read-only file", readOnly}, {"dangling", outside.Missing()},
        {"pipe", outside.Pipe()}, {"loop", "x.jpg"}, {"chain", "link.jpg"}};
    if (outside.HasDevice())
        cases.push_back({"device", outside.Device()});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string target = dir.File("x.jpg");
        fs::create_symlink(outside.Photo(), dir.File("link.jpg"));
        fs::create_symlink(c.pointsTo, target);
        EXPECT_NO_THROW(CheckTargetWritable(target));
        const auto data = Pattern(70, 8);
        Write(target, data);

        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_TRUE(fs::is_regular_file(target));
        EXPECT_EQ(ReadBytes(target), data);
        EXPECT_EQ(ModeOf(target), 0666 & ~CurrentUmask());
        EXPECT_TRUE(fs::is_symlink(dir.File("link.jpg")));
        EXPECT_EQ(outside.Changes(), "");
        EXPECT_EQ(ReadBytes(readOnly), (std::vector<uint8_t> {7, 7}));
    }
}

// The settings file is the program's own, and a user may keep it elsewhere
// behind a link on purpose: there the link stays and its file is replaced.
TEST(SafeFileWriter, FollowingLinksReplacesTheFileAtTheEndOfTheChain)
{
    TempDir dir;
    fs::create_directory(dir.File("real"));
    const std::string real = dir.File("real/photo.jpg");
    WriteBytes(real, Pattern(50, 2));
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // A relative link, and a chain of two links.
    fs::create_symlink("real/photo.jpg", dir.File("link.jpg"));
    fs::create_symlink(dir.File("link.jpg"), dir.File("chain.jpg"));

    const auto first = Pattern(70, 8);
    WriteFileSafely(dir.File("link.jpg"), first.data(), first.size(), LinkHandling::FollowLink);
    EXPECT_TRUE(fs::is_symlink(dir.File("link.jpg")));
    EXPECT_EQ(ReadBytes(real), first);
    EXPECT_EQ(ModeOf(real), 0640);

    const auto second = Pattern(90, 6);
    WriteFileSafely(dir.File("chain.jpg"), second.data(), second.size(), LinkHandling::FollowLink);
    EXPECT_TRUE(fs::is_symlink(dir.File("chain.jpg")));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.jpg")));
    EXPECT_EQ(ReadBytes(real), second);
    EXPECT_EQ(Names(dir.File("real")), std::vector<std::string> {"photo.jpg"});
}

TEST(SafeFileWriter, FollowedLinkToReadOnlyFileOrInALoopFails)
{
    TempDir dir;
    const auto original = Pattern(40, 1);
    WriteBytes(dir.File("real.jpg"), original);
    ASSERT_EQ(chmod(dir.File("real.jpg").c_str(), 0444), 0);
    fs::create_symlink("real.jpg", dir.File("link.jpg"));
    fs::create_symlink("b.jpg", dir.File("a.jpg"));
    fs::create_symlink("a.jpg", dir.File("b.jpg"));
    for (const std::string name : {"link.jpg", "a.jpg"}) {
        const auto data = Pattern(10, 1);
        EXPECT_THROW_MESSAGE(WriteFileSafely(dir.File(name), data.data(), data.size(), LinkHandling::FollowLink),
            EFCreateError, "Cannot create file " + dir.File(name));
        EXPECT_TRUE(fs::is_symlink(dir.File(name)));
    }
    EXPECT_EQ(ReadBytes(dir.File("real.jpg")), original);
}

// A small tmpfs fills up for real: the write fails with "Disk full", the
// original is left byte for byte and no temporary file remains.
TEST(SafeFileWriter, FullDiskLeavesOriginalAndNoTemporary)
{
    TempDir dir;
    const std::string mountPoint = dir.File("small");
    fs::create_directory(mountPoint);
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { umount(path.c_str()); }
    } unmount {mountPoint};

    const std::string target = mountPoint + "/photo.jpg";
    const auto original = Pattern(64 * 1024, 3);
    WriteBytes(target, original);
    EXPECT_THROW_MESSAGE(Write(target, Pattern(512 * 1024, 5)), EInOutError, "Disk full");
    EXPECT_EQ(ReadBytes(target), original);
    EXPECT_EQ(Names(mountPoint), std::vector<std::string> {"photo.jpg"});

    // A new file that does not fit leaves nothing behind either.
    EXPECT_THROW_MESSAGE(Write(mountPoint + "/new.jpg", Pattern(512 * 1024, 5)), EInOutError, "Disk full");
    EXPECT_EQ(Names(mountPoint), std::vector<std::string> {"photo.jpg"});
}

// A file size limit makes write fail with EFBIG, which is no full disk.
TEST(SafeFileWriter, OtherWriteFailureIsStreamWriteError)
{
    TempDir dir;
    const std::string target = dir.File("photo.jpg");
    const auto original = Pattern(1000, 3);
    WriteBytes(target, original);

    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool thrown = false;
    std::string message;
    std::string reason;
    try {
        Write(target, Pattern(64 * 1024, 5));
    } catch (const EWriteError& e) {
        thrown = true;
        message = e.what();
        reason = e.Reason();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(thrown);
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(reason, SystemReason(EFBIG));
    EXPECT_EQ(ReadBytes(target), original);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {"photo.jpg"});
}

namespace {

// A write of data over path in a child process, stopped inside the write
// once every byte is in the temporary file and before the file takes the
// name (at its flush, which a replaced file gets): killed there, or held
// there until Release.
class StoppedWriter {
public:
    StoppedWriter(const std::string& path, const std::vector<uint8_t>& data, bool kill)
    {
        int ready[2];
        int go[2];
        if (pipe(ready) != 0 || pipe(go) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(go[1]);
            onSync = [&](bool folder) {
                if (folder)
                    return;
                if (kill)
                    raise(SIGKILL);
                char c = 0;
                (void)!write(ready[1], "x", 1);
                (void)!read(go[0], &c, 1);
            };
            try {
                WriteFileSafely(path, data.data(), data.size());
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        go_ = go[1];
        if (kill) {
            Wait();
        } else {
            char c = 0;
            (void)!read(ready[0], &c, 1);
        }
        close(ready[0]);
    }
    ~StoppedWriter()
    {
        if (go_ >= 0)
            close(go_);
        if (status_ < 0 && pid_ > 0)
            Wait();
    }
    // Lets a held writer finish; true when it ended as a whole write does.
    bool Release()
    {
        (void)!write(go_, "x", 1);
        Wait();
        return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    }
    bool Killed() const { return status_ >= 0 && WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL; }

private:
    void Wait()
    {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        status_ = status;
    }
    pid_t pid_ = -1;
    int go_ = -1;
    int status_ = -1;
};

// The regular files named as the writer names its temporaries.
std::vector<std::string> TemporaryNames(const fs::path& folder)
{
    std::vector<std::string> names = Names(folder);
    names.erase(std::remove_if(names.begin(), names.end(),
                    [&](const std::string& name) {
                        return !IsTemporaryName(name) || !fs::is_regular_file(fs::symlink_status(folder / name));
                    }),
        names.end());
    return names;
}

} // namespace

// A writer killed once every byte is written, before its file takes the name:
// where the folder takes unnamed files nothing is left of it; elsewhere its
// hidden temporary is left, and the next clean-up of the folder removes it.
// Either way the original is whole.
TEST(SafeFileWriter, KilledWriterLeavesNothingBehind)
{
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        TempDir dir;
        const std::string target = dir.File("photo.jpg");
        const auto original = Pattern(3000, 1);
        WriteBytes(target, original);
        refuseUnnamed = !unnamed;
        const StoppedWriter writer(target, Pattern(200000, 2), true);
        refuseUnnamed = false;
        ASSERT_TRUE(writer.Killed());
        EXPECT_EQ(ReadBytes(target), original);
        EXPECT_EQ(TemporaryNames(dir.Path()).size(), unnamed ? 0u : 1u);
        RemoveStaleTemporaries(dir.Path().string());
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {"photo.jpg"});
    }
}

// The clean-up removes the temporaries no live process holds and nothing
// else: a writer still at work keeps its own and completes; another
// program's hidden file, a link, a folder and a visible file of a like name
// stay.
TEST(SafeFileWriter, CleanUpRemovesOnlyStaleTemporaries)
{
    TempDir dir;
    OutsideFolder outside;
    const std::vector<uint8_t> original = Pattern(1000, 1);
    for (const char* name : {"a.jpg", "b.jpg"})
        WriteBytes(dir.File(name), original);
    const std::vector<std::string> others = {".a.jpg.Xy12Zq", ".c.jpg.vellumark-LINKED", ".d.jpg.vellumark-FOLDER",
        "e.jpg.vellumark-SHOWN1", ".f.jpg.vellumark-Ab_cd!"};
    fs::create_symlink(outside.Photo(), dir.File(others[1]));
    fs::create_directory(dir.File(others[2]));
    for (const std::string& name : {others[0], others[3], others[4]})
        WriteBytes(dir.File(name), {9});

    refuseUnnamed = true;
    const StoppedWriter stale(dir.File("a.jpg"), Pattern(5000, 2), true);
    StoppedWriter live(dir.File("b.jpg"), Pattern(5000, 3), false);
    refuseUnnamed = false;
    ASSERT_TRUE(stale.Killed());
    const std::vector<std::string> both = TemporaryNames(dir.Path());
    ASSERT_EQ(both.size(), 2u);

    RemoveStaleTemporaries(dir.Path().string());
    const std::vector<std::string> left = TemporaryNames(dir.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".b.jpg.vellumark-", 0), 0u) << left[0];
    for (const std::string& name : others)
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir.File(name)))) << name;
    EXPECT_EQ(outside.Changes(), "");

    EXPECT_TRUE(live.Release());
    EXPECT_EQ(ReadBytes(dir.File("a.jpg")), original);
    EXPECT_EQ(ReadBytes(dir.File("b.jpg")), Pattern(5000, 3));
    EXPECT_EQ(TemporaryNames(dir.Path()), std::vector<std::string> {});
}

// Without unnamed files a write goes through a hidden temporary of the
// program's own pattern, and the temporary is gone once the name is taken.
TEST(SafeFileWriter, WithoutUnnamedFilesAHiddenTemporaryServes)
{
    TempDir dir;
    refuseUnnamed = true;
    std::vector<std::string> seen;
    onSync = [&](bool folder) {
        if (!folder)
            seen = TemporaryNames(dir.Path());
    };
    WriteBytes(dir.File("photo.jpg"), Pattern(10, 1));
    Write(dir.File("photo.jpg"), Pattern(100, 2));
    Write(dir.File("new.jpg"), Pattern(100, 3));
    onSync = nullptr;
    refuseUnnamed = false;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind(".photo.jpg.vellumark-", 0), 0u) << seen[0];
    EXPECT_EQ(ReadBytes(dir.File("photo.jpg")), Pattern(100, 2));
    EXPECT_EQ(ReadBytes(dir.File("new.jpg")), Pattern(100, 3));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string> {"new.jpg", "photo.jpg"}));
}
