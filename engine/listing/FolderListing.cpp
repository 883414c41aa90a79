#include "engine/listing/FolderListing.h"

#include "base/CaseFolding.h"
#include "base/Errors.h"
#include "base/FileChecks.h"
#include "base/PathParts.h"
#include "engine/listing/NameCollation.h"
#include "engine/listing/PathText.h"
#include "engine/listing/PointerHost.h"
#include "engine/listing/Wildcard.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark {

namespace {

// A name lands at this position of the sorted list once this many plus one
// names are gathered; from then on a long listing shows the busy pointer.
constexpr size_t kBusyPointerPosition = 100;

// The table's message for a folder that cannot be entered or read; a folder
// the user may not open is named, as "File access denied" alone leaves open
// which folder of a path it was.
EInOutError FolderFailure(int errnum, const std::string& folder)
{
    const EInOutError failure = EInOutError::FromErrno(errnum);
    if (failure.Code() != 5)
        return failure;
    return EInOutError(5, failure.Message() + ": " + CleanPath(folder));
}

// Enters path; shown names it in a failure (path itself when empty).
void EnterFolder(const std::string& path, const std::string& shown = {})
{
    if (::chdir(path.c_str()) != 0)
        throw FolderFailure(errno, shown.empty() ? path : shown);
}

std::string CurrentFolder()
{
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return buffer;
        }
        if (errno != ERANGE)
            throw EInOutError::FromErrno(errno);
        buffer.resize(buffer.size() * 2);
    }
}

// Enters a folder named relative to the current directory, which a failure
// names it under.
void EnterLastPart(const std::string& name)
{
    if (::chdir(name.c_str()) == 0)
        return;
    const int errnum = errno;
    std::string shown = name;
    try {
        shown = JoinPath(CurrentFolder(), name);
    } catch (const EInOutError&) {
    }
    throw FolderFailure(errnum, shown);
}

// Puts the current directory back at a folder on leaving the scope; a folder
// that no longer exists is left as it is.
class ReturnToFolder {
public:
    explicit ReturnToFolder(const std::string& folder) : folder_(folder) {}
    ~ReturnToFolder()
    {
        if (active_)
            (void)::chdir(folder_.c_str());
    }
    void Dismiss() { active_ = false; }

private:
    const std::string& folder_;
    bool active_ = true;
};

