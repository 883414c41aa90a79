// Working out a run's outputs before it starts, and finding where they meet.

#include "engine/run/OutputPlan.h"

#include "base/CaseFolding.h"
#include "base/FileCloser.h"
#include "base/PathParts.h"
#include "engine/codec/PhotoReading.h"
#include "engine/listing/PathText.h"

#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <optional>
#include <unistd.h>

namespace vellumark {

namespace {

// Far more than the markers before any photo's picture data take.
constexpr size_t kMaxHeaderBytes = 16u << 20;

// Holds folded or raw units alike, so that names from folders that fold case and from folders that
// do not can share one map.
struct Key {
    std::u32string text;
    bool operator<(const Key& other) const { return text < other.text; }
};

// An absolute path ignores folder, and with an empty folder a relative path stays relative; both
// are cleaned so that two spellings of one path compare equal.
std::string AbsoluteIn(const std::string& folder, const std::string& path)
{
    return CleanPath(path.starts_with('/') || folder.empty() ? path : JoinPath(folder, path));
}

// stat follows links, so a link to a photo gives the photo's own device and inode, as a hard link
// does.
std::optional<std::pair<dev_t, ino_t>> FileOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return std::make_pair(info.st_dev, info.st_ino);
}

// The file's bytes up to and with its first start of scan, or its whole
// head when it is no JPEG file: where the information is.
std::vector<uint8_t> ReadMarkers(const std::string& path)
{
    std::vector<uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    const FileCloser closer(fd);
    // Appends up to count bytes to what is held. At the end of the file or on an error it keeps
    // the bytes that came and returns false, which ends the reading.
    const auto take = [&](size_t count) {
        const size_t old = bytes.size();
        bytes.resize(old + count);
        size_t got = 0;
        while (got < count) {
            const ssize_t n = ::read(fd, bytes.data() + old + got, count - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(old + got);
        return got == count;
    };
    if (!take(2) || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return bytes;
    // Each turn takes a marker's two bytes and its two length bytes, then the segment's body. The
    // limit is tested only between segments, so the last one may run past it.
    while (bytes.size() < kMaxHeaderBytes && take(4)) {
        const size_t at = bytes.size() - 4;
        // The four bytes just taken stay in the result, so the start of scan itself is included.
        if (bytes[at] != 0xFF || bytes[at + 1] == 0xDA)
            break;
        // The length is big-endian and counts its own two bytes: 00 10 is 16, which leaves 14 to
        // take. Below 2, the subtraction would wrap round.
        const size_t length = static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || !take(length - 2))
            break;
    }
    return bytes;
}

} // namespace

// Goes over the photos twice: first it gathers every source, then it checks each output against
// them. An output may land on a photo that comes later in the run, so one pass would not do.
void CheckOutputClashes(const std::vector<PlannedOutput>& planned, const std::string& folder,
    const std::function<bool(const std::string& folder)>& foldsCase)
{
    std::map<std::string, bool> folds; // by folder, asked once each
    const auto keyOf = [&](const std::string& path) {
        const std::string absolute = AbsoluteIn(folder, path);
        const std::string parent = FolderOf(absolute);
        auto found = folds.find(parent);
        if (found == folds.end())
            found = folds.emplace(parent, foldsCase(parent)).first;
        if (found->second)
            return Key {FoldedText(absolute).Units()};
        // Each byte becomes one unit without decoding, so names that differ in a single byte stay
        // apart.
        return Key {std::u32string(absolute.begin(), absolute.end())};
    };

    std::map<Key, size_t> sources;
    std::map<std::pair<dev_t, ino_t>, size_t> sourceFiles;
    for (size_t i = 0; i < planned.size(); ++i) {
        // emplace keeps the first photo when a source is listed twice; the index tells a photo's
        // own source from another's.
        sources.emplace(keyOf(planned[i].source), i);
        if (const auto file = FileOf(AbsoluteIn(folder, planned[i].source)))
            sourceFiles.emplace(*file, i);
    }
    std::map<Key, size_t> outputs;
    for (size_t i = 0; i < planned.size(); ++i) {
        const PlannedOutput& one = planned[i];
        const Key key = keyOf(one.output);
        // When the key is taken, earlier points at the photo that claimed the output first, which
        // the message names first.
        const auto [earlier, added] = outputs.emplace(key, i);
        if (!added) {
            throw EOutputClash(planned[earlier->second].source + " and " + one.source + " would both be saved as " +
                one.output + "; nothing was stamped");
        }
        std::optional<size_t> other;
        // An output at its own source's path is no clash here: without rename and folder that is
        // the normal case.
        if (const auto source = sources.find(key); source != sources.end() && source->second != i)
            other = source->second;
        else if (const auto file = FileOf(AbsoluteIn(folder, one.output))) {
            // Catches what the names cannot show: if b_New.jpg is a link to a.jpg, the paths
            // differ but device and inode are those of a.jpg.
            if (const auto held = sourceFiles.find(*file); held != sourceFiles.end() && held->second != i)
                other = held->second;
        }
        if (other) {
            throw EOutputClash("The stamped " + one.source + " would be saved as " + one.output + ", over " +
                planned[*other].source + ", a photo this run stamps too; nothing was stamped");
        }
    }
}

bool FileSystemFoldsCase(const std::string& path)
{
    std::string existing = CleanPath(AbsolutePath(path));
    struct stat info {};
    // The output folder may not be made yet, so this climbs to the nearest folder that exists. The
    // path is absolute, so the climb ends at "/" at the latest.
    while (::stat(existing.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (existing == "/")
            return false;
        existing = FolderOf(existing);
    }
    struct statfs system {};
    if (::statfs(existing.c_str(), &system) != 0)
        return false;
    switch (static_cast<unsigned long>(system.f_type)) {
    case MSDOS_SUPER_MAGIC:
    case 0x2011BAB0UL: // exFAT
    case 0x5346544EUL: // NTFS
    case 0x7366746EUL: // ntfs3
    case SMB_SUPER_MAGIC:
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x4244UL: // HFS
    case 0x482BUL: // HFS+
        return true;
    default:
        break;
    }
    // ext4 and F2FS fold names in the folders marked so.
    const int fd = ::open(existing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const FileCloser closer(fd);
    int flags = 0;
    // A file system that does not answer the request counts as one that tells case apart.
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
}

namespace {

// A photo of another format keeps its EXIF elsewhere: read whole (up to
// kMaxOtherPhotoBytes), its EXIF as the markers a JPEG's would be.
constexpr size_t kMaxOtherPhotoBytes = size_t {256} << 20;

std::vector<uint8_t> OtherPhotoTags(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const FileCloser closer(fd);
    struct stat info {};
    // Asked of the open descriptor, so the file measured is the file read, and the size is checked
    // before that much memory is taken.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > kMaxOtherPhotoBytes)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // The file may have become shorter since it was measured; only the bytes that came are looked
    // at.
    bytes.resize(got);
    const PhotoFormat format = PhotoFormatOf(bytes.data(), bytes.size());
    if (format == PhotoFormat::Jpeg || format == PhotoFormat::Unknown)
        return {};
    return ExifAsJpegMarkers(ReadOtherPhotoExif(format, bytes.data(), bytes.size()));
}

} // namespace

TextFieldValues OutputFieldValues(const std::string& path, int number, bool readsPhoto)
{
    // The name stays empty here because the pattern's expansion fills it in from the listed name.
    if (!readsPhoto) {
        TextFieldValues values;
        values.number = number;
        return values;
    }
    std::vector<uint8_t> markers = ReadMarkers(path);
    // Two bytes that are not a JPEG's start send the photo to the second reader, whose result
    // replaces the head read so far. A file that could not be opened leaves markers empty and
    // skips this.
    if (markers.size() >= 2 && (markers[0] != 0xFF || markers[1] != 0xD8))
        markers = OtherPhotoTags(path);
    return FieldValuesOf(path, markers.data(), markers.size(), number);
}

} // namespace vellumark
