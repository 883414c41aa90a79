// The run's hooks into its workers: the passes of a run that may use workers
// run with a pipeline that reads and decodes ahead and encodes and writes
// behind. Every hook does nothing without one: in a run kept to the window's
// thread, and in a pass of one file.

#include "engine/run/OutputNames.h"
#include "engine/run/RunPipeline.h"
#include "engine/run/StampEngine.h"

#include <algorithm>
#include <utility>

namespace vellumark {

// Gives the engine a pipeline for the passes once a pass has more than one
// file, and takes it away on every way out, its workers joined. A pass of one
// file has nothing to read ahead or to overlap: it keeps to the window's
// thread, and no worker is started for it.
class StampEngine::PipelineScope {
public:
    explicit PipelineScope(StampEngine& engine) : engine_(engine) { engine.pipelineScope_ = this; }
    ~PipelineScope()
    {
        if (engine_.pipeline_) {
            pipeline_->Stop();
            engine_.runFilesWritten_ = Written();
        }
        engine_.pipeline_ = nullptr;
        engine_.pipelineScope_ = nullptr;
    }
    PipelineScope(const PipelineScope&) = delete;
    PipelineScope& operator=(const PipelineScope&) = delete;

    void Start()
    {
        if (pipeline_)
            return;
        pipeline_ = std::make_unique<RunPipeline>(engine_.runWorkers_, engine_.defaultPixelFormat_,
            engine_.extras_.Resizing(), engine_.readsAllPhotos_, engine_.extras_.reencode == Reencode::StampedBlocks);
        if (!pipeline_->Started())
            return;
        engine_.pipeline_ = pipeline_.get();
        // The files an earlier pass wrote on the window's thread.
        writtenBefore_ = engine_.runFilesWritten_;
    }
    // The outputs the run wrote so far.
    int Written() const { return writtenBefore_ + pipeline_->Written(); }

private:
    StampEngine& engine_;
    std::unique_ptr<RunPipeline> pipeline_;
    int writtenBefore_ = 0;
};

void StampEngine::StampPassesInParallel()
{
    PipelineScope scope(*this);
    try {
        StampPasses();
        // The re-list comes after every output, as in a one-thread run.
        AwaitEarlierOutputs();
    } catch (...) {
        // An earlier file's failed output is what a one-thread run met first.
        if (pipeline_)
            pipeline_->ThrowEarlierFailure();
        throw;
    }
}

void StampEngine::PlanAhead(int first, int count, bool selectedOnly, bool passOverOwnOutputs)
{
    if (!pipelineScope_)
        return;
    std::vector<std::string> names;
    for (int i = std::max(first, 0); i < first + count && i < listing_.Count(); ++i) {
        if (selectedOnly && !listing_.Selected(i))
            continue;
        if (passOverOwnOutputs && IsOwnOutputName(listing_.Name(i)))
            continue;
        names.push_back(listing_.Name(i));
    }
    if (names.size() > 1)
        pipelineScope_->Start();
    if (pipeline_)
        pipeline_->PlanPass(names);
}

void StampEngine::CheckEarlierOutputs()
{
    if (!pipeline_)
        return;
    pipeline_->CheckOutputs();
    runFilesWritten_ = pipelineScope_->Written();
}

std::unique_ptr<TJPEGImage> StampEngine::TakeReadAhead(const std::string& path)
{
    if (firstAhead_ && firstAhead_->name == path) {
        AheadFile first = std::move(*std::exchange(firstAhead_, std::nullopt));
        // Only what was read is the file's when the name still has it now.
        if (RegularFileIdentity(path) == first.identity)
            return std::move(first.jpeg);
    }
    return pipeline_ ? pipeline_->TakeReadAhead(path) : nullptr;
}

void StampEngine::AwaitOutputsTo(const std::string& path)
{
    if (pipeline_)
        pipeline_->AwaitOutputsTo(path);
}

void StampEngine::AwaitEarlierOutputs()
{
    if (!pipeline_)
        return;
    pipeline_->AwaitAllOutputs();
    runFilesWritten_ = pipelineScope_->Written();
}

void StampEngine::HandOverSave(const std::string& path)
{
    // What a one-thread run leaves when this output fails: the file's caption,
    // its stamped picture, its codec object and anchor, and no stop noticed
    // after it.
    auto restore = [this, jpeg = workingJpeg_, name = runFileName_, anchor = anchor_, width = keptWidth_,
                       height = keptHeight_] {
        runStopped_ = false;
        if (runFileName_ != name) {
            runFileName_ = name;
            host_.SetCaption(name);
        }
        // The next file's load replaces the codec object first, the picture after.
        if (workingJpeg_ == jpeg)
            return;
        workingJpeg_ = jpeg;
        workingImage_ = jpeg->Image().SharedCopy();
        undrawnDecodeOf_.reset();
        anchor_ = anchor;
        keptWidth_ = width;
        keptHeight_ = height;
        host_.PictureChanged();
        host_.InvalidatePreview();
    };
    pipeline_->HandOver(workingJpeg_, path, std::move(restore));
}

} // namespace vellumark
