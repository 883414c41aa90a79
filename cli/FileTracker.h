#pragma once
// What became of each file of the engine's runs, told to the report in the
// order the files were stamped. The engine tells a run's steps through its
// host: a file begins, its output exists (the overwrite question), the
// caption names the file a failure concerns; and it counts the outputs
// written, which a run with workers writes behind the window's thread,
// strictly in the order they were handed over, nothing after a failure.

#include "base/Errors.h"
#include "cli/CommandOptions.h"
#include "cli/PhotoBatches.h"
#include "cli/RunReport.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::cli {

class FileTracker {
public:
    // outputFolderGiven: --output's folder as the user gave it, for reports.
    FileTracker(RunReport& report, const Filing& filing, std::string outputFolderGiven);

    // A run over the batch's names from first on begins.
    void BeginRun(const PhotoBatch& batch, size_t first, bool passOverOwnOutputs);

    // The run's events, in the order the engine makes them.
    void FileBegins(const std::string& name, int writtenSoFar);
    void Caption(const std::string& name) { caption_ = name; }
    // The engine named the output of the file in work.
    void OutputNamed(const std::string& path);
    void OutputExists(const std::string& detail);
    // After OutputExists: where the output goes instead by --if-exists, or
    // empty when it is not written.
    std::string PathInstead(const std::string& path);

    // The run returned; stopped when a stop left files of it unstamped.
    void RunEnded(int written, bool stopped);
    // The run failed: the failed file is told, and the files after it are
    // left to be stamped again. Returns the position in the batch to go on
    // from; nothing when the failure concerns no file of the run (the size
    // that is no whole number), so that it ends every run alike.
    std::optional<size_t> RunFailed(int written, const Exception& failure);
    // Every file from first on that was not begun, failed with this message.
    void FailRest(size_t first, const std::string& message);
    // Every file from first on, not stamped because the command was asked to stop.
    void StopRest(size_t first);

    // The outputs written since the last call, absolute, kept only once
    // asked for (a watch tells its own outputs by them).
    void KeepWrittenOutputs() { keepOutputs_ = true; }
    std::vector<std::string> TakeWrittenOutputs();

private:
    using Clock = std::chrono::steady_clock;
    enum class State { Stamping, HandedOver, Settled };
    struct Tracked {
        size_t index; // in the batch
        Clock::time_point start;
        State state = State::Stamping;
        std::string enginePath; // the output as the engine names it
        FileOutcome outcome;
    };

    std::string Absolute(const std::string& enginePath) const;
    void Settle(Tracked& file, FileStatus status, std::string message, bool asAsked = false);
    void CountWritten(int written);
    // Tells the report the settled files at the front, in order.
    void Emit();

    RunReport& report_;
    Filing filing_;
    std::string outputFolderGiven_;
    const PhotoBatch* batch_ = nullptr;
    size_t first_ = 0;
    bool passOverOwnOutputs_ = false;
    std::deque<Tracked> files_;
    int counted_ = 0; // of the run's outputs, those found written
    std::string caption_;
    std::string detail_; // of the open question
    bool keepOutputs_ = false;
    std::vector<std::string> writtenOutputs_;
};

} // namespace vellumark::cli
