#include "cli/StandardStreams.h"

#include "base/Errors.h"
#include "base/FileCloser.h"
#include "cli/BatchStamper.h"
#include "cli/StopSignals.h"
#include "engine/listing/PathText.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

namespace vellumark::cli {

namespace {

constexpr size_t kChunk = 1 << 16;

// A folder of the command's own, removed with what it holds.
class PrivateFolder {
public:
    PrivateFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/vellumark-cli.XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw EInOutError::FromErrno(errno);
        path_ = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Copies everything from one descriptor to another; false when a stop came
// first. Throws the system's message on a failure.
bool Copy(int from, int to, const StopSignals* signals)
{
    std::string buffer(kChunk, '\0');
    for (;;) {
        if (signals) {
            // Waiting for input that may never come must still let a stop through.
            pollfd waits[2] = {{from, POLLIN, 0}, {signals->WakeFd(), POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0 && errno != EINTR)
                throw EInOutError::FromErrno(errno);
            if (signals->Requested())
                return false;
        }
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EInOutError::FromErrno(errno);
        if (got == 0)
            return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                Exception failure = EInOutError::FromErrno(errno);
                failure.SetReason(SystemReason(errno));
                throw failure;
            }
            done += put;
        }
    }
}

} // namespace

void StampStandardStreams(const StampChoiceValues& choices, CommandHost& host, RunReport& report,
    const StopSignals& signals, std::optional<int> jobs)
{
    const std::string shown = "-";
    report.AddToTotal(1);
    try {
        PrivateFolder folder;
        const std::string input = JoinPath(folder.Path(), kStandardInputName);
        {
            const int fd = ::open(input.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
                throw EFCreateError(input);
            FileCloser closer(fd);
            if (!Copy(STDIN_FILENO, fd, &signals)) {
                report.Outcome(
                    UnwrittenOutcome(shown, FileStatus::Skipped, "not stamped: the command was asked to stop"));
                return;
            }
        }
        // Written beside its copy under the "_New" name, whatever the
        // command's filing: the output's place is standard output.
        CommandOptions options(choices, Filing {});
        BatchStamper stamper(options, host, report, &signals, jobs, {});
        stamper.KeepWrittenOutputs();
        const PhotoBatch batch {folder.Path(), {kStandardInputName}, {shown}, false, shown};
        stamper.Stamp({batch});
        const std::vector<std::string> written = stamper.TakeWrittenOutputs();
        if (written.empty())
            return;
        const int fd = ::open(written.front().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw EFOpenError(written.front());
        FileCloser closer(fd);
        Copy(fd, STDOUT_FILENO, nullptr);
    } catch (const Exception& failure) {
        const std::string reason = failure.Reason().empty() ? std::string() : ": " + failure.Reason();
        report.RunFailure(shown + ": " + failure.Message() + reason);
    }
}

} // namespace vellumark::cli
