#pragma once
// A desktop with no window for the benchmarks: nothing to repaint, no events,
// a standard 96-dpi true-colour screen, and no question expected.

#include "engine/run/StampHost.h"

#include <stdexcept>

namespace vellumark::bench {

struct QuietHost final : StampHost {
    void ProcessEvents() override {}
    void PictureChanged() override {}
    void RepaintPreview() override {}
    void InvalidatePreview() override {}
    // The benchmarks always write new files or overwrite without asking, so a
    // question means one was set up wrongly.
    bool Confirm(const std::string& message) override { throw std::logic_error("unexpected question: " + message); }
    void SetCaption(const std::string&) override {}
    PointerShape Pointer() override { return pointer; }
    void SetPointer(PointerShape shape) override { pointer = shape; }
    // No window, so no preview area: a run's first surface has no pixels.
    PixelSize PreviewAreaSize() override { return {0, 0}; }
    uint32_t SystemColor(int) override { return 0x808080u; }
    int ScreenPixelsPerInchY() override { return 96; }
    int DisplayBitsPerPixel() override { return 24; }

    PointerShape pointer = PointerShape::Normal;
};

} // namespace vellumark::bench
