/*
 * Works through the batches in order with one engine and has the tracker account for every file.
 * Stamp gives each batch to StampBatch, which lists the names from a starting index, runs the
 * engine and, after a file's failure, runs again from the index the tracker returns. StampBatch
 * answers true when later batches may still be tried and false when they would fail alike; before
 * a false it leaves the reason in lastRunFailure_, which Stamp then gives to the remaining
 * batches.
 */
#include "cli/BatchStamper.h"

#include "base/PathParts.h"
#include "cli/StopSignals.h"
#include "engine/listing/PathText.h"
#include "engine/run/OutputNames.h"
#include "engine/run/RunWorkers.h"

#include <algorithm>
#include <exception>
#include <filesystem>

namespace vellumark::cli {

namespace {

// The window lists the folder again after a run, for its list of files; the
// command reads nothing of that listing, so it stays held through the run.
class HeldListing {
public:
    // The destructor releases the listing whatever its state was before, so two of these must not
    // overlap on one listing.
    explicit HeldListing(FolderListing& listing) : listing_(listing) { listing_.SetHeld(true); }
    ~HeldListing() { listing_.SetHeld(false); }
    HeldListing(const HeldListing&) = delete;
    HeldListing& operator=(const HeldListing&) = delete;

private:
    FolderListing& listing_;
};

} // namespace

BatchStamper::BatchStamper(CommandOptions& options, CommandHost& host, RunReport& report, const StopSignals* signals,
    std::optional<int> jobs, std::string outputFolderGiven)
    : options_(options),
      report_(report),
      signals_(signals),
      tracker_(report, options.Filings(), std::move(outputFolderGiven)),
      engine_(options, host)
{
    // The host is needed to construct the engine, so it can be joined to engine and tracker only
    // here, once both members exist.
    host.Attach(engine_, tracker_);
    RunWorkers workers = RunWorkersForThisMachine();
    if (jobs)
        workers.count = *jobs;
    // A job count replaces only the number of workers; the rest, such as the memory budget, stays
    // as found for this machine.
    engine_.SetRunWorkers(workers);
}

void BatchStamper::NoteResizedWhole()
{
    if (resizedWholeNoted_ || engine_.RunResizedWhole() == 0)
        return;
    resizedWholeNoted_ = true;
    report_.Message(
        "note: resized photos are encoded whole, as their blocks cannot be kept (--reencode stamped-blocks)");
}

bool BatchStamper::StopRequested() const { return signals_ && signals_->Requested(); }

bool BatchStamper::PassesOverOwnOutputs(const PhotoBatch& batch) const
{
    // Photos named one by one are stamped even if their names look like this program's outputs;
    // only whole folders pass over them.
    return batch.allFiles && options_.choices.extras.stampOnce;
}

int BatchStamper::FilesToStamp(const std::vector<PhotoBatch>& batches) const
{
    int count = 0;
    for (const PhotoBatch& batch : batches) {
        const bool passOver = PassesOverOwnOutputs(batch);
        count += static_cast<int>(std::count_if(batch.names.begin(), batch.names.end(),
            [&](const std::string& name) { return !passOver || !IsOwnOutputName(name); }));
    }
    return count;
}

void BatchStamper::Stamp(const std::vector<PhotoBatch>& batches)
{
    for (size_t i = 0; i < batches.size(); ++i) {
        if (StampBatch(batches[i]))
            continue;
        // With three batches and a false from the second, the third is still opened and failed
        // from index 0, so its files are reported too.
        for (size_t later = i + 1; later < batches.size(); ++later) {
            tracker_.BeginRun(batches[later], 0, false);
            tracker_.FailRest(0, lastRunFailure_);
        }
        return;
    }
}

void BatchStamper::MakeOutputSubfolders(const PhotoBatch& batch, size_t first)
{
    const std::string output = options_.OutputFolder();
    if (output.empty())
        return;
    // A subfolder that cannot be made fails its photos' writes, which say so.
    std::string made;
    // Only the last folder made is remembered, so names that alternate between folders ask for the
    // same one again, which create_directories accepts.
    for (size_t i = first; i < batch.names.size(); ++i) {
        const std::string& name = batch.names[i];
        if (name.find('/') == std::string::npos || FolderOf(name) == made)
            continue;
        made = FolderOf(name);
        std::error_code error;
        std::filesystem::create_directories(JoinPath(output, made), error);
    }
}

bool BatchStamper::StampBatch(const PhotoBatch& batch)
{
    options_.SetAllFiles(batch.allFiles);
    FolderListing& listing = engine_.Listing();
    size_t first = 0;
    while (first < batch.names.size()) {
        tracker_.BeginRun(batch, first, PassesOverOwnOutputs(batch));
        if (StopRequested()) {
            // True sends Stamp on to the later batches, where the same check marks their files as
            // long as the request stands.
            tracker_.StopRest(first);
            return true;
        }
        try {
            // Only the names from first on are listed: with 10 names and first at 3, the run sees
            // the last 7.
            listing.ListNamesIn(batch.folder, {batch.names.begin() + static_cast<long>(first), batch.names.end()});
        } catch (const Exception& failure) {
            tracker_.FailRest(first, failure.Message());
            return true;
        }
        MakeOutputSubfolders(batch, first);
        // Named photos are a selection of their folder, stamped in the order given.
        if (!batch.allFiles) {
            for (int i = 0; i < listing.Count(); ++i)
                listing.SetSelected(i, true);
        }
        try {
            // Unwinding destroys this guard before a handler below runs, so the listing is
            // released by the time the loop lists again.
            const HeldListing held(listing);
            engine_.StampRun();
            NoteResizedWhole();
            tracker_.RunEnded(engine_.RunFilesWritten(), engine_.RunStopped());
            return true;
        } catch (const EOutputName& failure) {
            // The folder's outputs would meet, or the pattern names none:
            // nothing of it was stamped, and other folders may still be.
            tracker_.RunFailed(engine_.RunFilesWritten(), failure);
            tracker_.FailRest(first, failure.Message());
            return true;
        } catch (const Exception& failure) {
            NoteResizedWhole();
            const std::optional<size_t> next = tracker_.RunFailed(engine_.RunFilesWritten(), failure);
            // No index means that the failure belongs to no single file, so running again would
            // not get past it.
            if (!next) {
                lastRunFailure_ = failure.Message();
                tracker_.FailRest(first, lastRunFailure_);
                return false;
            }
            first = *next;
        } catch (const std::exception& failure) {
            // Out of memory or threads: nothing is known of the files.
            lastRunFailure_ = failure.what();
            tracker_.FailRest(first, lastRunFailure_);
            return false;
        }
    }
    return true;
}

} // namespace vellumark::cli
