#include "cli/OutputPolicy.h"

#include "base/PathParts.h"
#include "engine/run/OutputNames.h"

namespace vellumark::cli {

std::string FreeOutputPath(const std::string& path) { return NumberedFreePath(path, NumberStyle::Hyphenated); }

std::string ExistsMessage(IfExists policy, const std::string& shown)
{
    const std::string flag = kIfExistsFlag;
    if (policy == IfExists::Skip)
        return "passed over: " + shown + " exists (" + flag + "=skip)";
    return "File Exists: " + shown + " is kept (" + flag + "=overwrite replaces it, =skip passes over the photo, " +
        "=rename writes beside it)";
}

std::string DamagedMessage(const std::string& detail)
{
    return detail + " It is kept; " + kIfExistsFlag + "=rename writes the stamped photo beside it.";
}

std::string NoFreeNameMessage(const std::string& shown)
{
    return "File Exists: " + shown + ", and no numbered name beside it is free";
}

std::string ShownOutput(
    const PhotoBatch& batch, size_t index, const std::string& enginePath, const std::string& outputFolderGiven)
{
    if (!batch.shownOutput.empty())
        return batch.shownOutput;
    if (outputFolderGiven.empty())
        return GivenFolderOf(batch.inputs[index]) + BareNameOf(enginePath);
    // A photo of a folder's subfolder has its output in that subfolder below the output folder.
    const std::string& folder = outputFolderGiven;
    return (folder.ends_with('/') ? folder : folder + "/") + GivenFolderOf(batch.names[index]) + BareNameOf(enginePath);
}

} // namespace vellumark::cli
