#pragma once
// The outputs a run has handed over, encoded by workers in any order and
// written strictly in the order they were handed over, each only once every
// earlier one is written; after the first failure nothing more is written.
// Not locked itself: the run pipeline calls it under its lock, and a worker
// encodes or writes an output outside the lock while it is Encoding or
// Writing, which makes the output the worker's alone.

#include "engine/codec/JpegImage.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace vellumark {

enum class OutputState { Queued, Encoding, Encoded, Writing, Done };

struct OutputJob {
    // Its options written and its picture replaced, ready to encode.
    std::shared_ptr<TJPEGImage> jpeg;
    std::string path;
    // Puts back what a one-thread run leaves when this output fails.
    std::function<void()> restore;
    OutputState state = OutputState::Queued;
    std::exception_ptr encodeError;
    std::exception_ptr error; // the outcome, once Done
    uint64_t held = 0; // bytes charged to the budget
};

class EncodeBehind {
public:
    void Add(std::shared_ptr<TJPEGImage> jpeg, const std::string& path, std::function<void()> restore, uint64_t held);
    // The first output waiting to be encoded, or null.
    OutputJob* NextEncode();
    // The output whose turn to be written has come, once it is encoded and no
    // other write is under way; the caller writes it and calls Written. Null
    // when there is none. After a failure, or once the run stops, the outputs
    // still to write are done without being written; their bytes are added to
    // released.
    OutputJob* NextWrite(bool stopping, uint64_t& released);
    void Written(OutputJob& job, uint64_t& released);

    size_t Count() const { return jobs_.size(); }
    size_t Unfinished() const { return jobs_.size() - done_; }
    // The number of outputs up to and including the last one to path not yet
    // written; 0 when every output to path is done.
    size_t CountUpToLastTo(const std::string& path) const;
    // True once the first count outputs are all done, or one has failed.
    bool Settled(size_t count) const { return failed_ != nullptr || nextWrite_ >= count; }
    OutputJob* Failure() { return failed_; }
    int WrittenCount() const { return written_; }

private:
    void Finish(OutputJob& job, uint64_t& released);
    bool Ending(bool stopping) const { return stopping || failed_ != nullptr; }

    std::deque<OutputJob> jobs_;
    size_t nextWrite_ = 0;
    size_t done_ = 0;
    bool writing_ = false;
    OutputJob* failed_ = nullptr;
    int written_ = 0;
};

// The work a worker does on an output it holds, outside the lock.
void EncodeOutput(OutputJob& job);
// Writes as the codec's save would: a target that cannot be written fails
// first, then a failed encode, then the write itself. Sets the outcome.
void WriteOutput(OutputJob& job);

} // namespace vellumark
