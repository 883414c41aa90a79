#pragma once
// The stamp as the next run would draw it on the picture the preview shows,
// as a layer for the display alone. It reads the options a run reads, has
// StampPlan work out what the run would draw and draws that with a text
// renderer of its own, yet changes nothing of the engine: the working image,
// the codec object and the text attributes stay as they are.

#include "engine/drawing/TextDrawing.h"
#include "engine/run/AddedStampPlan.h"
#include "engine/run/StampHost.h"
#include "engine/run/StampImages.h"
#include "engine/run/StampOptions.h"
#include "engine/run/StampOverlay.h"

namespace vellumark {

class StampEngine;

class StampPreview {
public:
    StampPreview() = default;
    StampPreview(const StampPreview&) = delete;
    StampPreview& operator=(const StampPreview&) = delete;

    // The stamp on the engine's working image, drawn with the attributes the
    // next run would set from the options at this moment. Nothing while a run
    // is in progress, before a picture has been loaded, or when the size box
    // holds no whole number: this is no run, so it reports nothing. Only the
    // text's box is drawn, so the cost follows the text, not the picture.
    //
    // shownWidth x shownHeight is the picture's size on the display, in its
    // pixels. Smaller than the picture along either axis, the layer is made
    // for the display (StampOverlay::OnGrid): the window's text is drawn as
    // the run draws it and averaged down, and the added stamps are laid at
    // the display's scale, so that a stamp repeated across the whole photo
    // costs what the display holds. Otherwise, or without a size, the layer
    // holds the run's very pixels; where visible (the part the display shows
    // at its own size) is not empty and smaller than the stamp's reach, those
    // of the part in it alone.
    StampOverlay Render(StampOptions& options, StampHost& host, const StampEngine& engine, int shownWidth = 0,
        int shownHeight = 0, const PixelBounds& visible = {});

private:
    // Its own, so that a preview neither drops nor re-lays the run's cached line.
    TextRenderer renderer_;
    // Its own too, read again when an image's file changes.
    StampImages images_;
    // The added texts' layers, drawn again only when they change.
    AddedLayerCache layers_;
};

} // namespace vellumark
