#include "cli/RunReport.h"

#include "cli/JsonText.h"
#include "cli/ProgramName.h"

namespace vellumark::cli {

namespace {

// A reader takes in a few lines a second; more would cost a run of small
// photos their writing.
constexpr std::chrono::milliseconds kShowEvery {100};

std::string Files(int count) { return count == 1 ? "1 file" : std::to_string(count) + " files"; }

std::string JsonOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

} // namespace

FileOutcome UnwrittenOutcome(std::string input, FileStatus status, std::string message)
{
    FileOutcome outcome;
    outcome.input = std::move(input);
    outcome.status = status;
    outcome.message = std::move(message);
    return outcome;
}

FileOutcome PlannedOutcome(std::string input, std::string output)
{
    FileOutcome outcome;
    outcome.input = std::move(input);
    outcome.output = std::move(output);
    outcome.status = FileStatus::Planned;
    return outcome;
}

const char* StatusName(FileStatus status)
{
    switch (status) {
    case FileStatus::Written:
        return "written";
    case FileStatus::Skipped:
        return "skipped";
    case FileStatus::Failed:
        return "failed";
    case FileStatus::Planned:
        return "planned";
    }
    return "failed";
}

std::string JsonLine(const FileOutcome& outcome)
{
    return "{\"input\":" + JsonString(outcome.input) + ",\"output\":" + JsonOrNull(outcome.output) + ",\"status\":\"" +
        StatusName(outcome.status) + "\",\"message\":" + JsonOrNull(outcome.message) +
        ",\"milliseconds\":" + std::to_string(outcome.milliseconds) + "}";
}

RunReport::RunReport(Style style, std::FILE* out, std::FILE* err) : style_(style), out_(out), err_(err) {}

void RunReport::FileBegins(const std::string& input)
{
    ++begun_;
    if (!style_.terminal || style_.quiet)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (progressShown_ && now - lastShown_ < kShowEvery)
        return;
    lastShown_ = now;
    progressShown_ = true;
    // The line is rewritten in place; "\033[K" clears what a longer name left.
    std::fprintf(err_, "\r\033[K%d of %d \u2014 %s", begun_, total_, input.c_str());
    std::fflush(err_);
}

void RunReport::ClearProgress()
{
    if (progressShown_) {
        std::fputs("\r\033[K", err_);
        lastShown_ = {};
    }
}

void RunReport::Flush(std::FILE* stream)
{
    if (std::fflush(stream) != 0 || std::ferror(stream))
        flushed_ = false;
}

void RunReport::Outcome(const FileOutcome& outcome)
{
    switch (outcome.status) {
    case FileStatus::Written:
        ++written_;
        break;
    case FileStatus::Skipped:
        ++(outcome.skippedAsAsked ? skipped_ : undone_);
        break;
    case FileStatus::Failed:
        ++failed_;
        break;
    case FileStatus::Planned:
        break;
    }
    if (style_.json) {
        std::fprintf(out_, "%s\n", JsonLine(outcome).c_str());
        Flush(out_);
        return;
    }
    // A written file needs no word; a dry run says what it would write.
    if (outcome.status == FileStatus::Planned) {
        std::fprintf(out_, "%s -> %s\n", outcome.input.c_str(), outcome.output.c_str());
        Flush(out_);
        return;
    }
    // Files a stop left are told together at the end; a skipped file only
    // when the user does not want quiet.
    if (outcome.status == FileStatus::Written || (outcome.status == FileStatus::Skipped && !outcome.skippedAsAsked) ||
        (outcome.status == FileStatus::Skipped && style_.quiet))
        return;
    ClearProgress();
    std::fprintf(err_, "%s: %s: %s\n", kProgramName, outcome.input.c_str(), outcome.message.c_str());
    Flush(err_);
}

void RunReport::Message(const std::string& text)
{
    ClearProgress();
    std::fprintf(err_, "%s: %s\n", kProgramName, text.c_str());
    Flush(err_);
}

void RunReport::RunFailure(const std::string& text)
{
    ++runFailures_;
    Message(text);
}

void RunReport::Finish(bool stopped)
{
    if (undone_ > 0 && !style_.json)
        Message(Files(undone_) + " not stamped: the command was asked to stop");
    if (!progressShown_)
        return;
    ClearProgress();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::string summary = (stopped ? "Stopped: " : "") + Files(written_) + " stamped in ";
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", seconds);
    summary += time;
    if (skipped_ + undone_ > 0)
        summary += ", " + Files(skipped_ + undone_) + " passed over";
    if (failed_ > 0)
        summary += ", " + std::to_string(failed_) + " failed";
    std::fprintf(err_, "%s\n", summary.c_str());
    Flush(err_);
}

} // namespace vellumark::cli
