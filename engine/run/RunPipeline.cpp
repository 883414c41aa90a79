/*
 * Reads and decodes coming files and encodes and writes finished ones on worker threads, beside
 * one calling thread. One mutex guards both queues, the byte count held_ and the flags; workers
 * let go of it around file and codec work, after marking a file Busy or an output Encoding.
 * Workers sleep on workToDo_, the caller on progress_. A pass runs from PlanPass through
 * TakeReadAhead to HandOver, and a failed output stays stored until one of the caller's waits or
 * checks throws it.
 */
#include "engine/run/RunPipeline.h"

#include <algorithm>
#include <system_error>

namespace vellumark {

namespace {

uint64_t PictureBytes(const Bitmap& picture) { return picture.Stride() * static_cast<uint64_t>(picture.Height()); }

} // namespace

RunPipeline::RunPipeline(
    const RunWorkers& workers, uint8_t defaultPixelFormat, const ResizeLimit& resize, bool allPhotos, bool indexBlocks)
    : budget_(workers.memoryBudget),
      reach_(static_cast<size_t>(workers.count > 1 ? workers.count : 1)),
      defaultPixelFormat_(defaultPixelFormat),
      resize_(resize),
      allPhotos_(allPhotos),
      indexBlocks_(indexBlocks)
{
    try {
        // Started in the body, once the members are built, because Work() uses the mutex and the
        // queues at once.
        for (int i = 0; i < workers.count; ++i)
            threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer workers than asked for still run; with none the caller runs
        // the files itself.
    }
}

RunPipeline::~RunPipeline() { Stop(); }

void RunPipeline::Stop()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that a worker about to wait cannot miss both the flag and the
        // wake-up.
        stopping_ = true;
    }
    workToDo_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
    // A second call, as from the destructor, then finds nothing to join.
    threads_.clear();
}

void RunPipeline::PlanPass(const std::vector<std::string>& names)
{
    {
        std::lock_guard lock(mutex_);
        ahead_.Plan(names);
    }
    workToDo_.notify_all();
}

// ---- the workers -------------------------------------------------------------

void RunPipeline::Work()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The lock is held from the fruitless look to the wait, so work added in between is not
        // missed.
        if (!WorkOnce(lock))
            workToDo_.wait(lock);
    }
}

bool RunPipeline::WorkOnce(std::unique_lock<std::mutex>& lock)
{
    // The files ahead first: the window's thread waits for the next one,
    // while an output can wait its turn. In order: a file that must wait for
    // room keeps the later ones waiting.
    if (AheadFile* file = ahead_.NextWork(reach_); file && MayStart(*file)) {
        WorkAhead(lock, *file);
        progress_.notify_one();
        return true;
    }
    if (OutputJob* job = behind_.NextEncode()) {
        job->state = OutputState::Encoding;
        lock.unlock();
        EncodeOutput(*job);
        lock.lock();
        job->state = OutputState::Encoded;
        // An output encoded out of turn waits for the earlier ones; whichever worker completes the
        // gap writes those behind it too.
        WriteInOrder(lock);
        progress_.notify_one();
        return true;
    }
    return false;
}

bool RunPipeline::MayStart(const AheadFile& file)
{
    bool room = true;
    if (file.state == AheadState::Sized)
        room = Fits(static_cast<uint64_t>(file.identity->size), 0);
    else if (file.state == AheadState::Loaded)
        room = FitsDecode(file);
    // Stays set until Release() frees bytes and wakes the workers, since one without room goes to
    // sleep.
    roomWanted_ = roomWanted_ || !room;
    return room;
}

void RunPipeline::Release(uint64_t bytes)
{
    held_ -= bytes;
    if (bytes > 0 && roomWanted_) {
        roomWanted_ = false;
        workToDo_.notify_all();
    }
}

void RunPipeline::WorkAhead(std::unique_lock<std::mutex>& lock, AheadFile& file)
{
    AheadState next = file.state;
    file.state = AheadState::Busy;
    // Looking at a file is a step of its own: its size must be known before MayStart() can weigh
    // the read.
    if (next == AheadState::Planned) {
        lock.unlock();
        next = LookAtFile(file);
        lock.lock();
    } else {
        if (next == AheadState::Sized) {
            Charge(file, static_cast<uint64_t>(file.identity->size));
            lock.unlock();
            next = ReadFile(file, defaultPixelFormat_, resize_, allPhotos_);
            lock.lock();
        }
        // Read and decoded in one go while there is room.
        if (next == AheadState::Loaded && !file.passed && FitsDecode(file)) {
            // Charged before the lock is dropped, so that other workers already count these bytes
            // when they look for room.
            Charge(file, file.decodeNeeds);
            lock.unlock();
            next = DecodeFile(file, indexBlocks_);
            lock.lock();
        }
        if (next == AheadState::Decoded) {
            const uint64_t kept = file.jpeg->Stream().size() + PictureBytes(file.jpeg->Image());
            // The decode's working memory is given back; the minimum keeps the charge from growing
            // without a check for room.
            Charge(file, std::min(kept, file.held));
        }
    }
    file.state = next;
    // A file passed while the worker was busy with it is dropped here, by the worker.
    if (next == AheadState::Skipped || file.passed) {
        uint64_t released = 0;
        DecodeAhead::Drop(file, released);
        Release(released);
    }
}

