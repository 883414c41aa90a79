#pragma once
// The outputs of a run worked out before it starts, when a folder or a name
// pattern of the user's may make two photos' outputs meet: two outputs of one
// name, or an output that would replace another photo of the run before that
// photo is stamped. Either stops the run before anything is written.

#include "engine/run/OutputNames.h"
#include "engine/run/TextFields.h"

#include <functional>
#include <string>
#include <vector>

namespace vellumark {

// Two photos of a run whose outputs meet.
class EOutputClash : public EOutputName {
public:
    using EOutputName::EOutputName;
};

struct PlannedOutput {
    std::string source; // the listed name
    std::string output; // as OutputPathOf gives it
};

// Throws EOutputClash naming the first pair that meets, in the run's order:
// two outputs of one path, or an output at another source's path. Relative
// paths are taken from folder; names are compared without regard to case
// where foldsCase says the file system of the output's folder does so. An
// output that is an existing file is compared by the file itself too, which
// finds links and hard links to a source.
void CheckOutputClashes(const std::vector<PlannedOutput>& planned, const std::string& folder,
    const std::function<bool(const std::string& folder)>& foldsCase);

// Whether the file system holding path, or its nearest existing folder, finds
// names without regard to case (FAT, exFAT, NTFS, SMB shares, HFS+, and ext4
// or F2FS folders with case folding on).
bool FileSystemFoldsCase(const std::string& path);

// The text fields of a listed file for its output's name, read before the
// run: from the file's markers before its picture data when the pattern
// reads the photo, else the name and number alone. A file that cannot be
// read gives the values of a photo without information.
TextFieldValues OutputFieldValues(const std::string& path, int number, bool readsPhoto);

} // namespace vellumark
