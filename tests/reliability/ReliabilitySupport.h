#pragma once
// Helpers for the fault tests: work done in a child process (so a limit, a
// kill or a failing allocation cannot harm the test runner), its peak memory,
// a small disk that really fills up, and the names a folder holds.

#include "base/Errors.h"
#include "engine/run/StampEngine.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vellumark::test {

struct ChildResult {
    bool exited = false; // ended by _exit, not by a signal
    int status = -1; // exit code, or the signal's number
    std::string report; // what the child wrote back
    long peakRssKb = 0; // the child's own peak resident memory
};

// Runs work in a forked child and returns what it reported. The child ends
// with _exit, so no test-runner state is torn down twice.
inline ChildResult RunInChild(const std::function<std::string()>& work)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string report;
        try {
            report = work();
        } catch (const std::exception& e) {
            report = std::string("unexpected exception: ") + e.what();
        }
        size_t done = 0;
        while (done < report.size()) {
            const ssize_t n = write(pipeFds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    ChildResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.report.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    result.peakRssKb = usage.ru_maxrss;
    return result;
}

// Bounds a fault loop by count and by time: the first `minimum` trials run
// whatever the clock says, then more, up to `maximum`, while the budget lasts.
// A slow or loaded machine thus shortens the loop instead of running into the
// test's timeout, and every run still checks at least `minimum` trials.
class TrialBudget {
public:
    TrialBudget(int minimum, int maximum, std::chrono::steady_clock::duration budget)
        : minimum_(minimum), maximum_(maximum), deadline_(std::chrono::steady_clock::now() + budget)
    {
    }
    // True, and counted, when another trial is to run.
    bool Next()
    {
        if (ran_ >= maximum_ || (ran_ >= minimum_ && std::chrono::steady_clock::now() >= deadline_))
            return false;
        ++ran_;
        return true;
    }
    int Ran() const { return ran_; }
    // True when the budget ended the loop before its count.
    bool StoppedByTime() const { return ran_ < maximum_; }

private:
    int minimum_;
    int maximum_;
    std::chrono::steady_clock::time_point deadline_;
    int ran_ = 0;
};

// The message of the engine's failure, or "" when work succeeded.
inline std::string MessageOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

// A folder on a small tmpfs, which fills up for real. Mounting needs root; a
// test that gets no tmpfs limits the file size of the child doing the work
// instead (LimitChild), where a write beyond the limit fails like a full disk
// does, only with another message.
class SmallDisk {
public:
    SmallDisk(const std::string& folder, size_t bytes) : folder_(folder), bytes_(bytes)
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // The message a write that does not fit ends with.
    std::string FullMessage() const { return mounted_ ? "Disk full" : "Stream write error"; }
    // In the child, before the work: without a tmpfs, no file may grow past
    // what the disk would hold.
    void LimitChild(size_t used) const
    {
        if (mounted_)
            return;
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes_ > used ? bytes_ - used : 1;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Fills the disk so that about room bytes stay free (tmpfs only).
    void LeaveRoom(size_t room) const
    {
        if (!mounted_)
            return;
        const auto available = std::filesystem::space(folder_).available;
        if (available > room)
            WriteBytes(folder_ + "/.filler", std::vector<uint8_t>(available - room, 0));
    }

private:
    std::string folder_;
    size_t bytes_;
    bool mounted_ = false;
};

// The names in folder, sorted; hidden ones (".name") only when asked for.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder, bool hidden = false)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (hidden || name[0] != '.')
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<std::string> HiddenNamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& name : NamesIn(folder, true)) {
        if (name[0] == '.')
            names.push_back(name);
    }
    return names;
}

// The names the engine's listing holds, in its order.
inline std::vector<std::string> ListedNames(const FolderListing& listing)
{
    std::vector<std::string> names;
    for (int i = 0; i < listing.Count(); ++i)
        names.push_back(listing.Name(i));
    return names;
}

// A photograph-like picture whose JPEG does not shrink to nothing.
inline JpegFixture NoisyPhoto(int width, int height, int quality = 90)
{
    JpegFixture f;
    f.width = width;
    f.height = height;
    f.quality = quality;
    f.pixel = [](int x, int y, uint8_t* out) {
        const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
        out[0] = static_cast<uint8_t>(h);
        out[1] = static_cast<uint8_t>((h >> 8) / 2 + x);
        out[2] = static_cast<uint8_t>((h >> 16) / 4 + y);
    };
    return f;
}

} // namespace vellumark::test

namespace vellumark::test {

// An engine over fake options and host, listing folder with the window's
// mask; the folder becomes the current directory, as a listing makes it.
struct EngineAt {
    explicit EngineAt(const std::string& folder)
    {
        std::filesystem::current_path(folder);
        engine = std::make_unique<StampEngine>(options, host);
        engine->Listing().SetMask("*.jpg");
        engine->Listing().Reread();
    }
    StampEngine& operator*() { return *engine; }
    StampEngine* operator->() { return engine.get(); }

    FakeOptions options;
    FakeHost host;
    std::unique_ptr<StampEngine> engine;
};

} // namespace vellumark::test
