#include "settings/ProfileFile.h"

#include "base/CaseFolding.h"
#include "base/FileChecks.h"
#include "base/FileCloser.h"
#include "base/PathParts.h"
#include "base/SafeFileWriter.h"
#include "base/TemporaryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark {

namespace {

constexpr size_t kMaxValueCharacters = 2047;
// Inside the section a run of blanks is kept this far: a value's first 2047
// characters (at most four bytes each) never reach beyond it, and trimming
// removes a leading or trailing run whatever its length.
constexpr size_t kBlankRunCap = 8 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

enum class LineKind { Blank, Comment, Section, Key, Other };

struct ParsedLine {
    LineKind kind = LineKind::Blank;
    std::string_view name; // section or key name, trimmed
    std::string_view value; // key value, trimmed
    size_t valueStart = 0; // offset in the line just after the "="
};

ParsedLine ParseLine(std::string_view line)
{
    ParsedLine parsed;
    const std::string_view content = TrimBlanks(line);
    if (content.empty())
        return parsed;
    if (content.front() == '[') {
        parsed.kind = LineKind::Section;
        std::string_view inner = content.substr(1);
        const size_t close = inner.rfind(']');
        if (close != std::string_view::npos)
            inner = inner.substr(0, close);
        parsed.name = TrimBlanks(inner);
        return parsed;
    }
    if (content.front() == ';') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        parsed.kind = LineKind::Other;
        return parsed;
    }
    parsed.kind = LineKind::Key;
    parsed.name = TrimBlanks(line.substr(0, equals));
    parsed.value = TrimBlanks(line.substr(equals + 1));
    parsed.valueStart = equals + 1;
    return parsed;
}

size_t ByteOrderMarkLength(std::string_view bytes)
{
    return bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
}

// Length of the prefix of text that holds at most maxChars UTF-8 characters;
// a byte that cannot continue a character counts as one of its own.
size_t PrefixOfCharacters(std::string_view text, size_t maxChars)
{
    size_t i = 0;
    for (size_t count = 0; i < text.size() && count < maxChars; ++count) {
        const size_t start = i++;
        while (i < text.size() && i - start < 4 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

// Creates the folder and its missing parents, private to the user as a
// configuration folder should be.
bool MakeFolders(const std::string& folder)
{
    const EntryKind kind = KindOfPath(folder);
    if (kind != EntryKind::Missing)
        return kind == EntryKind::Folder;
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent))
        return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Opens a regular file for reading without ever blocking on a pipe or device;
// -1 when it cannot be opened or is not a regular file (errno says why).
int OpenRegularFile(const std::string& path, struct stat& st)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

EProfileWriteError::EProfileWriteError(const std::string& path)
    : Exception(FormatMessage("Unable to write to %s", BareNameOf(path).c_str()))
{
}

std::string ProfileFilePath(const std::string& fileName)
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/')
        return std::string(configHome) + "/" + fileName;
    std::string home;
    if (const char* value = std::getenv("HOME"); value && value[0] == '/') {
        home = value;
    } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        home = entry->pw_dir;
    }
    return home + "/.config/" + fileName;
}

std::string EncodeProfileValue(std::string_view value)
{
    std::string text(TrimBlanks(value));
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (!text.empty() && ((text.front() == '"' && text.back() == '"') || (text.front() == '\'' && text.back() == '\'')))
        return "\"" + text + "\"";
    return text;
}

std::string DecodeProfileValue(std::string_view value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    value = TrimBlanks(value);
    return std::string(value.substr(0, PrefixOfCharacters(value, kMaxValueCharacters)));
}

// Reads lines as they arrive and keeps the keys of the first section of the
// wanted name; it is done at the next section header after that one, or once
// it has been fed kMaxProfileFileBytes.
//
// Every line is kept to its first kMaxProfileLineBytes. Outside the section a
// longer line is only ever a line that is no section header. Inside it a
// line is kept so that its value reads as the whole line's would: runs of
// blanks are cut to kBlankRunCap, and a line cut at the cap gets the last
// non-blank byte of the part left off, which is all the quote rule asks of a
// value's end, while its first 2047 characters lie well within what is kept.
class SectionScanner {
public:
    SectionScanner(std::string_view section, ProfileSection& out) : section_(section), out_(out) {}

