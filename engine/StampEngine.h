#pragma once
// The stamping engine: the working image and its text attributes, the codec
// object of the last load, the text anchor, the folder listing, and the
// routines that load, stamp, save and run a batch. It reaches the desktop only
// through StampOptions and StampHost.

#include "engine/Bitmap.h"
#include "engine/FolderListing.h"
#include "engine/JpegImage.h"
#include "engine/RunWorkers.h"
#include "engine/StampHost.h"
#include "engine/StampOptions.h"
#include "engine/TextDrawing.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vellumark {

struct TextAnchorPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TextAnchorPoint&) const = default;
};

// The anchor rule, in 80-bit extended arithmetic rounded after each step.
TextAnchorPoint ComputeTextAnchor(OffsetUnitKind unit, int32_t offsetX, int32_t offsetY, int32_t width,
                                  int32_t height);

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

    // Loads a JPEG file into the working image and computes the text anchor.
    // A call from outside a run while a run is in progress does nothing.
    void LoadWorkingImage(const std::string& path);
    // Draws the stamp text at the anchor with the text attributes.
    void DrawStampText();

    // Names the output of the listed bare name and writes it.
    void SaveStamped(const std::string& name);
    // Applies the output options, hands over the picture, applies the
    // existence rule and writes.
    void WriteJpeg(const std::string& path);

    // The "Start" action. A call while a run is in progress does nothing.
    void StampRun();
    void StampFile(int index);
    bool Running() const { return running_; }
    // Ends a run in progress once the file it is stamping is saved: the later
    // files are left alone and the folder is re-listed. Outside a run it does
    // nothing.
    void RequestStop();
    // Of the latest run: the outputs it wrote, and whether a stop request
    // left files of its scope unstamped.
    int RunFilesWritten() const { return runFilesWritten_; }
    bool RunStopped() const { return runStopped_; }

    // The threads a run may use beside the window's thread and the memory
    // they may hold; one per core and a quarter of the memory unless set.
    // A count of 1 runs every step on the window's thread.
    void SetRunWorkers(const RunWorkers& workers) { runWorkers_ = workers; }

    // Releases the codec object (window close). While a run is in progress the
    // release waits until the run has ended.
    void ReleaseWorkingJpeg();

    FolderListing& Listing() { return listing_; }
    const FolderListing& Listing() const { return listing_; }
    const Bitmap& WorkingImage() const { return workingImage_; }
    // True once a load has reached its decoding step.
    bool HasHeldPicture() const { return hasHeldPicture_; }
    const TextAttributes& Attributes() const { return attributes_; }
    TextAnchorPoint TextAnchor() const { return anchor_; }
    int32_t KeptWidth() const { return keptWidth_; }
    int32_t KeptHeight() const { return keptHeight_; }
    // During a run a worker may still be encoding the object of a file whose
    // save is under way: look into it once the run has returned.
    const TJPEGImage* WorkingJpeg() const { return workingJpeg_.get(); }
    int PixelsPerInch() const { return pixelsPerInch_; }

private:
    // Marks a run in progress, holds the listing, and performs a release that
    // was asked for meanwhile once the run has ended, also on failure.
    class RunScope;

    void LoadWorkingImageNow(const std::string& path);
    void CopyIntoWorkingImage(const Bitmap& picture);
    void SetTextAttributes();
    // StampFile for the ordinal-th of the count files of a pass, told to the host first.
    void StampScopeFile(int position, int ordinal, int count);
    // Checked before each file of a pass: true once a stop was asked for.
    bool StopBeforeNextFile();
    void StampPasses();

    // The parallel run's hooks (ParallelRun.cpp); each does nothing in a
    // one-thread run.
    class PipelineScope;
    void StampPassesInParallel();
    void PlanAhead(int first, int count, bool selectedOnly);
    void CheckEarlierOutputs();
    std::unique_ptr<TJPEGImage> TakeReadAhead(const std::string& path);
    void AwaitOutputsTo(const std::string& path);
    void AwaitEarlierOutputs();
    // Hands the codec object over to be encoded and written behind.
    void HandOverSave(const std::string& path);
    uint32_t ResolveColor(int32_t colorValue);

    StampOptions& options_;
    StampHost& host_;
    int pixelsPerInch_;
    uint8_t defaultPixelFormat_;
    FolderListing listing_;
    Bitmap workingImage_;
    bool hasHeldPicture_ = false;
    // Shared with the worker that encodes it, for a file whose save is under way.
    std::shared_ptr<TJPEGImage> workingJpeg_;
    TextAttributes attributes_;
    // The colour values as read at the run's start; a system colour is
    // resolved again at every drawing, as its current value may change.
    int32_t textColorValue_ = 0x000000;
    int32_t boxColorValue_ = 0xFFFFFF;
    TextRenderer renderer_;
    TextAnchorPoint anchor_;
    int32_t keptWidth_ = 0;
    int32_t keptHeight_ = 0;
    bool running_ = false;
    bool releasePending_ = false;
    bool stopRequested_ = false;
    bool runStopped_ = false;
    int runFilesWritten_ = 0;
    RunWorkers runWorkers_ = RunWorkersForThisMachine();
    RunPipeline* pipeline_ = nullptr;
    std::string runFileName_; // the listed name of the file being stamped
};

} // namespace vellumark
