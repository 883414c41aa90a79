// The "Start" action: the text attributes once, then every file of the scope
// in list order, then a re-list so that the new files show.

#include "base/PathParts.h"
#include "base/TemporaryFile.h"
#include "engine/listing/PathText.h"
#include "engine/run/OutputNames.h"
#include "engine/run/StampEngine.h"
#include "engine/run/StampPlan.h"

namespace vellumark {

class StampEngine::RunScope {
public:
    explicit RunScope(StampEngine& engine) : engine_(engine), wasHeld_(engine.listing_.Held())
    {
        engine_.running_ = true;
        engine_.stopRequested_ = false;
        engine_.runStopped_ = false;
        engine_.runFilesWritten_ = 0;
        engine_.runFilesKept_ = 0;
        engine_.runFilesRenamed_ = 0;
        engine_.plannedOutputs_.clear();
        engine_.runFileIndex_ = -1;
        engine_.runWritesDecided_ = 0;
        engine_.runDamaged_.clear();
        engine_.runFileName_.clear();
        engine_.runWholeReencoded_.clear();
        engine_.runResizedWhole_ = 0;
        // The run addresses entries by position and opens them by bare name.
        engine_.listing_.SetHeld(true);
        engine_.spareImage_.Clear();
    }
    ~RunScope()
    {
        ReleaseListing();
        engine_.firstAhead_.reset();
        engine_.running_ = false;
        if (engine_.releasePending_) {
            engine_.releasePending_ = false;
            engine_.workingJpeg_.reset();
        }
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    void ReleaseListing() { engine_.listing_.SetHeld(wasHeld_); }

private:
    StampEngine& engine_;
    bool wasHeld_;
};

void StampEngine::SetTextAttributes()
{
    const int32_t points = options_.FontSize();
    if (!hasHeldPicture_) {
        // The attributes need a surface; the preview shows it until the first load.
        const PixelSize size = host_.PreviewAreaSize();
        workingImage_.ResetWhite(size.width, size.height);
        host_.PictureChanged();
    }
    choices_ = ReadStampChoices(options_, host_, points, choices_.attributes, pixelsPerInch_);
}

void StampEngine::StampRun()
{
    if (running_)
        return;
    RunScope scope(*this);
    // What a killed save left in the folder where the file system cannot
    // write unnamed files; a temporary that a live process holds stays.
    if (!listing_.Folder().empty())
        RemoveStaleTemporaries(listing_.Folder());
    RemoveStaleTemporariesOfSubfolders();
    SetTextAttributes();
    // fontconfig reads its configuration while the first photo is read and decoded.
    renderer_.LoadFontsAhead();
    // The Options dialog's choices hold for the whole run.
    extras_ = options_.Extras();
    SetReadsAllPhotos(extras_.allPhotos);
    // A missing or broken image stops the run before any photo is touched.
    // It is read on a thread of its own while the first photo is read.
    stampImages_.ReadAllAhead(extras_.stamps);
    ReadFirstPhotoAhead();
    stampImages_.AwaitAll();
    // Outputs that would meet stop the run before any photo is touched too.
    PlanOutputs();
    filesStamped_ = 0;
    // A run kept to the window's thread starts no pipeline, so every hook of
    // the parallel run does nothing in it.
    if (runWorkers_.count > 1)
        StampPassesInParallel();
    else
        StampPasses();
    scope.ReleaseListing();
    // The output is written: of its bytes only the markers its tags are read
    // from stay beside the picture on show.
    if (workingJpeg_)
        workingJpeg_->ReleaseEncodedScan();
    // The focus stays on the photo the caption and the preview show, so
    // that "Start" again stamps that one.
    listing_.Reread(runFileName_);
}

void StampEngine::ReadFirstPhotoAhead()
{
    // A photo decoded while the program started waits for its own load.
    if (!stampImages_.ReadingAhead() || startPhoto_)
        return;
    const std::vector<int> positions = ScopePositions();
    // Workers read a pass of several files; the first one is theirs too.
    if (positions.empty() || positions[0] < 0 || positions[0] >= listing_.Count() ||
        (runWorkers_.count > 1 && positions.size() > 1))
        return;
    AheadFile first;
    first.name = listing_.Name(positions[0]);
    if (LookAtFile(first) != AheadState::Sized)
        return;
    // A picture the window holds of the file as it is serves as it is.
    if (first.identity == undrawnDecodeOf_ && workingJpeg_ && workingJpeg_->Resizing() == extras_.Resizing())
        return;
    if (ReadFile(first, defaultPixelFormat_, extras_.Resizing(), readsAllPhotos_) != AheadState::Loaded ||
        DecodeFile(first, extras_.reencode == Reencode::StampedBlocks, IndexThreads()) != AheadState::Decoded)
        return;
    firstAhead_ = std::move(first);
}

void StampEngine::RemoveStaleTemporariesOfSubfolders()
{
    // A tree's entries are written into their subfolders, each of which a
    // killed save may have left a temporary in; a folder's entries follow
    // one another, so each is cleared once.
    std::string last;
    for (int i = 0; i < listing_.Count(); ++i) {
        const std::string& name = listing_.Name(i);
        if (name.find('/') == std::string::npos)
            continue;
        const std::string folder = FolderOf(name);
        if (folder != last)
            RemoveStaleTemporaries(JoinPath(listing_.Folder(), folder));
        last = folder;
    }
}

std::vector<std::string> StampEngine::RunDamagedNames() const
{
    std::vector<std::string> names;
    for (const auto& [place, name] : runDamaged_) {
        if (place < runFilesWritten_)
            names.push_back(name);
    }
    return names;
}

void StampEngine::StampPasses()
{
    if (options_.FileScopeSelectedFiles()) {
        if (listing_.SelectedCount() < 2) {
            PlanAhead(listing_.FocusIndex(), 1, false);
            StampScopeFile(listing_.FocusIndex(), 1, 1);
        } else {
            const int count = listing_.Count();
            const int selected = listing_.SelectedCount();
            PlanAhead(0, count, true);
            int ordinal = 0;
            for (int i = 0; i < count; ++i) {
                if (!listing_.Selected(i))
                    continue;
                if (StopBeforeNextFile())
                    break;
                StampScopeFile(i, ++ordinal, selected);
            }
        }
    }
    if (options_.FileScopeAllFiles()) {
        const int count = listing_.Count();
        // Stamp each photo once: this program's own outputs are passed over,
        // and the progress counts only the files the pass stamps.
        auto passedOver = [&](int i) { return extras_.stampOnce && IsOwnOutputName(listing_.Name(i)); };
        int stamped = count;
        if (extras_.stampOnce) {
            for (int i = 0; i < count; ++i)
                stamped -= passedOver(i) ? 1 : 0;
        }
        int ordinal = 0;
        PlanAhead(0, count, false, extras_.stampOnce);
        for (int i = 0; i < count; ++i) {
            if (passedOver(i))
                continue;
            if (StopBeforeNextFile())
                break;
            StampScopeFile(i, ++ordinal, stamped);
        }
    }
}

std::vector<int> StampEngine::ScopePositions()
{
    std::vector<int> positions;
    if (options_.FileScopeSelectedFiles()) {
        if (listing_.SelectedCount() < 2) {
            positions.push_back(listing_.FocusIndex());
        } else {
            for (int i = 0; i < listing_.Count(); ++i) {
                if (listing_.Selected(i))
                    positions.push_back(i);
            }
        }
    }
    if (options_.FileScopeAllFiles()) {
        for (int i = 0; i < listing_.Count(); ++i) {
            if (!extras_.stampOnce || !IsOwnOutputName(listing_.Name(i)))
                positions.push_back(i);
        }
    }
    return positions;
}

void StampEngine::RequestStop()
{
    if (running_)
        stopRequested_ = true;
}

bool StampEngine::StopBeforeNextFile()
{
    if (stopRequested_)
        runStopped_ = true;
    return stopRequested_;
}

void StampEngine::StampScopeFile(int position, int ordinal, int count)
{
    // An earlier file's failed output ends the run before this file begins.
    CheckEarlierOutputs();
    // A position without an entry fails here, before the host hears of it.
    host_.ShowRunProgress(ordinal, count, listing_.Name(position));
    StampFile(position);
}

void StampEngine::StampFile(int index)
{
    // A copy: the listing may change while events are processed.
    const std::string name = listing_.Name(index);
    fileNumber_ = ++filesStamped_;
    runFileIndex_ = index;
    host_.SetCaption(name);
    runFileName_ = name;
    LoadWorkingImageNow(name);
    DrawStampText();
    SaveStamped(name);
}

} // namespace vellumark
