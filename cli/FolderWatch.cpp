#include "cli/FolderWatch.h"

#include "base/Errors.h"
#include "base/FileCloser.h"
#include "base/PathParts.h"
#include "cli/BatchStamper.h"
#include "cli/RunReport.h"
#include "cli/StopSignals.h"
#include "engine/listing/FolderListing.h"
#include "engine/listing/PathText.h"
#include "engine/listing/Wildcard.h"
#include "engine/run/FileIdentity.h"

#include <cerrno>
#include <filesystem>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace vellumark::cli {

namespace {

// A burst's arrivals come close together; once none has come for this long
// the ones at hand are stamped.
constexpr int kSettleMs = 50;
// At most this many in one run, so that the first outputs of a long burst
// do not wait for its end.
constexpr size_t kMaxRun = 2000;

constexpr uint32_t kArrivals = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// The listing's pointer, which nobody sees.
struct UnseenPointer final : PointerHost {
    PointerShape Pointer() override { return shape; }
    void SetPointer(PointerShape s) override { shape = s; }
    PointerShape shape = PointerShape::Normal;
};

class Watch {
public:
    Watch(std::string folder, std::string given, BatchStamper& stamper, RunReport& report, const StopSignals& signals,
        const char* mask)
        : folder_(std::move(folder)),
          given_(std::move(given)),
          stamper_(stamper),
          report_(report),
          signals_(signals),
          mask_(mask),
          arrivals_(mask)
    {
    }

    int Run()
    {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0 || ::inotify_add_watch(fd_, folder_.c_str(), kArrivals | kFolderGone | IN_ONLYDIR) < 0) {
            report_.RunFailure(given_ + ": " + EInOutError::FromErrno(errno).Message());
            return 1;
        }
        FileCloser closer(fd_);
        stamper_.KeepWrittenOutputs();
        // The photos there already are no arrivals; after a lost event they
        // are told from the ones that came meanwhile.
        for (const std::string& name : ListPhotos())
            Remember(known_, name);
        for (;;) {
            if (!Wait(-1) && !gone_) {
                if (signals_.Requested())
                    return 0;
                continue;
            }
            // The rest of a burst.
            while (pending_.size() < kMaxRun && Wait(kSettleMs)) {}
            if (gone_) {
                report_.RunFailure(given_ + ": the folder was removed or moved away");
                return 1;
            }
            if (signals_.Requested())
                return 0;
            StampArrivals();
        }
    }

private:
    // Waits up to timeout for events and takes them; false when none came
    // in time, or a stop was asked for.
    bool Wait(int timeoutMs)
    {
        pollfd waits[2] = {{fd_, POLLIN, 0}, {signals_.WakeFd(), POLLIN, 0}};
        const int ready = ::poll(waits, 2, timeoutMs);
        if (signals_.Requested() || ready <= 0)
            return false;
        Drain();
        return !gone_;
    }

    void Drain()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW)
                    overflowed_ = true;
                if (event->mask & kFolderGone)
                    gone_ = true;
                if ((event->mask & kArrivals) && event->len > 0)
                    Add(event->name);
            }
        }
    }

    void Add(const std::string& name)
    {
        if (pendingNames_.insert(name).second)
            pending_.push_back(name);
    }

    std::vector<std::string> ListPhotos()
    {
        UnseenPointer pointer;
        FolderListing listing(pointer, mask_);
        try {
            listing.ListNamesIn(folder_, {});
            listing.Reread();
        } catch (const Exception&) {
            return {};
        }
        std::vector<std::string> names;
        for (int i = 0; i < listing.Count(); ++i)
            names.push_back(listing.Name(i));
        return names;
    }

    std::string PathOf(const std::string& name) const { return JoinPath(folder_, name); }

    // An output folder named otherwise may be the watched one.
    bool IsWatchedFolder(const std::string& folder) const
    {
        struct stat watched {};
        struct stat other {};
        return ::stat(folder_.c_str(), &watched) == 0 && ::stat(folder.c_str(), &other) == 0 &&
            watched.st_dev == other.st_dev && watched.st_ino == other.st_ino;
    }

    using Identities = std::unordered_map<std::string, FileIdentity>;

    // The identity a name has now, kept under it; false when it has none.
    bool Remember(Identities& identities, const std::string& name)
    {
        const auto identity = RegularFileIdentity(PathOf(name));
        if (identity)
            identities[name] = *identity;
        return identity.has_value();
    }

    static bool Holds(const Identities& identities, const std::string& name, const std::optional<FileIdentity>& now)
    {
        const auto it = identities.find(name);
        return now && it != identities.end() && it->second == *now;
    }

    // Whether an arrival is a photo to stamp: one the window would list, and
    // neither an output of ours nor a photo stamped or found as it is now.
    bool IsNewPhoto(const std::string& name)
    {
        if (name.empty() || name.front() == '.' || arrivals_.CountMatches(name) == 0)
            return false;
        struct stat info {};
        if (::stat(PathOf(name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        const auto now = RegularFileIdentity(PathOf(name));
        if (Holds(own_, name, now)) {
            own_.erase(name);
            return false;
        }
        return !Holds(known_, name, now);
    }

    void StampArrivals()
    {
        if (overflowed_) {
            // Events were lost: every photo of the folder is looked at again.
            overflowed_ = false;
            for (const std::string& name : ListPhotos())
                Add(name);
        }
        PhotoBatch batch {folder_, {}, {}, false};
        for (const std::string& name : pending_) {
            if (!IsNewPhoto(name))
                continue;
            Remember(known_, name);
            batch.names.push_back(name);
            batch.inputs.push_back(given_.ends_with('/') ? given_ + name : given_ + "/" + name);
        }
        pending_.clear();
        pendingNames_.clear();
        if (batch.names.empty())
            return;
        report_.AddToTotal(stamper_.FilesToStamp({batch}));
        stamper_.Stamp({batch});
        for (const std::string& output : stamper_.TakeWrittenOutputs()) {
            if (IsWatchedFolder(FolderOf(output)))
                Remember(own_, BareNameOf(output));
        }
    }

    std::string folder_;
    std::string given_;
    BatchStamper& stamper_;
    RunReport& report_;
    const StopSignals& signals_;
    const char* mask_;
    WildcardMask arrivals_;
    int fd_ = -1;
    std::vector<std::string> pending_;
    std::unordered_set<std::string> pendingNames_;
    // The outputs we wrote into the folder, until their arrival is seen.
    Identities own_;
    // The photos stamped, and those there at the start, as they were.
    Identities known_;
    bool overflowed_ = false;
    bool gone_ = false;
};

} // namespace

int WatchFolder(const std::string& folderGiven, BatchStamper& stamper, RunReport& report, const StopSignals& signals,
    const char* mask)
{
    const std::string folder =
        folderGiven.starts_with('/') ? folderGiven : JoinPath(std::filesystem::current_path().string(), folderGiven);
    return Watch(folder, folderGiven, stamper, report, signals, mask).Run();
}

} // namespace vellumark::cli
