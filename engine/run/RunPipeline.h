#pragma once
// The workers of one parallel run. While the window's thread does every step
// of each file in order (option reads, events, questions, drawing), workers
// read and decode the files ahead of it and encode and write the files behind
// it. What the run shows and writes stays that of a one-thread run:
// - a file is read ahead only when no earlier output of the run may replace
//   it, and its read counts only when the file is still the same at its turn
//   (device, inode, size, change time); otherwise it is read at its turn, once
//   the earlier outputs that may replace it are written;
// - outputs are written in the order they were handed over, each only after
//   every earlier one succeeded; at the first failure nothing later is
//   written, and the failure surfaces on the window's thread at its next step
//   with the failed file's caption, picture and codec object put back;
// - pictures in flight stay within the memory budget.
// Every call below is the window's thread's.

#include "engine/run/DecodeAhead.h"
#include "engine/run/EncodeBehind.h"
#include "engine/run/RunWorkers.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vellumark {

class RunPipeline {
public:
    // Starts the workers; none when threads cannot be had (Started() false).
    // The files read ahead are decoded under the run's resize limit; with
    // allPhotos they are read as the run's loads read them (ReadFile). With
    // indexBlocks (a run that encodes only the blocks under the stamp), the
    // files ahead have their scans indexed where they allow it, rather than
    // their pictures decoded.
    RunPipeline(const RunWorkers& workers, uint8_t defaultPixelFormat, const ResizeLimit& resize = {},
        bool allPhotos = false, bool indexBlocks = false);
    // Stop() if not done yet.
    ~RunPipeline();
    RunPipeline(const RunPipeline&) = delete;
    RunPipeline& operator=(const RunPipeline&) = delete;

    bool Started() const { return !threads_.empty(); }

    // The files of a pass, in the order the window's thread will stamp them.
    void PlanPass(const std::vector<std::string>& names);
    // At a file's turn, before it is read: waits for the earlier outputs that
    // may replace it (for a name that is no regular file itself, every earlier
    // output), then hands over the codec object that read it ahead, loaded and
    // usually decoded, if the file is still the same. Null: read it now.
    std::unique_ptr<TJPEGImage> TakeReadAhead(const std::string& name);
    // Before testing whether path exists: waits for the earlier outputs to it.
    void AwaitOutputsTo(const std::string& path);
    // Waits until every output handed over is written or one has failed.
    void AwaitAllOutputs();
    // Hands over a codec object whose options are written and whose picture is
    // replaced, to be encoded and written to path. restore puts back what a
    // one-thread run leaves when this output fails. Waits while the workers
    // hold as many outputs as they can take.
    void HandOver(std::shared_ptr<TJPEGImage> jpeg, const std::string& path, std::function<void()> restore);

    // The waits above, and this check, throw the first failed output's error
    // after calling its restore, once.
    void CheckOutputs();
    // After the window's thread failed itself: waits for the outputs handed
    // over and throws the first failure among them, which a one-thread run
    // would have met first; returns when there is none.
    void ThrowEarlierFailure();

    // The outputs written so far.
    int Written();

    // Ends the run's work: outputs not yet written are not written, files
    // read ahead are dropped, the workers are joined.
    void Stop();

private:
    void Work();
    // One piece of work if there is any; false when there is none.
    bool WorkOnce(std::unique_lock<std::mutex>& lock);
    // Whether the budget lets a worker start on the file now.
    bool MayStart(const AheadFile& file);
    void WorkAhead(std::unique_lock<std::mutex>& lock, AheadFile& file);
    void WriteInOrder(std::unique_lock<std::mutex>& lock);
    void Charge(AheadFile& file, uint64_t bytes);
    // Whether bytes more fit the budget, own of the bytes held being the
    // asking file's own.
    bool Fits(uint64_t bytes, uint64_t own) const;
    bool FitsDecode(const AheadFile& file) const;
    // Returns bytes to the budget, waking the workers that waited for room.
    void Release(uint64_t bytes);
    void AwaitOutputs(std::unique_lock<std::mutex>& lock, size_t count);
    void ThrowFailure(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable workToDo_; // the workers wait on it
    std::condition_variable progress_; // the window's thread waits on it
    DecodeAhead ahead_;
    EncodeBehind behind_;
    uint64_t budget_;
    uint64_t held_ = 0;
    size_t reach_;
    uint8_t defaultPixelFormat_;
    ResizeLimit resize_;
    bool allPhotos_;
    bool indexBlocks_;
    bool stopping_ = false;
    bool roomWanted_ = false; // a worker found no room in the budget
    bool failureShown_ = false;
    std::vector<std::thread> threads_;
};

} // namespace vellumark
