#pragma once
// The photos a command line names, in the groups the engine stamps them in:
// a folder's photos as "All files" takes them (its "*.jpg" files by the
// window's listing rules, in the list's order), and photos named one by one
// as a selection of their folder, in the order given. Each group is one
// folder; the same photo named twice is stamped once.

#include "engine/listing/FolderListing.h"
#include "engine/listing/PointerHost.h"

#include <string>
#include <vector>

namespace vellumark::cli {

struct PhotoBatch {
    std::string folder; // absolute
    std::vector<std::string> names; // bare names in the order they are stamped
    // How each photo is named to the user: as given, or the given folder
    // joined with the name.
    std::vector<std::string> inputs;
    bool allFiles = false; // a folder's photos
    // How reports name every output, when not by its path ("-").
    std::string shownOutput {};
};

// A path that names no photo to stamp, with the window's message for it.
struct InputProblem {
    std::string input;
    std::string message;
};

struct PhotoInputs {
    std::vector<PhotoBatch> batches;
    std::vector<InputProblem> problems;
    // The folders given that hold no photo, as given.
    std::vector<std::string> emptyFolders;
};

// Resolves the paths ("-" excepted, which the caller takes) from the current
// directory, which the listing of a folder changes. With includeSubfolders a
// folder's photos are those of its whole tree, named by their paths below it,
// the output folder (as given, from the current directory) not entered; mask
// says which of a folder's files are its photos.
PhotoInputs ResolvePhotoInputs(const std::vector<std::string>& paths, PointerHost& pointer, bool includeSubfolders,
    const char* mask = kPhotoMask, const std::string& outputFolder = {});

// The input's folder part as the user gave it, "" or ending in "/".
std::string GivenFolderOf(const std::string& input);

} // namespace vellumark::cli
