/*
 * Queues finished pictures so that encoding may run in any order while writing follows the queue.
 * NextEncode and NextWrite choose a job, the free functions work on it and store exceptions in it,
 * and Written records the outcome and moves the queue on. The first failure is remembered and ends
 * both kinds of work.
 */
#include "engine/run/EncodeBehind.h"

#include "base/Errors.h"
#include "base/SafeFileWriter.h"

namespace vellumark {

void EncodeBehind::Add(
    std::shared_ptr<TJPEGImage> jpeg, const std::string& path, std::function<void()> restore, uint64_t held)
{
    OutputJob job;
    job.jpeg = std::move(jpeg);
    job.path = path;
    job.restore = std::move(restore);
    job.held = held;
    // Adding at a deque's end leaves the earlier jobs in place, so pointers held by workers and by
    // failed_ stay valid.
    jobs_.push_back(std::move(job));
}

OutputJob* EncodeBehind::NextEncode()
{
    // An output after a failure is never written, so it is not encoded either.
    if (failed_)
        return nullptr;
    for (size_t i = nextWrite_; i < jobs_.size(); ++i) {
        if (jobs_[i].state == OutputState::Queued)
            return &jobs_[i];
    }
    return nullptr;
}

OutputJob* EncodeBehind::NextWrite(bool stopping, uint64_t& released)
{
    if (writing_)
        return nullptr;
    while (nextWrite_ < jobs_.size()) {
        OutputJob& job = jobs_[nextWrite_];
        // A job being encoded is still a worker's, so it cannot be finished yet; the null below
        // holds the queue there until a later call finds it encoded.
        if (Ending(stopping) && job.state != OutputState::Encoding) {
            Finish(job, released);
            ++nextWrite_;
            continue;
        }
        if (job.state != OutputState::Encoded)
            return nullptr;
        job.state = OutputState::Writing;
        writing_ = true;
        return &job;
    }
    return nullptr;
}

void EncodeBehind::Written(OutputJob& job, uint64_t& released)
{
    writing_ = false;
    ++nextWrite_;
    if (job.error) {
        // Kept: the failure is shown with this file's picture and codec object.
        failed_ = &job;
        job.state = OutputState::Done;
        ++done_;
        released += job.held;
        job.held = 0;
        return;
    }
    ++written_;
    Finish(job, released);
}

void EncodeBehind::Finish(OutputJob& job, uint64_t& released)
{
    job.state = OutputState::Done;
    ++done_;
    job.jpeg.reset();
    // Lets go of whatever the callback holds, as a finished output no longer needs putting back.
    job.restore = nullptr;
    released += job.held;
    job.held = 0;
}

size_t EncodeBehind::CountUpToLastTo(const std::string& path) const
{
    // Returns a count, not an index: a last match at index 4 gives 5, which Settled can compare
    // with nextWrite_.
    for (size_t i = jobs_.size(); i > nextWrite_; --i) {
        if (jobs_[i - 1].path == path)
            return i;
    }
    return 0;
}

void EncodeOutput(OutputJob& job)
{
    try {
        job.jpeg->EncodeJpeg();
    } catch (...) {
        // Held until the job's turn to be written, so failures come up in output order.
        job.encodeError = std::current_exception();
    }
}

void WriteOutput(OutputJob& job)
{
    try {
        NamingFile(job.path, [&] {
            if (job.encodeError) {
                CheckTargetWritable(job.path, LinkHandling::ReplaceLink);
                std::rethrow_exception(job.encodeError);
            }
            job.jpeg->SaveJpegFile(job.path);
        });
    } catch (...) {
        job.error = std::current_exception();
    }
}

} // namespace vellumark
