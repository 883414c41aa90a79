#pragma once
// What the command tells of each file and of the whole run: on standard
// error, a message for each file not written ("vellumark-cli: PHOTO:
// MESSAGE"), and on a terminal a progress line ("37 of 200 — IMG_0037.jpg")
// and at the end what the run did; with --json, one JSON object a line on
// standard output for every file instead of the messages.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vellumark::cli {

enum class FileStatus {
    Written,
    Skipped,
    Failed,
    Planned, // a dry run's file that would be written
};

struct FileOutcome {
    std::string input; // as the command line named it, "-" for standard input
    std::string output; // where it went or would go; empty for none
    FileStatus status = FileStatus::Written;
    std::string message; // why it was not written; empty for a written file
    int64_t milliseconds = 0; // from the start of its stamping to its outcome
    // A skipped file that the user asked to pass over (--if-exists=skip), as
    // against one a stop left unstamped.
    bool skippedAsAsked = false;
};

// A file that was not written, or is not to be; and one a dry run would write.
FileOutcome UnwrittenOutcome(std::string input, FileStatus status, std::string message);
FileOutcome PlannedOutcome(std::string input, std::string output);

// "written", "skipped", "failed" or "planned".
const char* StatusName(FileStatus status);
// The file's JSON line, without the line end: {"input":…,"output":…,
// "status":…,"message":…,"milliseconds":…}, null for no output or message.
std::string JsonLine(const FileOutcome& outcome);

class RunReport {
public:
    struct Style {
        bool json = false;
        bool quiet = false;
        // Standard error is a terminal: the progress line and the summary.
        bool terminal = false;
    };
    RunReport(Style style, std::FILE* out, std::FILE* err);

    // The number of files the progress line counts to.
    void AddToTotal(int files) { total_ += files; }
    // A file begins: the progress line shows it, a few times a second at most.
    void FileBegins(const std::string& input);
    // Files that began are to begin once more, after a failure before them.
    void FilesBegunAgain(int files) { begun_ -= files; }
    void Outcome(const FileOutcome& outcome);
    // A message that concerns no single file, on standard error.
    void Message(const std::string& text);
    // The same for a failure, which makes the command fail.
    void RunFailure(const std::string& text);
    // How many files a stop left unstamped, and the summary line on a
    // terminal; with stopped, the run was asked to stop.
    void Finish(bool stopped);

    // True while every file was written, or passed over as asked.
    bool AllDone() const { return failed_ == 0 && undone_ == 0 && runFailures_ == 0 && flushed_; }
    int Written() const { return written_; }

private:
    void ClearProgress();
    void Flush(std::FILE* stream);

    Style style_;
    std::FILE* out_;
    std::FILE* err_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastShown_ {};
    bool progressShown_ = false;
    int total_ = 0;
    int begun_ = 0;
    int written_ = 0;
    int skipped_ = 0;
    int failed_ = 0;
    int undone_ = 0;
    int runFailures_ = 0;
    // False once a line could not be written out whole.
    bool flushed_ = true;
};

} // namespace vellumark::cli
