#pragma once
// What --if-exists makes of an output name that names something already, in
// the words the command tells it with, for a run and for a dry run alike.

#include "cli/CommandLine.h"
#include "cli/PhotoBatches.h"

#include <string>

namespace vellumark::cli {

// The first name beside path that names nothing: photo_New-2.jpg, then -3
// and so on, the number before the extension; empty when none is free. A
// link counts as a name taken, dangling or not.
std::string FreeOutputPath(const std::string& path);

// Why an output was not written: shown is the output as reports name it.
std::string ExistsMessage(IfExists policy, const std::string& shown);
// An original that was damaged at its reading, which only the user replaces.
std::string DamagedMessage(const std::string& detail);
std::string NoFreeNameMessage(const std::string& shown);

// The output of the batch's index-th photo as reports name it: in the folder
// --output gave as the user gave it, else in the photo's folder as given;
// the batch's own name for it, when it has one, wins.
std::string ShownOutput(
    const PhotoBatch& batch, size_t index, const std::string& enginePath, const std::string& outputFolderGiven);

} // namespace vellumark::cli