    bool Done() const { return done_ || fed_ >= kMaxProfileFileBytes; }

    void Feed(const char* data, size_t size)
    {
        size = std::min(size, kMaxProfileFileBytes - std::min(fed_, kMaxProfileFileBytes));
        fed_ += size;
        while (size > 0 && !done_) {
            const void* found = std::memchr(data, '\n', size);
            const size_t length = found ? static_cast<size_t>(static_cast<const char*>(found) - data) : size;
            Append(data, length);
            if (!found)
                return;
            EndLine();
            data += length + 1;
            size -= length + 1;
        }
    }

    void Finish()
    {
        if (!done_ && (!line_.empty() || overflow_))
            EndLine();
    }

private:
    void Append(const char* data, size_t length)
    {
        if (inSection_) {
            for (size_t i = 0; i < length; ++i)
                AppendInSection(data[i]);
            return;
        }
        const size_t room = kMaxProfileLineBytes > line_.size() ? kMaxProfileLineBytes - line_.size() : 0;
        line_.append(data, std::min(room, length));
        if (length > room)
            overflow_ = true;
    }

    void AppendInSection(char c)
    {
        if (IsBlank(c)) {
            if (blankRun_ == kBlankRunCap)
                return;
            ++blankRun_;
        } else {
            blankRun_ = 0;
        }
        if (line_.size() < kMaxProfileLineBytes) {
            line_.push_back(c);
            return;
        }
        overflow_ = true;
        if (!IsBlank(c))
            lastLeftOff_ = c;
    }

    void EndLine()
    {
        if (inSection_ && lastLeftOff_ != '\0')
            line_.push_back(lastLeftOff_);
        std::string_view line = line_;
        if (atFileStart_)
            line.remove_prefix(ByteOrderMarkLength(line));
        atFileStart_ = false;
        const ParsedLine parsed = ParseLine(line);
        if (parsed.kind == LineKind::Section) {
            if (inSection_) {
                done_ = true;
            } else if (!overflow_ && EqualIgnoringCase(parsed.name, section_)) {
                inSection_ = true;
                out_.found_ = true;
            }
        } else if (inSection_ && parsed.kind == LineKind::Key) {
            out_.entries_.emplace_back(std::string(parsed.name), std::string(parsed.value));
        }
        line_.clear();
        overflow_ = false;
        blankRun_ = 0;
        lastLeftOff_ = '\0';
    }

    std::string_view section_;
    ProfileSection& out_;
    std::string line_;
    size_t fed_ = 0;
    size_t blankRun_ = 0;
    char lastLeftOff_ = '\0'; // '\0' is a blank, so it stands for none
    bool atFileStart_ = true;
    bool inSection_ = false;
    bool overflow_ = false;
    bool done_ = false;
};

ProfileSection ProfileSection::Load(const std::string& path, std::string_view section)
{
    ProfileSection result;
    struct stat st {};
    const int fd = OpenRegularFile(path, st);
    if (fd < 0)
        return result;
    FileCloser closer(fd);
    SectionScanner scanner(section, result);
    std::vector<char> buffer(64 * 1024);
    while (!scanner.Done()) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ProfileSection();
        }
        if (n == 0)
            break;
        scanner.Feed(buffer.data(), static_cast<size_t>(n));
    }
    scanner.Finish();
    return result;
}

ProfileSection ProfileSection::Parse(std::string_view bytes, std::string_view section)
{
    ProfileSection result;
    SectionScanner scanner(section, result);
    scanner.Feed(bytes.data(), bytes.size());
    scanner.Finish();
    return result;
}

bool ProfileSection::HasKey(std::string_view key) const
{
    return std::any_of(
        entries_.begin(), entries_.end(), [&](const auto& entry) { return EqualIgnoringCase(entry.first, key); });
}

std::string ProfileSection::ReadString(std::string_view key, std::string_view defaultValue) const
{
    for (const auto& [name, value] : entries_) {
        if (EqualIgnoringCase(name, key))
            return DecodeProfileValue(value);
    }
    // The default is taken as a value found in the file would be.
    return DecodeProfileValue(TrimBlanks(defaultValue));
}

