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
#include <utility>
#include <vector>

namespace vellumark {

class StampImages;

struct PlannedLayer {
    std::shared_ptr<const StampLayer> layer;
    LayerPlacement placement;
};

// The text stamps' layers of the plans made last, for the next plan to take
// again where a stamp, its text, its colours and the photo's size are the
// same: the preview plans anew at every keystroke in the window's text, and
// a large text's layer takes longer to draw than the rest of the plan.
class AddedLayerCache {
public:
    struct Key {
        AddedStamp stamp;
        std::string text;
        int32_t width = 0, height = 0;
        int pixelsPerInch = 0;
        uint32_t textColor = 0, boxColor = 0, effectColor = 0;
        bool operator==(const Key&) const = default;
    };
    const PlannedLayer* Find(const Key& key) const;
    void Keep(Key key, const PlannedLayer& planned);

private:
    static constexpr size_t kKept = 8;
    std::vector<std::pair<Key, PlannedLayer>> kept_; // the newest last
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
    AddedLayerCache* layers = nullptr; // none: every layer drawn anew
};

// The text's pixel height for the size, or 0 when it comes to no pixel.
int32_t AddedTextPixelHeight(const AddedStamp& stamp, int32_t width, int32_t height, int pixelsPerInch);

// One stamp's layer and placement; none when it draws nothing. text is the
// stamp's text with its fields expanded.
std::optional<PlannedLayer> PlanAddedStamp(
    const AddedStamp& stamp, const std::string& text, const AddedStampContext& context);

} // namespace vellumark
