// Naming the output of a stamped file and writing it under the overwrite rule.

#include "base/Errors.h"
#include "base/PathParts.h"
#include "base/SafeFileWriter.h"
#include "engine/listing/PathText.h"
#include "engine/run/CreditFields.h"
#include "engine/run/JpegOutputName.h"
#include "engine/run/OutputNames.h"
#include "engine/run/OutputPlan.h"
#include "engine/run/StampEngine.h"

#include <filesystem>
#include <system_error>

namespace vellumark {

namespace {

// Any entry of that name counts but a folder: a link is there whether or not
// its target is, since writing replaces the link itself.
bool FileExists(const std::string& path)
{
    const TargetKind kind = TargetKindOf(path);
    return kind != TargetKind::Missing && kind != TargetKind::Folder;
}

constexpr const char* kOverwriteQuestion = "File Exists. Overwrite?";

std::string DamagedSourceDetail(const std::string& path)
{
    return BareNameOf(path) +
        " is damaged: parts of the picture could not be read and show gray. Replacing it keeps only what "
        "could be read.";
}

std::string NamesakeDetail(const std::string& path, const std::string& source)
{
    return BareNameOf(path) + " is another photo than " + BareNameOf(source) +
        ": replacing it loses that photo, not the original of this one.";
}

// Whether the user's folder or name pattern may make outputs meet.
bool NamesOutputsOwnWay(const ExtraOptions& extras)
{
    return !extras.saveInto.empty() || extras.namePattern != kDefaultNamePattern;
}

// Where the user's folder is missing, it is made, with the folders above it.
void MakeFolderOf(const std::string& path)
{
    const std::string folder = FolderOf(path);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error && TargetKindOf(folder) != TargetKind::Folder) {
        EStreamError failure("Cannot create folder " + folder);
        failure.SetReason(SystemReason(error.value()));
        failure.SetFilePath(AbsolutePath(folder));
        throw failure;
    }
}

} // namespace

void StampEngine::PlanOutputs()
{
    // A photo of another format gives a JPEG name that another photo's
    // output, or another photo, may have: a.png and a.jpg give a_New.jpg.
    if (!NamesOutputsOwnWay(extras_) && !readsAllPhotos_)
        return;
    plannedRename_ = options_.RenameOutput();
    const OutputNaming naming = NamingOf(extras_);
    // Without rename and folder every output is its own source.
    if (!plannedRename_ && naming.folder.empty() && !readsAllPhotos_)
        return;
    const bool readsPhoto = plannedRename_ && PatternReadsPhoto(naming.pattern);
    std::vector<PlannedOutput> planned;
    std::map<int, std::string> outputs;
    int number = 0;
    for (const int position : ScopePositions()) {
        ++number;
        // A position without an entry fails at its turn, as it always has.
        if (position < 0 || position >= listing_.Count() || outputs.contains(position))
            continue;
        const std::string& name = listing_.Name(position);
        std::string output = OutputPathOf(name, plannedRename_, naming, OutputFieldValues(name, number, readsPhoto));
        // Told by the name alone: the photo is not read yet.
        if (NamedAsJpeg(name))
            output = WithJpegExtension(output);
        outputs.emplace(position, output);
        planned.push_back({name, output});
    }
    CheckOutputClashes(planned, listing_.Folder(), &FileSystemFoldsCase);
    plannedOutputs_ = std::move(outputs);
}

std::string StampEngine::OutputPathFor(const std::string& name, bool rename, const ExtraOptions& extras)
{
    if (!NamesOutputsOwnWay(extras))
        return OutputPathOf(name, rename, options_.OutputFolder());
    if (running_ && rename == plannedRename_) {
        if (const auto planned = plannedOutputs_.find(runFileIndex_); planned != plannedOutputs_.end())
            return planned->second;
    }
    TextFieldValues fields;
    fields.number = fileNumber_;
    if (rename && PatternReadsPhoto(extras.namePattern)) {
        static const ByteBuffer kNoBytes;
        const ByteBuffer& bytes = workingJpeg_ ? workingJpeg_->TagBytes() : kNoBytes;
        fields = FieldValuesOf(loadedPath_, bytes.data(), bytes.size(), fileNumber_, keptWidth_, keptHeight_);
    }
    return OutputPathOf(name, rename, NamingOf(extras), fields);
}

bool StampEngine::NamedAsJpeg(const std::string& name) const { return readsAllPhotos_ && HasOtherPhotoExtension(name); }

