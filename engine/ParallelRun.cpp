// The run's hooks into its workers: the passes run with a pipeline that reads
// and decodes ahead and encodes and writes behind, and every hook does nothing
// when the run keeps to the window's thread.

#include "engine/RunPipeline.h"
#include "engine/OutputNames.h"
#include "engine/StampEngine.h"

#include <algorithm>

namespace vellumark {

// Gives the engine a pipeline for the passes and takes it away on every way
// out, its workers joined.
class StampEngine::PipelineScope {
public:
    explicit PipelineScope(StampEngine& engine) : engine_(engine)
    {
        if (engine.runWorkers_.count <= 1)
            return;
        pipeline_ = std::make_unique<RunPipeline>(engine.runWorkers_, engine.defaultPixelFormat_);
        if (pipeline_->Started())
            engine.pipeline_ = pipeline_.get();
    }
    ~PipelineScope()
    {
        if (engine_.pipeline_) {
            pipeline_->Stop();
            engine_.runFilesWritten_ = pipeline_->Written();
        }
        engine_.pipeline_ = nullptr;
    }
    PipelineScope(const PipelineScope&) = delete;
    PipelineScope& operator=(const PipelineScope&) = delete;

private:
    StampEngine& engine_;
    std::unique_ptr<RunPipeline> pipeline_;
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
    if (!pipeline_)
        return;
    std::vector<std::string> names;
    for (int i = std::max(first, 0); i < first + count && i < listing_.Count(); ++i) {
        if (selectedOnly && !listing_.Selected(i))
            continue;
        if (passOverOwnOutputs && IsOwnOutputName(listing_.Name(i)))
            continue;
        names.push_back(listing_.Name(i));
    }
    pipeline_->PlanPass(names);
}

void StampEngine::CheckEarlierOutputs()
{
    if (!pipeline_)
        return;
    pipeline_->CheckOutputs();
    runFilesWritten_ = pipeline_->Written();
}

std::unique_ptr<TJPEGImage> StampEngine::TakeReadAhead(const std::string& path)
{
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
    runFilesWritten_ = pipeline_->Written();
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
        anchor_ = anchor;
        keptWidth_ = width;
        keptHeight_ = height;
        host_.PictureChanged();
        host_.InvalidatePreview();
    };
    pipeline_->HandOver(workingJpeg_, path, std::move(restore));
}

} // namespace vellumark