ProfileText ProfileText::LoadForWriting(const std::string& path)
{
    struct stat st {};
    const int fd = OpenRegularFile(path, st);
    if (fd < 0) {
        if (errno == ENOENT)
            return ProfileText();
        throw EProfileWriteError(path);
    }
    FileCloser closer(fd);
    // A restore reads no further than the cap, so a save could not keep the
    // rest of a larger file in view: it is left alone as unwritable.
    if (static_cast<uint64_t>(st.st_size) > kMaxProfileFileBytes)
        throw EProfileWriteError(path);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EProfileWriteError(path);
        }
        if (n == 0)
            break;
        bytes.append(buffer.data(), static_cast<size_t>(n));
        if (bytes.size() > kMaxProfileFileBytes)
            throw EProfileWriteError(path);
    }
    return ProfileText(std::move(bytes));
}

void ProfileText::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string encoded = EncodeProfileValue(value);
    bool inSection = false;
    bool found = false;
    size_t insertAt = 0;
    bool insertAfterLineEnd = true;

    size_t pos = ByteOrderMarkLength(bytes_);
    while (pos < bytes_.size()) {
        const size_t newline = bytes_.find('\n', pos);
        const size_t end = newline == std::string::npos ? bytes_.size() : newline;
        const size_t next = newline == std::string::npos ? bytes_.size() : newline + 1;
        const ParsedLine parsed = ParseLine(std::string_view(bytes_).substr(pos, end - pos));
        if (parsed.kind == LineKind::Section) {
            if (inSection)
                break;
            // A header too long for a restore to look at is none for writing
            // either, so that what is written here comes back.
            if (end - pos <= kMaxProfileLineBytes && EqualIgnoringCase(parsed.name, section)) {
                inSection = found = true;
                insertAt = next;
                insertAfterLineEnd = newline != std::string::npos;
            }
        } else if (inSection && (parsed.kind == LineKind::Key || parsed.kind == LineKind::Other)) {
            if (parsed.kind == LineKind::Key && EqualIgnoringCase(parsed.name, key)) {
                const size_t valueStart = pos + parsed.valueStart;
                bytes_.replace(valueStart, next - valueStart, encoded + "\r\n");
                return;
            }
            insertAt = next;
            insertAfterLineEnd = newline != std::string::npos;
        }
        pos = next;
    }

    std::string line;
    line.reserve(key.size() + encoded.size() + 3);
    line.append(key).append("=").append(encoded).append("\r\n");
    if (found) {
        bytes_.insert(insertAt, insertAfterLineEnd ? line : "\r\n" + line);
        return;
    }
    if (bytes_.size() > ByteOrderMarkLength(bytes_) && bytes_.back() != '\n')
        bytes_.append("\r\n");
    bytes_.append("[").append(section).append("]\r\n").append(line);
}

std::string ProfileText::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    return ProfileSection::Parse(bytes_, section).ReadString(key, defaultValue);
}

void ProfileText::Save(const std::string& path) const
{
    try {
        // What a restore would not read whole is not written either.
        if (bytes_.size() > kMaxProfileFileBytes)
            throw EProfileWriteError(path);
        const std::string folder = FolderOf(path);
        if (!MakeFolders(folder))
            throw EProfileWriteError(path);
        // Root may write anywhere; a folder without write bits still counts
        // as read-only, as its owner marked it so.
        if (LacksWriteBits(folder))
            throw EProfileWriteError(path);
        const EntryKind kind = KindOfPath(path);
        if (kind != EntryKind::Missing && kind != EntryKind::RegularFile)
            throw EProfileWriteError(path);
        // What a save killed on a file system without unnamed files left.
        RemoveStaleTemporaries(folder);
        // A settings file that the user linked elsewhere stays linked.
        WriteFileSafely(path, reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size(), LinkHandling::FollowLink);
    } catch (const EProfileWriteError&) {
        throw;
    } catch (const std::exception&) {
        throw EProfileWriteError(path);
    }
}

std::string ReadProfileString(
    const std::string& path, std::string_view section, std::string_view key, std::string_view defaultValue)
{
    return ProfileSection::Load(path, section).ReadString(key, defaultValue);
}

void WriteProfileString(const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    ProfileText text = ProfileText::LoadForWriting(path);
    text.WriteString(section, key, value);
    text.Save(path);
}

} // namespace vellumark
