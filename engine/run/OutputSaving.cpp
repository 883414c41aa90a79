// Naming the output of a stamped file and writing it under the overwrite rule.

#include "base/Errors.h"
#include "base/PathParts.h"
#include "base/SafeFileWriter.h"
#include "engine/listing/PathText.h"
#include "engine/run/OutputNames.h"
#include "engine/run/StampEngine.h"

namespace vellumark {

namespace {

// Any entry of that name counts but a folder: a link is there whether or not
// its target is, since writing replaces the link itself.
bool FileExists(const std::string& path)
{
    const TargetKind kind = TargetKindOf(path);
    return kind != TargetKind::Missing && kind != TargetKind::Folder;
}

constexpr std::string_view kRenameSuffix = "_New";

constexpr const char* kOverwriteQuestion = "File Exists. Overwrite?";

std::string DamagedSourceDetail(const std::string& path)
{
    return BareNameOf(path) +
        " is damaged: parts of the picture could not be read and show gray. Replacing it keeps only what "
        "could be read.";
}

// The bare name's base: from after the last "/" up to its last ".", or to
// the end when it has no "." of its own.
struct BaseRange {
    size_t start;
    size_t end;
};

BaseRange BaseOf(const std::string& name)
{
    const size_t start = BareNameStart(name);
    const size_t dot = name.rfind('.');
    return {start, dot == std::string::npos || dot < start ? name.size() : dot};
}

} // namespace

std::string RenamedOutputPath(const std::string& name)
{
    const size_t dot = BaseOf(name).end;
    return name.substr(0, dot) + std::string(kRenameSuffix) + name.substr(dot);
}

bool IsOwnOutputName(const std::string& name)
{
    const BaseRange base = BaseOf(name);
    return std::string_view(name).substr(base.start, base.end - base.start).ends_with(kRenameSuffix);
}

std::string OutputPathOf(const std::string& name, bool rename, const std::string& folder)
{
    std::string path = rename ? RenamedOutputPath(name) : name;
    if (folder.empty())
        return path;
    return JoinPath(folder, BareNameOf(path));
}

void StampEngine::SaveStamped(const std::string& name)
{
    const bool rename = options_.RenameOutput();
    WriteJpeg(OutputPathOf(name, rename, options_.OutputFolder()));
    host_.ProcessEvents();
}

void StampEngine::WriteJpeg(const std::string& path)
{
    if (!workingJpeg_)
        workingJpeg_ = std::make_unique<TJPEGImage>(defaultPixelFormat_);
    TJPEGImage& jpeg = *workingJpeg_;
    jpeg.SetPixelFormat(options_.PixelFormat());
    jpeg.SetPerformance(options_.Performance());
    jpeg.SetProgressiveDisplay(options_.ProgressiveDisplay() ? 1 : 0);
    jpeg.SetGrayscale(options_.Grayscale());
    jpeg.SetProgressiveEncoding(options_.ProgressiveEncoding() ? 1 : 0);
    jpeg.SetCompressionQuality(options_.CompressionQuality());
    // A run reads the Options dialog's choices once, at its start.
    const ExtraOptions extras = running_ ? extras_ : options_.Extras();
    jpeg.SetMetadataChoices({extras.keepMetadata, extras.dropLocation, extras.keepModificationTime});
    const std::string& shownName = running_ ? runFileName_ : path;
    Reencode reencode = extras.reencode;
    if (reencode == Reencode::StampedBlocks) {
        // A source that cannot keep its blocks is saved as by default, and the run says so.
        const std::vector<uint8_t>& source = jpeg.Stream();
        const std::string why = jpeg.HasStream() ? WhyBlocksCannotBeKept(source.data(), source.size()) : "no data";
        if (!why.empty()) {
            reencode = Reencode::All;
            runWholeReencoded_.push_back({shownName, why});
        }
    }
    jpeg.SetReencoding(reencode);
    jpeg.SetStampedArea(stampedArea_);
    if (partOnly_) {
        jpeg.ReplaceBlocksPart(std::move(stampedPart_));
        stampedPart_ = {};
        partOnly_ = false;
    } else {
        jpeg.ReplaceImage(workingImage_);
    }

    bool write = true;
    std::string target = path;
    AwaitOutputsTo(path); // a parallel run's earlier outputs to this name first
    // A photo decoded from damaged data would lose for good what a better
    // reader might still get from it: its original is replaced only when the
    // user says so, whatever "Overwrite" says.
    const bool replacesDamagedSource = loadedDamaged_ && path == loadedPath_;
    if (FileExists(path) && (!options_.OverwriteExisting() || replacesDamagedSource)) {
        AwaitEarlierOutputs(); // the question comes once every earlier file is done
        write = replacesDamagedSource ? host_.ConfirmWithDetail(kOverwriteQuestion, DamagedSourceDetail(path))
                                      : host_.Confirm(kOverwriteQuestion);
        if (!write) {
            // Every earlier output is written, so a name free now stays
            // free for this one.
            target = host_.OutputPathInstead(path);
            write = !target.empty();
        }
    }
    if (running_) {
        if (write && loadedDamaged_)
            runDamaged_.emplace_back(runWritesDecided_, runFileName_);
        runWritesDecided_ += write ? 1 : 0;
        runFilesKept_ += write ? 0 : 1;
    }
    // A refused overwrite encodes nothing and is no failure.
    if (write && pipeline_) {
        HandOverSave(target);
    } else if (write) {
        NamingFile(target, [&] { jpeg.SaveJpegFile(target); });
        if (running_)
            ++runFilesWritten_;
        if (!jpeg.BlocksNotKeptReason().empty())
            runWholeReencoded_.push_back({shownName, jpeg.BlocksNotKeptReason()});
    }
    host_.ProcessEvents();
}

} // namespace vellumark
