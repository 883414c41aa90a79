#pragma once
// The stamping engine: the working image, the codec object of the last load,
// the text anchor, the folder listing, and the routines that load, stamp, save
// and run a batch. It reaches the desktop only through StampOptions and
// StampHost. What is drawn on a photo is StampPlan's; the engine keeps the
// choices it is drawn from and hands each file's plan its picture.
//
// Its jobs, one file each, as the members below are grouped:
//   StampEngine.cpp    making the engine, releasing the codec object;
//   ImageStamping.cpp  LoadWorkingImage and DrawStampText;
//   OutputSaving.cpp   SaveStamped and WriteJpeg, the output's name;
//   StampRun.cpp       StampRun, its passes, StampFile and stopping;
//   ParallelRun.cpp    the hooks through which a run that may use workers
//                      hands them reading, decoding, encoding and writing;
//                      each does nothing without a pipeline.

#include "engine/codec/JpegImage.h"
#include "engine/drawing/TextDrawing.h"
#include "engine/listing/FolderListing.h"
#include "engine/picture/Bitmap.h"
#include "engine/run/DecodeAhead.h"
#include "engine/run/FileIdentity.h"
#include "engine/run/OutputNames.h"
#include "engine/run/RunWorkers.h"
#include "engine/run/StampHost.h"
#include "engine/run/StampImages.h"
#include "engine/run/StampOptions.h"
#include "engine/run/StampPlacement.h"
#include "engine/run/StampPlan.h"
#include "engine/run/StartPhotoDecode.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumark {

// folder part + base + "_New" + extension, "/" separating folders.
std::string RenamedOutputPath(const std::string& name);

class RunPipeline;

class StampEngine {
public:
    // Reads the host's pixels per inch and display depth once, here.
    StampEngine(StampOptions& options, StampHost& host);
    ~StampEngine();
    StampEngine(const StampEngine&) = delete;
    StampEngine& operator=(const StampEngine&) = delete;

    // ImageStamping.cpp. Loads a JPEG file into the working image and
    // computes the text anchor. A call from outside a run while a run is in
    // progress does nothing.
    void LoadWorkingImage(const std::string& path);
    // The photo the program was started with, decoding since then: the next
    // load takes its picture when it loads that unchanged file, and drops it
    // otherwise. Null drops one offered before.
    void OfferStartPhoto(std::unique_ptr<StartPhotoDecode> decode) { startPhoto_ = std::move(decode); }
    // Whether loads read PNG, TIFF, WebP and HEIF photos too, each file by
    // its first bytes, or every file as a JPEG (the default). A run sets it
    // from its options' allPhotos at its start; the window sets it for its
    // previews when the choice changes.
    void SetReadsAllPhotos(bool all)
    {
        // A photo held from before was read the other way.
        if (all != readsAllPhotos_)
            undrawnDecodeOf_.reset();
        readsAllPhotos_ = all;
    }
    bool ReadsAllPhotos() const { return readsAllPhotos_; }
    // Draws the stamp at the anchor with the text attributes. An indexed
    // working image becomes 24-bit first when a colour to draw is not a gray.
    void DrawStampText();

    // OutputSaving.cpp. Names the output of the listed bare name and writes it.
    void SaveStamped(const std::string& name);
    // Applies the output options, hands over the picture, applies the
    // existence rule and writes.
    void WriteJpeg(const std::string& path);

    // StampRun.cpp. The "Start" action. A call while a run is in progress
    // does nothing.
    void StampRun();
    void StampFile(int index);
    bool Running() const { return running_; }
    // Ends a run in progress once the file it is stamping is saved: the later
    // files are left alone and the folder is re-listed. Outside a run it does
    // nothing.
    void RequestStop();
    // Of the latest run: the outputs it wrote, the existing files it kept as
    // they were (an overwrite refused), and whether a stop request left files
    // of its scope unstamped.
    int RunFilesWritten() const { return runFilesWritten_; }
    int RunFilesKept() const { return runFilesKept_; }
    // Of the files written, those written under a numbered name because
    // their name was taken ("When a file exists": "Add a number").
    int RunFilesRenamed() const { return runFilesRenamed_; }
    bool RunStopped() const { return runStopped_; }
    // The listed names of the latest run's written files whose photos were
    // damaged or cut short, gray where data was missing, in the run's order.
    std::vector<std::string> RunDamagedNames() const;
    // Of the latest run: the files stamped whole at the chosen quality
    // although only the stamped blocks were to be encoded anew, each with
    // its listed name and why its blocks could not be kept.
    struct WholeReencoded {
        std::string name;
        std::string reason;
        bool operator==(const WholeReencoded&) const = default;
    };
    const std::vector<WholeReencoded>& RunWholeReencoded() const { return runWholeReencoded_; }
    // Of the latest run: the photos encoded whole because they were
    // resized, although only the stamped blocks were to be encoded anew.
    int RunResizedWhole() const { return runResizedWhole_; }