OutputNaming StampEngine::NamingOf(const ExtraOptions& extras)
{
    // The window's folder, else the one a front end gives.
    return {extras.saveInto.empty() ? options_.OutputFolder() : extras.saveInto, extras.namePattern};
}

void StampEngine::SaveStamped(const std::string& name)
{
    const bool rename = options_.RenameOutput();
    // A run reads the Options dialog's choices once, at its start.
    ExtraOptions outside;
    if (!running_)
        outside = options_.Extras();
    const ExtraOptions& extras = running_ ? extras_ : outside;
    std::string path = OutputPathFor(name, rename, extras);
    // A photo of another format is written as a JPEG, and named as one.
    if (NamedAsJpeg(name) || (workingJpeg_ && workingJpeg_->SourceFormat() != PhotoFormat::Jpeg))
        path = WithJpegExtension(path);
    if (!extras.saveInto.empty())
        MakeFolderOf(path);
    host_.OutputNamed(path);
    WriteJpeg(path);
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
    // The credits' fields read the source's bytes, which the picture handed over below replaces;
    // the markers an output written before kept serve as that output did.
    const PhotoCredits credits =
        CreditsOfPhoto(extras, loadedPath_, jpeg.Stream(), fileNumber_, keptWidth_, keptHeight_);
    jpeg.SetMetadataChoices({extras.keepMetadata, extras.dropLocation, extras.keepModificationTime, credits});
    const std::string& shownName = running_ ? runFileName_ : path;
    Reencode reencode = extras.reencode;
    if (reencode == Reencode::StampedBlocks && jpeg.DecodedResized()) {
        // A resized photo has no blocks to keep; the run says so once, not for every photo.
        reencode = Reencode::All;
        runResizedWhole_ += running_ ? 1 : 0;
    } else if (reencode == Reencode::StampedBlocks) {
        // A source that cannot keep its blocks is saved as by default, and the run says so.
        const ByteBuffer& source = jpeg.Stream();
        const std::string why = jpeg.SourceFormat() != PhotoFormat::Jpeg
            ? std::string("a ") + PhotoFormatName(jpeg.SourceFormat()) + " photo has no JPEG blocks to keep"
            : jpeg.HasStream() ? WhyBlocksCannotBeKept(source.data(), source.size())
                               : "no data";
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
    bool numbered = false;
    std::string target = path;
    AwaitOutputsTo(path); // a parallel run's earlier outputs to this name first
    // A photo decoded from damaged data would lose for good what a better
    // reader might still get from it: its original is replaced only when the
    // user says so, whatever "Overwrite" or "Replace all" say.
    const bool replacesDamagedSource = loadedDamaged_ && path == loadedPath_;
    // A photo of another format saved under its own name becomes photo.jpg:
    // a file of that name is another photo, never this one's original, and
    // is replaced only when the user says so, whatever "Overwrite" or
    // "Replace all" say.
    const bool replacesNamesake =
        jpeg.SourceFormat() != PhotoFormat::Jpeg && path != loadedPath_ && path == WithJpegExtension(loadedPath_);
    if (FileExists(path)) {
        const WhenFileExists policy = extras.whenFileExists;
        if (policy == WhenFileExists::KeepAll) {
            write = false;
        } else if (policy == WhenFileExists::AddNumber) {
            // Every earlier output is written first, so that a name free now
            // stays free for this one.
            AwaitEarlierOutputs();
            target = NumberedFreePath(path, NumberStyle::Parenthesised);
            if (target.empty())
                throw EOutputName("No numbered name beside " + path + " is free");
            numbered = true;
        } else if (replacesDamagedSource || replacesNamesake ||
            (policy == WhenFileExists::Ask && !options_.OverwriteExisting())) {
            AwaitEarlierOutputs(); // the question comes once every earlier file is done
            write = replacesDamagedSource ? host_.ConfirmWithDetail(kOverwriteQuestion, DamagedSourceDetail(path))
                : replacesNamesake ? host_.ConfirmWithDetail(kOverwriteQuestion, NamesakeDetail(path, loadedPath_))
                                   : host_.Confirm(kOverwriteQuestion);
            if (!write) {
                // Every earlier output is written, so a name free now stays
                // free for this one.
                target = host_.OutputPathInstead(path);
                write = !target.empty();
            }
        }
    }
    if (running_) {
        if (write && loadedDamaged_)
            runDamaged_.emplace_back(runWritesDecided_, runFileName_);
        runWritesDecided_ += write ? 1 : 0;
        runFilesKept_ += write ? 0 : 1;
        runFilesRenamed_ += write && numbered ? 1 : 0;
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
