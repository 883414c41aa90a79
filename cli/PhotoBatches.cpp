#include "cli/PhotoBatches.h"

#include "base/Errors.h"
#include "base/PathParts.h"
#include "engine/listing/FolderListing.h"
#include "engine/listing/PathText.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace vellumark::cli {

namespace {

std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        throw EInOutError::FromErrno(error.value());
    return current.string();
}

std::string WithSlash(const std::string& folder) { return folder.ends_with('/') ? folder : folder + "/"; }

class Resolver {
public:
    Resolver(PointerHost& pointer, bool includeSubfolders, const char* mask, const std::string& outputFolder)
        : pointer_(pointer), includeSubfolders_(includeSubfolders), mask_(mask), start_(CurrentFolder())
    {
        if (!outputFolder.empty())
            outputFolder_ = outputFolder.starts_with('/') ? outputFolder : JoinPath(start_, outputFolder);
    }

    PhotoInputs Resolve(const std::vector<std::string>& paths)
    {
        // Every path is made absolute before any listing moves the current
        // directory; the kernel resolves its ".." and links as the shell's
        // user meant them.
        std::vector<std::string> absolute;
        for (const std::string& path : paths)
            absolute.push_back(path.starts_with('/') ? path : JoinPath(start_, path));
        for (size_t i = 0; i < paths.size(); ++i)
            Take(paths[i], absolute[i]);
        return std::move(inputs_);
    }

private:
    void Take(const std::string& given, const std::string& path)
    {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            inputs_.problems.push_back({given, EInOutError::FromErrno(errno).Message()});
            return;
        }
        if (S_ISDIR(info.st_mode))
            TakeFolder(given, path);
        else if (S_ISREG(info.st_mode))
            TakePhoto(given, path);
        else
            inputs_.problems.push_back({given, EFOpenError(given).Message()});
    }

    void TakeFolder(const std::string& given, const std::string& path)
    {
        FolderListing listing(pointer_, mask_);
        std::vector<std::string> names;
        try {
            listing.ListNamesIn(path, {});
            // Either lists the folder by the mask.
            if (includeSubfolders_) {
                // Else a second run would stamp the first one's outputs.
                listing.SetFolderPassedOver(outputFolder_);
                listing.SetIncludeSubfolders(true);
            } else
                listing.Reread();
        } catch (const Exception& failure) {
            inputs_.problems.push_back({given, failure.Message()});
            return;
        }
        PhotoBatch batch {listing.Folder(), {}, {}, true};
        for (int i = 0; i < listing.Count(); ++i) {
            const std::string& name = listing.Name(i);
            if (!seen_.insert(JoinPath(batch.folder, name)).second)
                continue;
            batch.names.push_back(name);
            batch.inputs.push_back(WithSlash(given) + name);
        }
        if (listing.Count() == 0)
            inputs_.emptyFolders.push_back(given);
        else if (!batch.names.empty())
            inputs_.batches.push_back(std::move(batch));
    }

    void TakePhoto(const std::string& given, const std::string& path)
    {
        const std::string folder = FolderOf(path);
        const std::string name = BareNameOf(path);
        if (!seen_.insert(JoinPath(folder, name)).second)
            return;
        std::vector<PhotoBatch>& batches = inputs_.batches;
        if (batches.empty() || batches.back().allFiles || batches.back().folder != folder)
            batches.push_back({folder, {}, {}, false});
        batches.back().names.push_back(name);
        batches.back().inputs.push_back(given);
    }

    PointerHost& pointer_;
    bool includeSubfolders_;
    const char* mask_;
    std::string start_;
    std::string outputFolder_;
    PhotoInputs inputs_;
    std::set<std::string> seen_;
};

} // namespace

std::string GivenFolderOf(const std::string& input) { return input.substr(0, BareNameStart(input)); }

PhotoInputs ResolvePhotoInputs(const std::vector<std::string>& paths, PointerHost& pointer, bool includeSubfolders,
    const char* mask, const std::string& outputFolder)
{
    return Resolver(pointer, includeSubfolders, mask, outputFolder).Resolve(paths);
}

} // namespace vellumark::cli
