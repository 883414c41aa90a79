#pragma once
// The model behind the window's file list: the listed folder, the mask, the
// bare entry names in case-insensitive order, the selection and the focus
// entry. Every completed listing makes Folder the process's current
// directory, so a bare listed name opens the listed file.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vellumark {

class PointerHost;

// The window's mask: a folder's photos are its "*.jpg" files.
inline constexpr const char* kPhotoMask = "*.jpg";
// "All photos": the JPEGs and the other formats the codec reads.
inline constexpr const char* kAllPhotosMask = "*.jpg;*.jpeg;*.jpe;*.png;*.tif;*.tiff;*.webp;*.heic;*.heif;*.hif";
inline const char* PhotoMaskFor(bool allPhotos) { return allPhotos ? kAllPhotosMask : kPhotoMask; }

class FolderListing {
public:
    // Folder starts as the process's current directory, or empty when that
    // has been removed (Reread then lists nothing); nothing is listed until
    // Reread.
    explicit FolderListing(PointerHost& host, std::string mask = "*.*");

    const std::string& Folder() const { return folder_; }
    const std::string& Mask() const { return mask_; }
    // Sets the mask and re-lists when it differs (compared with regard to case).
    // An explicit mask is kept across folders.
    void SetMask(const std::string& mask);

    // With subfolders, the listing takes the photos of every subfolder too,
    // each entry the path below Folder ("Trip/Day 1/IMG_1.jpg"): a folder's
    // own files in the list's order, then each subfolder's, in the order of
    // their names. Hidden folders and links to folders are not entered, nor
    // a folder reached twice, nor one that cannot be opened. A file's name as
    // the mask still lists that file alone. Re-lists when it changes.
    void SetIncludeSubfolders(bool include);
    bool IncludeSubfolders() const { return includeSubfolders_; }
    // A folder the tree does not enter, such as the one the outputs go into,
    // which would otherwise be stamped again by the next run: a path relative
    // to Folder or a whole one; empty for none. Re-lists a tree when it
    // changes.
    void SetFolderPassedOver(const std::string& path);

    // Lists Folder again with Mask. Throws EInOutError when the folder cannot
    // be entered; the entries then stay as they were.
    void Reread();
    // The same, the focus entry then being the entry of this name when it is
    // listed (position 0 otherwise).
    void Reread(const std::string& focusName);
    // Applies a typed or chosen path (the folder box's text).
    void SetFolder(const std::string& text);
    // For a front end that names its folder and files itself, without the
    // folder box's rules: enters folder (a path taken as it is), makes the
    // platform's name of it Folder, and lists these bare names of it in the
    // order given, whether or not Mask takes them; Reread lists it by Mask
    // again. Throws EInOutError when folder cannot be entered, and leaves
    // everything as it was then. Does nothing while held.
    void ListNamesIn(const std::string& folder, std::vector<std::string> names);
    // Folder + "/" + the focus entry when it is selected, else "".
    std::string SelectedPath() const;

    int Count() const { return static_cast<int>(entries_.size()); }
    // Throw EListError "List index out of bounds (%d)" for a position without entry.
    const std::string& Name(int index) const;
    bool Selected(int index) const;
    int SelectedCount() const;
    int FocusIndex() const { return focus_; }

    // Selection changes forwarded from the window.
    void SetSelected(int index, bool selected);
    void SetFocusIndex(int index);
    void ClearSelection();

    // While held (during a stamp run) SetFolder, SetMask and Reread do nothing,
    // so the run's positions and bare names stay valid.
    void SetHeld(bool held) { held_ = held; }
    bool Held() const { return held_; }

    // Called after the entries were replaced by a re-read.
    void SetEntriesChangedCallback(std::function<void()> callback) { entriesChanged_ = std::move(callback); }

private:
    // The names in the current directory that match mask, sorted, with its
    // subfolders' for a tree; a failure names the current directory as folder.
    std::vector<std::string> ListCurrentDirectory(const std::string& mask, const std::string& folder, bool tree);
    // Enters folder and lists it with mask; on failure goes back to Folder
    // and changes nothing.
    std::vector<std::string> ListFolder(const std::string& folder, const std::string& mask, bool tree);
    bool ListsTree(const std::optional<std::string>& maskBeforeFileName) const;
    void ReplaceEntries(std::vector<std::string> entries);
    // The entry of this name: the exact one, else the first without regard to case; -1 when none.
    int FindEntry(const std::string& name) const;
    void CheckIndex(int index) const;

    PointerHost& host_; // for the busy pointer of a long listing
    std::string folder_;
    std::string mask_;
    std::vector<std::string> entries_;
    std::vector<bool> selected_;
    int selectedCount_ = 0;
    int focus_ = 0;
    bool held_ = false;
    bool includeSubfolders_ = false;
    std::string passedOver_;
    // While a file name is the mask: the mask it replaced, which comes back
    // when another folder is listed.
    std::optional<std::string> maskBeforeFileName_;
    std::function<void()> entriesChanged_;
};

} // namespace vellumark