void RunPipeline::Charge(AheadFile& file, uint64_t bytes)
{
    // Replaces the file's earlier charge rather than adding to it: 10 held and 50 charged raises
    // held_ by 40.
    held_ = held_ - file.held + bytes;
    file.held = bytes;
}

bool RunPipeline::Fits(uint64_t bytes, uint64_t own) const
{
    // What one file needs is always allowed when nothing else is held.
    return held_ == own || held_ + bytes <= budget_;
}

bool RunPipeline::FitsDecode(const AheadFile& file) const
{
    // Only the growth has to fit. With a budget of 100, 60 held and 10 of it the file's own, a
    // decode needing 50 asks for 40 and just fits.
    return Fits(file.decodeNeeds > file.held ? file.decodeNeeds - file.held : 0, file.held);
}

void RunPipeline::WriteInOrder(std::unique_lock<std::mutex>& lock)
{
    uint64_t released = 0;
    while (OutputJob* job = behind_.NextWrite(stopping_, released)) {
        lock.unlock();
        WriteOutput(*job);
        lock.lock();
        behind_.Written(*job, released);
    }
    Release(released);
}

// ---- the window's thread -----------------------------------------------------

std::unique_ptr<TJPEGImage> RunPipeline::TakeReadAhead(const std::string& name)
{
    const bool regular = RegularFileIdentity(name).has_value();
    std::unique_lock lock(mutex_);
    // A link may lead to any output, so every earlier one is written first.
    AwaitOutputs(lock, regular ? behind_.CountUpToLastTo(name) : behind_.Count());
    lock.unlock();
    // Looked up again after the wait, because the outputs just written may have replaced the file.
    // The lock is dropped so that workers are not held up by the file system.
    const std::optional<FileIdentity> now = RegularFileIdentity(name);
    lock.lock();
    uint64_t released = 0;
    AheadFile* file = ahead_.AtTurn(name, released);
    std::unique_ptr<TJPEGImage> jpeg;
    if (file) {
        // A worker already on this file is waited for rather than the file being read twice.
        progress_.wait(lock, [file] { return file->state != AheadState::Busy; });
        const bool ready = file->state == AheadState::Decoded || file->state == AheadState::Loaded;
        if (ready && now && file->identity == now)
            jpeg = std::move(file->jpeg);
        // Its bytes go back to the budget even when the codec object was handed over, which the
        // caller holds from here on.
        DecodeAhead::Drop(*file, released);
    }
    Release(released);
    lock.unlock();
    // One more file is within reach.
    workToDo_.notify_one();
    return jpeg;
}

void RunPipeline::AwaitOutputsTo(const std::string& path)
{
    std::unique_lock lock(mutex_);
    AwaitOutputs(lock, behind_.CountUpToLastTo(path));
}

void RunPipeline::AwaitAllOutputs()
{
    std::unique_lock lock(mutex_);
    AwaitOutputs(lock, behind_.Count());
}

void RunPipeline::HandOver(std::shared_ptr<TJPEGImage> jpeg, const std::string& path, std::function<void()> restore)
{
    // The copy to encode, and as much again for the encoder's work.
    const uint64_t bytes = 2 * PictureBytes(jpeg->HeldPicture());
    std::unique_lock lock(mutex_);
    behind_.Add(std::move(jpeg), path, std::move(restore), bytes);
    held_ += bytes;
    workToDo_.notify_one();
    // One output per worker at most, and only one once the budget is spent,
    // so that the window's thread never runs far ahead of the writes.
    progress_.wait(lock, [this] {
        // One unfinished output passes whatever the budget, or a picture larger than it would
        // block the caller until written.
        const size_t unfinished = behind_.Unfinished();
        return unfinished <= 1 || (unfinished <= threads_.size() && held_ <= budget_);
    });
}

void RunPipeline::CheckOutputs()
{
    std::unique_lock lock(mutex_);
    ThrowFailure(lock);
}

void RunPipeline::ThrowEarlierFailure()
{
    std::unique_lock lock(mutex_);
    // Outputs still under way may yet fail, so all must settle before the absence of a failure
    // means anything.
    progress_.wait(lock, [this] { return behind_.Settled(behind_.Count()); });
    ThrowFailure(lock);
}

int RunPipeline::Written()
{
    std::lock_guard lock(mutex_);
    return behind_.WrittenCount();
}

void RunPipeline::AwaitOutputs(std::unique_lock<std::mutex>& lock, size_t count)
{
    progress_.wait(lock, [this, count] { return behind_.Settled(count); });
    ThrowFailure(lock);
}

void RunPipeline::ThrowFailure(std::unique_lock<std::mutex>& lock)
{
    OutputJob* failed = behind_.Failure();
    if (!failed || failureShown_)
        return;
    // Set before the throw, so that later waits and checks, such as ThrowEarlierFailure() while
    // this error is handled, do not report it twice.
    failureShown_ = true;
    const std::exception_ptr error = failed->error;
    const std::function<void()> restore = std::move(failed->restore);
    // restore is the caller's code and runs without the mutex, which a call back into the pipeline
    // would lock again.
    lock.unlock();
    if (restore)
        restore();
    std::rethrow_exception(error);
}

} // namespace vellumark
