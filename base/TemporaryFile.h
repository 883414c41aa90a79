#pragma once
// The file a safe write fills before it takes the target's name. Where the
// file system allows, it has no name at all until it is complete (O_TMPFILE),
// so a process killed meanwhile leaves nothing behind. Elsewhere it is a
// hidden file beside the target, ".<name>.vellumark-XXXXXX", locked (flock)
// for as long as its writer holds it open, so that RemoveStaleTemporaries can
// tell one a killed process left from one a live process is writing.

#include <string>
#include <string_view>

namespace vellumark {

class TemporaryFile {
public:
    enum class Kind { Unnamed, Named };

    // A new empty file for writing in folder, unnamed when kind is Unnamed
    // and the file system allows it. stem is the target's bare name, which a
    // named file carries (a short fixed one when it leaves no room within
    // NAME_MAX). Throws EFCreateError(shownPath) when no file can be created.
    TemporaryFile(const std::string& folder, const std::string& stem, const std::string& shownPath, Kind kind);
    // Closes the file and removes its name, if it has one, unless Commit
    // gave it the target's.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_; }
    bool Unnamed() const { return name_.empty(); }

    // What Commit found.
    enum class Outcome {
        Done,
        // An unnamed file that this process cannot link into the folder (no
        // /proc and no privilege for AT_EMPTY_PATH): to be written again
        // through a named one.
        CannotLink,
    };

    // Closes the file and gives it target's name: a free name (nameTaken
    // false) is taken at once by linking the unnamed file there; otherwise
    // the file takes a hidden name first, which then is renamed over target
    // (rename never follows a link at the name). Throws EInOutError "Disk
    // full" or EWriteError when the close reports a failed write,
    // EFCreateError(shownPath) when the name cannot be taken; the target is
    // then as it was.
    Outcome Commit(const std::string& target, bool nameTaken);

private:
    void LinkHidden();
    void Close();

    std::string folder_;
    std::string stem_;
    std::string shownPath_;
    std::string name_; // the hidden name in the folder, or empty while unnamed
    int fd_ = -1;
    // A second descriptor of the same open file: it keeps the lock from the
    // close that reports the write's failures until the rename is done.
    int lockFd_ = -1;
    bool committed_ = false;
};

// A name this program's temporary files take: ".<name>.vellumark-XXXXXX".
bool IsTemporaryName(std::string_view name);

// Removes from folder the temporary files of this program that no live
// process holds: those a killed or crashed writer left behind. Only regular
// files are removed, never a link, a folder or another program's file; a
// file that cannot be examined or locked stays. Fails in silence.
void RemoveStaleTemporaries(const std::string& folder);

} // namespace vellumark