    // ParallelRun.cpp. The threads a run may use beside the window's thread
    // and the memory they may hold; one per core and a quarter of the memory
    // unless set. A count of 1 runs every step on the window's thread.
    void SetRunWorkers(const RunWorkers& workers) { runWorkers_ = workers; }

    // StampEngine.cpp. Releases the codec object (window close). While a run
    // is in progress the release waits until the run has ended.
    void ReleaseWorkingJpeg();

    FolderListing& Listing() { return listing_; }
    const FolderListing& Listing() const { return listing_; }
    // The picture the preview shows. The reference stays valid for the
    // engine's life; its pixels move at each load (PictureChanged says so).
    const Bitmap& WorkingImage() const { return workingImage_; }
    // True once a load has reached its decoding step.
    bool HasHeldPicture() const { return hasHeldPicture_; }
    // The text attributes the last run set.
    const TextAttributes& Attributes() const { return choices_.attributes; }
    // The anchor rule's point; the text goes there from the bottom-left
    // corner, and from it as mirrored for another corner once it is known.
    TextAnchorPoint TextAnchor() const { return anchor_; }
    int32_t KeptWidth() const { return keptWidth_; }
    int32_t KeptHeight() const { return keptHeight_; }
    // During a run a worker may still be encoding the object of a file whose
    // save is under way: look into it once the run has returned.
    const TJPEGImage* WorkingJpeg() const { return workingJpeg_.get(); }
    int PixelsPerInch() const { return pixelsPerInch_; }
    // The path of the last successful load, as passed to it.
    const std::string& LoadedPath() const { return loadedPath_; }

private:
    // ImageStamping.cpp.
    void LoadWorkingImageNow(const std::string& path);
    // For a run that encodes only the blocks under the stamp: indexes the
    // fresh codec object's scan and decodes the preview reduced; false, and
    // nothing decoded, when the source needs its whole decode.
    bool LoadPartOnly(TJPEGImage& fresh);
    // The threads the window's thread may read a scan with: the run's
    // workers while none of them is busy with files of their own.
    int IndexThreads() const { return pipeline_ ? 1 : std::max(runWorkers_.count, 1); }
    // The part under the stamp decoded and drawn on; false when the whole
    // picture has to be decoded after all.
    bool DrawOnStampedPart(const StampPlan& plan);

    // StampRun.cpp. Marks a run in progress, holds the listing, and performs
    // a release that was asked for meanwhile once the run has ended, also on
    // failure.
    class RunScope;
    // Reads the run's drawing choices, giving the picture a surface first
    // when none was ever loaded.
    void SetTextAttributes();
    // What killed saves left in the subfolders of a listed tree.
    void RemoveStaleTemporariesOfSubfolders();
    void StampPasses();
    // StampFile for the ordinal-th of the count files of a pass, told to the host first.
    void StampScopeFile(int position, int ordinal, int count);
    // Checked before each file of a pass: true once a stop was asked for.
    bool StopBeforeNextFile();
    // The positions the passes will stamp, in order, as the scope is now.
    std::vector<int> ScopePositions();
    // Reads and decodes the run's first photo while the image stamps are
    // read on their thread, when the window's thread would read it anyway;
    // it then waits in firstAhead_ for its turn. A failure leaves the photo
    // to be read at its turn, with its own message.
    void ReadFirstPhotoAhead();
    // OutputSaving.cpp. With a folder or a name pattern of the user's, the
    // outputs of the scope's files named before the run, where they meet
    // stopping it before anything is written.
    void PlanOutputs();
    // The output path of the listed name for the file being saved.
    std::string OutputPathFor(const std::string& name, bool rename, const ExtraOptions& extras);
    OutputNaming NamingOf(const ExtraOptions& extras);
    // Whether a name's output is a JPEG named ….jpg before its photo is read:
    // a name of another format's under "All photos".
    bool NamedAsJpeg(const std::string& name) const;

