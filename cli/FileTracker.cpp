#include "cli/FileTracker.h"

#include "base/PathParts.h"
#include "cli/OutputPolicy.h"
#include "engine/listing/PathText.h"
#include "engine/run/JpegOutputName.h"
#include "engine/run/OutputNames.h"

namespace vellumark::cli {

namespace {

constexpr const char* kStoppedMessage = "not stamped: the command was asked to stop";

std::string FailureText(const Exception& failure)
{
    return failure.Reason().empty() ? failure.Message() : failure.Message() + ": " + failure.Reason();
}

} // namespace

FileTracker::FileTracker(RunReport& report, const Filing& filing, std::string outputFolderGiven)
    : report_(report), filing_(filing), outputFolderGiven_(std::move(outputFolderGiven))
{
}

void FileTracker::BeginRun(const PhotoBatch& batch, size_t first, bool passOverOwnOutputs)
{
    batch_ = &batch;
    first_ = first;
    passOverOwnOutputs_ = passOverOwnOutputs;
    files_.clear();
    counted_ = 0;
    caption_.clear();
}

std::string FileTracker::Absolute(const std::string& enginePath) const
{
    return enginePath.starts_with('/') ? enginePath : JoinPath(batch_->folder, enginePath);
}

void FileTracker::Settle(Tracked& file, FileStatus status, std::string message, bool asAsked)
{
    file.state = State::Settled;
    file.outcome.input = batch_->inputs[file.index];
    file.outcome.output = status == FileStatus::Written
        ? ShownOutput(*batch_, file.index, file.enginePath, outputFolderGiven_)
        : std::string();
    file.outcome.status = status;
    file.outcome.message = std::move(message);
    file.outcome.skippedAsAsked = asAsked;
    file.outcome.milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - file.start).count();
    if (status == FileStatus::Written && keepOutputs_)
        writtenOutputs_.push_back(Absolute(file.enginePath));
}

void FileTracker::CountWritten(int written)
{
    for (Tracked& file : files_) {
        if (counted_ >= written)
            break;
        if (file.state == State::HandedOver) {
            Settle(file, FileStatus::Written, {});
            ++counted_;
        }
    }
}

void FileTracker::Emit()
{
    while (!files_.empty() && files_.front().state == State::Settled) {
        report_.Outcome(files_.front().outcome);
        files_.pop_front();
    }
}

void FileTracker::FileBegins(const std::string& name, int writtenSoFar)
{
    if (!files_.empty() && files_.back().state == State::Stamping)
        files_.back().state = State::HandedOver;
    // The name's position in the batch: the next one of that name.
    size_t index = files_.empty() ? first_ : files_.back().index + 1;
    while (index < batch_->names.size() && batch_->names[index] != name)
        ++index;
    if (index >= batch_->names.size())
        return; // not of the batch; the engine stamps only what it was given
    // The engine names the output when it saves it; until then the rule's name.
    std::string output = OutputPathOf(name, filing_.Renames(), filing_.outputFolder);
    if (HasOtherPhotoExtension(name))
        output = WithJpegExtension(output);
    files_.push_back({index, Clock::now(), State::Stamping, output, {}});
    report_.FileBegins(batch_->inputs[index]);
    CountWritten(writtenSoFar);
    Emit();
}

void FileTracker::OutputNamed(const std::string& path)
{
    if (!files_.empty() && files_.back().state == State::Stamping)
        files_.back().enginePath = path;
}

void FileTracker::OutputExists(const std::string& detail) { detail_ = detail; }

std::string FileTracker::PathInstead(const std::string& path)
{
    if (files_.empty())
        return {};
    Tracked& file = files_.back();
    const std::string shown = ShownOutput(*batch_, file.index, path, outputFolderGiven_);
    const std::string detail = std::move(detail_);
    detail_.clear();
    if (filing_.ifExists == IfExists::Rename) {
        std::string instead = FreeOutputPath(path);
        if (!instead.empty()) {
            file.enginePath = instead;
            return instead;
        }
        Settle(file, FileStatus::Failed, NoFreeNameMessage(shown));
    } else if (!detail.empty()) {
        // A damaged original is replaced only when the user says so for it.
        Settle(file, FileStatus::Failed, DamagedMessage(detail));
    } else if (filing_.ifExists == IfExists::Skip) {
        Settle(file, FileStatus::Skipped, ExistsMessage(IfExists::Skip, shown), true);
    } else {
        Settle(file, FileStatus::Failed, ExistsMessage(IfExists::Fail, shown));
    }
    return {};
}

void FileTracker::RunEnded(int written, bool stopped)
{
    if (!files_.empty() && files_.back().state == State::Stamping)
        files_.back().state = State::HandedOver;
    CountWritten(written);
    for (Tracked& file : files_) {
        if (file.state != State::Settled)
            Settle(file, FileStatus::Failed, "not written"); // the engine counted fewer outputs than it was given
    }
    const size_t next = files_.empty() ? first_ : files_.back().index + 1;
    Emit();
    if (stopped)
        StopRest(next);
}

std::optional<size_t> FileTracker::RunFailed(int written, const Exception& failure)
{
    // The failed file is the one the caption names, the latest of that name.
    auto failed = files_.end();
    for (auto it = files_.begin(); it != files_.end(); ++it) {
        if (batch_->names[it->index] == caption_)
            failed = it;
    }
    if (failed == files_.end()) {
        CountWritten(written);
        Emit();
        return std::nullopt;
    }
    if (failed->state == State::Stamping)
        failed->state = State::HandedOver;
    CountWritten(written);
    const size_t next = failed->index + 1;
    if (failed->state == State::Settled) {
        // Its output was written: the failure came after every file, at the
        // re-list of the folder.
        report_.FilesBegunAgain(static_cast<int>(std::distance(std::next(failed), files_.end())));
        files_.erase(std::next(failed), files_.end());
        Emit();
        report_.RunFailure(FailureText(failure));
        return next;
    }
    Settle(*failed, FileStatus::Failed, FailureText(failure));
    // Outputs after it were never written; they are stamped again, and
    // counted again as they begin.
    report_.FilesBegunAgain(static_cast<int>(std::distance(std::next(failed), files_.end())));
    files_.erase(std::next(failed), files_.end());
    for (Tracked& file : files_) {
        if (file.state != State::Settled)
            Settle(file, FileStatus::Failed, "not written");
    }
    Emit();
    return next;
}

void FileTracker::FailRest(size_t first, const std::string& message)
{
    for (size_t i = first; i < batch_->names.size(); ++i)
        report_.Outcome(UnwrittenOutcome(batch_->inputs[i], FileStatus::Failed, message));
}

void FileTracker::StopRest(size_t first)
{
    for (size_t i = first; i < batch_->names.size(); ++i) {
        // A file the pass goes over was never the run's to stamp.
        if (passOverOwnOutputs_ && IsOwnOutputName(batch_->names[i]))
            continue;
        report_.Outcome(UnwrittenOutcome(batch_->inputs[i], FileStatus::Skipped, kStoppedMessage));
    }
}

std::vector<std::string> FileTracker::TakeWrittenOutputs() { return std::exchange(writtenOutputs_, {}); }

} // namespace vellumark::cli
