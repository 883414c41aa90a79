#pragma once
// Stamps the groups of photos through one engine, a run for each group as
// "Start" runs: its folder listed with the group's names, and the run
// stamping them with the window's steps, on every usable core unless --jobs
// says otherwise. Where the window's run ends at its first failure, the
// command tells that file's failure and goes on with the next file in a
// run of its own; a stop asked for ends it after the files in work.

#include "cli/CommandHost.h"
#include "cli/CommandOptions.h"
#include "cli/FileTracker.h"
#include "cli/PhotoBatches.h"
#include "engine/run/StampEngine.h"

#include <optional>
#include <string>
#include <vector>

namespace vellumark::cli {

class BatchStamper {
public:
    BatchStamper(CommandOptions& options, CommandHost& host, RunReport& report, const StopSignals* signals,
        std::optional<int> jobs, std::string outputFolderGiven);

    // The files the batches will stamp, as the progress line counts them.
    int FilesToStamp(const std::vector<PhotoBatch>& batches) const;
    void Stamp(const std::vector<PhotoBatch>& batches);
    // The outputs written since the last call, absolute, once asked to keep them.
    void KeepWrittenOutputs() { tracker_.KeepWrittenOutputs(); }
    std::vector<std::string> TakeWrittenOutputs() { return tracker_.TakeWrittenOutputs(); }

private:
    bool StopRequested() const;
    bool PassesOverOwnOutputs(const PhotoBatch& batch) const;
    // False when the failure ends every run alike.
    bool StampBatch(const PhotoBatch& batch);
    // Under an output folder, the subfolders of the batch's names from first on.
    void MakeOutputSubfolders(const PhotoBatch& batch, size_t first);
    // Once for the command: resized photos could not keep their blocks.
    void NoteResizedWhole();

    CommandOptions& options_;
    RunReport& report_;
    const StopSignals* signals_;
    FileTracker tracker_;
    StampEngine engine_;
    // The message of a failure that concerns no file, which fails the rest.
    std::string lastRunFailure_;
    bool resizedWholeNoted_ = false;
};

} // namespace vellumark::cli