    // ParallelRun.cpp. The passes of a run that may use workers, and the
    // hooks that the passes, the load and the save call; without a pipeline
    // each hook does nothing.
    class PipelineScope;
    void StampPassesInParallel();
    // The files of a pass that workers may read ahead; an all-files pass that
    // stamps each photo once leaves this program's outputs out.
    void PlanAhead(int first, int count, bool selectedOnly, bool passOverOwnOutputs = false);
    void CheckEarlierOutputs();
    std::unique_ptr<TJPEGImage> TakeReadAhead(const std::string& path);
    void AwaitOutputsTo(const std::string& path);
    void AwaitEarlierOutputs();
    // Hands the codec object over to be encoded and written behind.
    void HandOverSave(const std::string& path);

    StampOptions& options_;
    StampHost& host_;
    int pixelsPerInch_;
    uint8_t defaultPixelFormat_;
    FolderListing listing_;

    // The loaded file: its picture, its codec object, and what the load read
    // and worked out for it.
    Bitmap workingImage_;
    // The picture before the working one, whose memory the next load decodes
    // into when it is large enough. A run lets it go at its start, so that
    // stamping the photo on show holds no second picture.
    Bitmap spareImage_;
    bool hasHeldPicture_ = false;
    // Shared with the worker that encodes it, for a file whose save is under way.
    std::shared_ptr<TJPEGImage> workingJpeg_;
    std::unique_ptr<StartPhotoDecode> startPhoto_;
    TextAnchorPoint anchor_;
    int32_t keptWidth_ = 0;
    int32_t keptHeight_ = 0;
    StampOffsets offsets_;
    std::string loadedPath_;
    // What the last drawing may have changed of the upright picture, for an
    // output that encodes only the blocks under the stamp anew.
    PictureArea stampedArea_;
    // A run that encodes only the blocks under the stamp, on a source whose
    // scan the codec object has indexed: the working image is a reduced
    // preview, and the stamp is drawn on the part it covers alone.
    bool partOnly_ = false;
    BlocksPart stampedPart_;
    unsigned previewReduction_ = 1;
    // The file whose decode the working image and the codec object hold as
    // loaded, nothing drawn on it yet, while the file was unchanged.
    std::optional<FileIdentity> undrawnDecodeOf_;

    // What the stamp is drawn from: the drawing choices and the Options
    // dialog's choices as read at the last run's start, and the renderer
    // that keeps the last line laid out.
    StampChoices choices_;
    ExtraOptions extras_;
    TextRenderer renderer_;
    // The image stamps' pictures, read at a run's start for its files.
    StampImages stampImages_;
    // The run's first photo, read while they were.
    std::optional<AheadFile> firstAhead_;

    // The run in progress or the last one.
    bool running_ = false;
    bool readsAllPhotos_ = false;
    bool releasePending_ = false;
    bool stopRequested_ = false;
    bool runStopped_ = false;
    int runFilesWritten_ = 0;
    int runFilesKept_ = 0;
    int runFilesRenamed_ = 0;
    // By listing position, the outputs PlanOutputs named, with the rename
    // choice they were named for.
    std::map<int, std::string> plannedOutputs_;
    bool plannedRename_ = false;
    int runFileIndex_ = -1; // the listing position of the file being stamped
    // Outputs are written in the order the run decided to write them, and
    // none after the first failure, so the written ones are the first
    // runFilesWritten_ of them: each damaged photo's place in that order,
    // with its name.
    int runWritesDecided_ = 0;
    std::vector<std::pair<int, std::string>> runDamaged_;
    // The picture loaded last was decoded from damaged or cut-off data.
    bool loadedDamaged_ = false;
    std::vector<WholeReencoded> runWholeReencoded_;
    int runResizedWhole_ = 0;
    int filesStamped_ = 0;
    int fileNumber_ = 1; // the running file's number
    std::string runFileName_; // the listed name of the file being stamped

    RunWorkers runWorkers_ = RunWorkersForThisMachine();
    // During a run that may use workers; the pipeline once a pass has started them.
    PipelineScope* pipelineScope_ = nullptr;
    RunPipeline* pipeline_ = nullptr;
};

} // namespace vellumark
