#pragma once
// The added stamps worked out for one photo: each one's layer, drawn once,
// and where it lies on the picture, turned and repeated.

#include "engine/drawing/StampLayer.h"
#include "engine/drawing/TextDrawing.h"
#include "engine/run/AddedStamp.h"
#include "engine/run/StampHost.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellumark {

class StampImages;

struct PlannedLayer {
    std::shared_ptr<const StampLayer> layer;
    LayerPlacement placement;
};

// What an added stamp is drawn with on a photo of width x height: the text's
// fields expanded by expand (nothing when it is empty), a size in points at
// pixelsPerInch, the system colours resolved by host, the images from images
// (none drawn without it). A stamp that comes to no pixel is left out.
struct AddedStampContext {
    int32_t width = 0;
    int32_t height = 0;
    int pixelsPerInch = 96;
    StampHost& host;
    TextRenderer& renderer;
    StampImages* images = nullptr;
};

// The text's pixel height for the size, or 0 when it comes to no pixel.
int32_t AddedTextPixelHeight(const AddedStamp& stamp, int32_t width, int32_t height, int pixelsPerInch);

// One stamp's layer and placement; none when it draws nothing. text is the
// stamp's text with its fields expanded.
std::optional<PlannedLayer> PlanAddedStamp(
    const AddedStamp& stamp, const std::string& text, const AddedStampContext& context);

} // namespace vellumark
