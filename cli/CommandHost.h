#pragma once
// The desktop as the engine sees it when there is none: no preview to
// repaint, no events beyond a stop that a signal asked for, no one to answer
// the overwrite question (--if-exists answers it), a screen of the pixels per
// inch the choices give, and the classic scheme's system colours. What the
// engine tells of a run goes to the file tracker.

#include "cli/FileTracker.h"
#include "engine/run/StampEngine.h"
#include "engine/run/StampHost.h"

namespace vellumark::cli {

class StopSignals;

class CommandHost : public StampHost {
public:
    CommandHost(int pixelsPerInch, const StopSignals* signals) : pixelsPerInch_(pixelsPerInch), signals_(signals) {}

    // The engine to ask to stop and the tracker to tell, once both exist.
    void Attach(StampEngine& engine, FileTracker& tracker)
    {
        engine_ = &engine;
        tracker_ = &tracker;
    }

    void ProcessEvents() override;
    void PictureChanged() override {}
    void RepaintPreview() override {}
    void InvalidatePreview() override {}
    bool Confirm(const std::string& message) override;
    bool ConfirmWithDetail(const std::string& message, const std::string& detail) override;
    std::string OutputPathInstead(const std::string& path) override;
    void OutputNamed(const std::string& path) override;
    void SetCaption(const std::string& caption) override;
    PointerShape Pointer() override { return pointer_; }
    void SetPointer(PointerShape shape) override { pointer_ = shape; }
    // Never shown: the first photo's load replaces it.
    PixelSize PreviewAreaSize() override { return {1, 1}; }
    bool ShowsPicture() override { return false; }
    uint32_t SystemColor(int index) override;
    int ScreenPixelsPerInchY() override { return pixelsPerInch_; }
    int DisplayBitsPerPixel() override { return kTrueColourBits; }
    void ShowRunProgress(int index, int count, const std::string& name) override;

private:
    static constexpr int kTrueColourBits = 24;

    int pixelsPerInch_;
    const StopSignals* signals_;
    StampEngine* engine_ = nullptr;
    FileTracker* tracker_ = nullptr;
    PointerShape pointer_ = PointerShape::Normal;
};

} // namespace vellumark::cli