// Shows the busy pointer once a listing grows long and restores the noted
// pointer however the listing ends.
class BusyPointerScope {
public:
    explicit BusyPointerScope(PointerHost& host) : host_(host), noted_(host.Pointer()) {}
    ~BusyPointerScope()
    {
        if (busy_)
            host_.SetPointer(noted_);
    }
    void Engage()
    {
        if (!busy_) {
            busy_ = true;
            host_.SetPointer(PointerShape::Busy);
        }
    }

private:
    PointerHost& host_;
    PointerShape noted_;
    bool busy_ = false;
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

enum class EntryType { Skipped, File, Folder };

// Regular files and links to them are files; folders are entered only as
// themselves, never through a link, so a link cannot lead the listing
// elsewhere or round in a loop. Devices, pipes, sockets and dangling links
// are skipped.
EntryType TypeOfEntry(DIR* dir, const dirent& entry)
{
    unsigned char type = entry.d_type;
    struct stat info;
    if (type == DT_UNKNOWN) {
        if (::fstatat(::dirfd(dir), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryType::Skipped;
        type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : 0;
    }
    if (type == DT_REG)
        return EntryType::File;
    if (type == DT_DIR)
        return EntryType::Folder;
    if (type == DT_LNK && ::fstatat(::dirfd(dir), entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
        return EntryType::File;
    return EntryType::Skipped;
}

// A folder's identity, so that one reached twice (through a bind mount) is
// listed once.
using FolderIdentity = std::pair<dev_t, ino_t>;

// Gathers the listing's names from one folder and, for a tree, from its
// subfolders: each folder's own files in the list's order, then its
// subfolders one after another in the order of their names, each entry
// prefixed with its folder's path relative to the listed folder.
class NameGathering {
public:
    NameGathering(WildcardMask& patterns, BusyPointerScope& pointer, bool tree)
        : patterns_(patterns), pointer_(pointer), tree_(tree)
    {
    }

    void Gather(DIR* dir, const std::string& prefix)
    {
        std::vector<std::string> files;
        std::vector<std::string> folders;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry) {
                if (errno != 0)
                    throw EInOutError::FromErrno(errno);
                break;
            }
            const std::string_view name(entry->d_name);
            if (name.empty() || name.front() == '.')
                continue;
            // Only a tree needs to know the type of a name no pattern takes.
            const size_t matches = patterns_.CountMatches(name);
            if (matches == 0 && !tree_)
                continue;
            const EntryType type = TypeOfEntry(dir, *entry);
            if (type == EntryType::Folder && tree_) {
                folders.emplace_back(name);
            } else if (type == EntryType::File) {
                for (size_t i = 0; i < matches; ++i) {
                    files.emplace_back(name);
                    if (names_.size() + files.size() > kBusyPointerPosition)
                        pointer_.Engage();
                }
            }
        }
        SortNames(files);
        for (std::string& file : files)
            names_.push_back(prefix + file);
        if (folders.empty())
            return;
        SortNames(folders);
        for (const std::string& folder : folders)
            GatherSubfolder(::dirfd(dir), folder, prefix + folder + "/");
    }

    // Notes the listed folder, so that a bind mount of it inside the tree is
    // not entered.
    void NoteEntered(int fd)
    {
        struct stat info;
        if (::fstat(fd, &info) == 0)
            entered_.insert({info.st_dev, info.st_ino});
    }

    // Notes a folder the tree is not to enter; nothing when it names none.
    void NotePassedOver(const std::string& path)
    {
        struct stat info;
        if (!path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            entered_.insert({info.st_dev, info.st_ino});
    }

    std::vector<std::string> Take() { return std::move(names_); }

private:
    // A subfolder that cannot be opened, or is entered already, is left out:
    // the rest of the tree is still listed.
    void GatherSubfolder(int parent, const std::string& name, const std::string& prefix)
    {
        const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info;
        if (::fstat(fd, &info) != 0 || !entered_.insert({info.st_dev, info.st_ino}).second) {
            ::close(fd);
            return;
        }
        std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
        if (!dir) {
            ::close(fd);
            return;
        }
        Gather(dir.get(), prefix);
    }

    WildcardMask& patterns_;
    BusyPointerScope& pointer_;
    const bool tree_;
    std::vector<std::string> names_;
    std::set<FolderIdentity> entered_;
};

} // namespace

FolderListing::FolderListing(PointerHost& host, std::string mask) : host_(host), mask_(std::move(mask))
{
    // Started in a folder that has since been removed, there is no folder to
    // list: nothing is listed until a folder is set.
    try {
        folder_ = CurrentFolder();
    } catch (const EInOutError&) {
    }
}

std::vector<std::string> FolderListing::ListCurrentDirectory(
    const std::string& mask, const std::string& folder, bool tree)
{
    WildcardMask patterns(mask);
    std::unique_ptr<DIR, DirCloser> dir(::opendir("."));
    if (!dir)
        throw FolderFailure(errno, folder);

    BusyPointerScope pointer(host_);
    // One pass over each folder serves every pattern: a name is added once
    // for each pattern it matches, and a sort gives the list's order.
    NameGathering gathering(patterns, pointer, tree);
    if (tree) {
        gathering.NoteEntered(::dirfd(dir.get()));
        // Relative to the listed folder, which is the current directory here.
        gathering.NotePassedOver(passedOver_);
    }
    gathering.Gather(dir.get(), {});
    return gathering.Take();
}

std::vector<std::string> FolderListing::ListFolder(const std::string& folder, const std::string& mask, bool tree)
{
    ReturnToFolder back(folder_);
    EnterFolder(folder);
    std::vector<std::string> names = ListCurrentDirectory(mask, folder, tree);
    back.Dismiss();
    return names;
}

void FolderListing::ReplaceEntries(std::vector<std::string> entries)
{
    entries_ = std::move(entries);
    selected_.assign(entries_.size(), false);
    selectedCount_ = 0;
    focus_ = 0;
}

void FolderListing::Reread() { Reread(std::string()); }

void FolderListing::Reread(const std::string& focusName)
{
    if (held_)
        return;
    if (folder_.empty()) {
        ReplaceEntries({});
    } else {
        EnterFolder(folder_);
        ReplaceEntries(ListCurrentDirectory(mask_, folder_, ListsTree(maskBeforeFileName_)));
    }
    if (!focusName.empty())
        focus_ = std::max(FindEntry(focusName), 0);
    if (entriesChanged_)
        entriesChanged_();
}

void FolderListing::SetMask(const std::string& mask)
{
    if (held_ || mask == mask_)
        return;
    maskBeforeFileName_.reset();
    // The mask stays even when the folder cannot be listed now, so the next
    // listing uses it.
    mask_ = mask;
    Reread();
}

void FolderListing::SetIncludeSubfolders(bool include)
{
    if (includeSubfolders_ == include)
        return;
    // Kept while held too, so that the re-read at a run's end lists by it.
    includeSubfolders_ = include;
    Reread();
}

void FolderListing::SetFolderPassedOver(const std::string& path)
{
    if (passedOver_ == path)
        return;
    passedOver_ = path;
    if (includeSubfolders_)
        Reread();
}

bool FolderListing::ListsTree(const std::optional<std::string>& maskBeforeFileName) const
{
    // A file's name as the mask lists that file alone, not its namesakes below.
    return includeSubfolders_ && !maskBeforeFileName;
}

void FolderListing::SetFolder(const std::string& text)
{
    if (held_ || text.empty() || text == SelectedPath())
        return;
    if (text.find('\0') != std::string::npos)
        throw EInOutError(3, "Invalid filename");

    // Find the folder the text names, working from Folder whatever the
    // current directory is, and come back to Folder.
    const FolderText parts = SplitFolderText(text);
    std::string lastPart = parts.lastPart;
    const bool wildcard = HasWildcard(lastPart);
    std::string newFolder;
    {
        ReturnToFolder back(folder_);
        const std::string& part = parts.folderPart;
        // An empty folder part ("[]") names nothing and fails as such;
        // without a Folder a relative part stands on the current directory.
        EnterFolder(part.empty() || part.front() == '/' || folder_.empty() ? part : JoinPath(folder_, part));
        if (!lastPart.empty() && !wildcard && !IsRegularFile(lastPart)) {
            EnterLastPart(lastPart);
            lastPart.clear();
        }
        newFolder = CurrentFolder();
    }

    // Spellings of Folder (a trailing "/", "." or a detour through "..") do
    // not re-list. On this platform two names that differ in case are two
    // folders, so sameness is the folder's identity, not its text.
    const bool sameFolder = SameEntry(newFolder, folder_);
    std::string newMask = mask_;
    std::optional<std::string> maskBeforeFileName = maskBeforeFileName_;
    std::string focusName;
    if (wildcard) {
        newMask = lastPart;
        maskBeforeFileName.reset();
    } else if (!lastPart.empty()) {
        // A file: focus it; unless it is already selected, list only it.
        const int index = sameFolder ? FindEntry(lastPart) : -1;
        if (index >= 0 && selected_[static_cast<size_t>(index)]) {
            focus_ = index;
            return;
        }
        if (!maskBeforeFileName)
            maskBeforeFileName = mask_;
        newMask = lastPart;
        focusName = lastPart;
    } else if (!sameFolder && maskBeforeFileName) {
        // A file's name as the mask serves its own folder only; kept, it
        // would list nothing in every later folder.
        newMask = *maskBeforeFileName;
        maskBeforeFileName.reset();
    }

    const bool relist = !sameFolder || newMask != mask_;
    if (relist) {
        std::vector<std::string> names = ListFolder(newFolder, newMask, ListsTree(maskBeforeFileName));
        folder_ = newFolder;
        mask_ = newMask;
        ReplaceEntries(std::move(names));
    }
    maskBeforeFileName_ = std::move(maskBeforeFileName);
    if (!focusName.empty()) {
        const int index = FindEntry(focusName);
        if (index >= 0)
            focus_ = index;
    }
    if (relist && entriesChanged_)
        entriesChanged_();
}

void FolderListing::ListNamesIn(const std::string& folder, std::vector<std::string> names)
{
    if (held_)
        return;
    {
        ReturnToFolder back(folder_);
        EnterFolder(folder);
        folder_ = CurrentFolder();
        back.Dismiss();
    }
    // A file's name as the mask served the folder it was typed for.
    if (maskBeforeFileName_) {
        mask_ = *maskBeforeFileName_;
        maskBeforeFileName_.reset();
    }
    ReplaceEntries(std::move(names));
    if (entriesChanged_)
        entriesChanged_();
}

std::string FolderListing::SelectedPath() const
{
    if (focus_ < 0 || focus_ >= Count() || !selected_[static_cast<size_t>(focus_)])
        return "";
    return JoinPath(folder_, entries_[static_cast<size_t>(focus_)]);
}

int FolderListing::FindEntry(const std::string& name) const
{
    int folded = -1;
    for (int i = 0; i < Count(); ++i) {
        const std::string& entry = entries_[static_cast<size_t>(i)];
        if (entry == name)
            return i;
        if (folded < 0 && EqualIgnoringCase(entry, name))
            folded = i;
    }
    return folded;
}

void FolderListing::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::IndexOutOfBounds(index);
}

const std::string& FolderListing::Name(int index) const
{
    CheckIndex(index);
    return entries_[static_cast<size_t>(index)];
}

bool FolderListing::Selected(int index) const
{
    CheckIndex(index);
    return selected_[static_cast<size_t>(index)];
}

int FolderListing::SelectedCount() const { return selectedCount_; }

void FolderListing::SetSelected(int index, bool selected)
{
    CheckIndex(index);
    const size_t i = static_cast<size_t>(index);
    if (selected_[i] != selected) {
        selectedCount_ += selected ? 1 : -1;
        selected_[i] = selected;
    }
}

void FolderListing::SetFocusIndex(int index)
{
    CheckIndex(index);
    focus_ = index;
}

void FolderListing::ClearSelection()
{
    selected_.assign(selected_.size(), false);
    selectedCount_ = 0;
}

} // namespace vellumark
