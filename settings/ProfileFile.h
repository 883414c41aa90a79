#pragma once
// The settings file in the profile (INI) format, read and written key by key
// so that everything the program does not write stays as it was: other keys
// and sections, comments, blank lines, LF-only lines, a missing final newline.
//
// Format as read: a line whose first non-blank character is "[" starts a
// section named by the text up to the last "]", blanks trimmed; inside a
// section, a line with "=" that does not start with ";" holds a key (the text
// before the first "=") and its value (the rest), both trimmed of characters
// of code 32 or below. Section and key names compare without regard to case
// (ASCII); the first section of a name and the first key of a name count.
// Lines end at LF; a CR before it is trimmed with the blanks. A UTF-8 byte
// order mark at the start of the file is skipped. Text is UTF-8 bytes.
//
// Reading is bounded whatever the file holds: only its first
// kMaxProfileFileBytes are read, and each line is kept to its first
// kMaxProfileLineBytes. A longer line outside the wanted section is no
// section header; inside it, a longer value reads as the reading rule gives
// it for the whole line (its first 2047 characters, its enclosing quotes
// told by its real last character), for keys of ordinary length. A file
// larger than the cap is not written, nor is a text that would grow past it.
//
// Section and key names given to this API must not contain line breaks, and
// keys no "="; the program's own names never do.

#include "base/Errors.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumark {

constexpr size_t kMaxProfileFileBytes = 16 * 1024 * 1024;
constexpr size_t kMaxProfileLineBytes = 64 * 1024;

// A settings file could not be written: "Unable to write to %s" with the bare
// file name, the text the window shows.
class EProfileWriteError : public Exception {
public:
    explicit EProfileWriteError(const std::string& path);
};

// Characters of code 32 or below removed at both ends.
std::string_view TrimBlanks(std::string_view text);

// Where the settings file of this bare name lives: $XDG_CONFIG_HOME/<name>,
// or ~/.config/<name> when XDG_CONFIG_HOME is unset, empty or not absolute.
// Never relative, so it never follows the current directory.
std::string ProfileFilePath(const std::string& fileName);

// The writing rule: characters of code 32 or below removed at both ends, a
// line break inside the value written as a blank (it would otherwise end the
// line and turn the rest into keys or sections of its own), then a value that
// begins and ends with '"', or with '\'', wrapped in one extra pair of '"'.
std::string EncodeProfileValue(std::string_view value);

// The reading rule: one pair of enclosing quotes (the same '"' or '\'' at both
// ends of two or more characters) removed, then characters of code 32 or
// below at both ends, and at most the first 2047 characters (UTF-8 code
// points) kept.
std::string DecodeProfileValue(std::string_view value);

// One section as found in a file: the snapshot a restore looks its keys up
// in, so the file is opened and read once per restore.
class ProfileSection {
public:
    // Reads the file up to the end of the first section of that name and
    // closes it. A missing, unreadable or non-regular file (a folder, a pipe)
    // gives an empty section; this never throws for the file's sake.
    static ProfileSection Load(const std::string& path, std::string_view section);
    // The same from bytes already in memory.
    static ProfileSection Parse(std::string_view bytes, std::string_view section);

    bool Found() const { return found_; }
    bool HasKey(std::string_view key) const;
    // The key's decoded value, or the default decoded as if found in the file.
    std::string ReadString(std::string_view key, std::string_view defaultValue) const;

private:
    friend class SectionScanner;
    bool found_ = false;
    std::vector<std::pair<std::string, std::string>> entries_; // key, trimmed raw value
};

// The whole file's bytes, changed key by key in memory and written back at
// once, so a save opens the file once to read it and replaces it once.
class ProfileText {
public:
    ProfileText() = default;
    explicit ProfileText(std::string bytes) : bytes_(std::move(bytes)) {}

    // The file's bytes; empty when it does not exist. Throws
    // EProfileWriteError when it exists but cannot be read or is not a
    // regular file, since writing it would lose what it holds.
    static ProfileText LoadForWriting(const std::string& path);

    // Replaces the value of the key in place (the line up to its "=" is kept,
    // the line then ends in CR LF), or appends "key=value" CR LF after the
    // last line of the section that is neither blank nor a comment, or
    // appends the section at the end of the text. A last line without a line
    // end gets CR LF before anything is appended after it. The value goes
    // through EncodeProfileValue.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Writes the bytes as the whole file through a temporary file in the same
    // folder renamed over it, creating the folder when missing. A failure
    // leaves the previous file whole and throws EProfileWriteError: an
    // existing file without write permission bits, a folder in its place, a
    // folder without write permission bits (checked by the bits too, so that
    // root respects them), or any failure to create, write or rename.
    void Save(const std::string& path) const;

    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// One key read from the file, which is opened, read and closed.
std::string ReadProfileString(
    const std::string& path, std::string_view section, std::string_view key, std::string_view defaultValue);

// One key written to the file: read, changed in memory, written back safely.
void WriteProfileString(
    const std::string& path, std::string_view section, std::string_view key, std::string_view value);

} // namespace vellumark
