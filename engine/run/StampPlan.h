#pragma once
// What is drawn on one photo, worked out in one place for the run and for the
// preview's stamp layer alike: the drawing choices a run reads at its start,
// the photo the stamp goes on, and the plan made of the two (the text with its
// fields expanded, its attributes and resolved colours, its place, the outline
// or shadow and the box, and whether an indexed picture turns 24-bit first).
// A new kind of stamp is one more part of StampPlan: planned in its
// constructor, weighed in PreparePicture's choice, measured in InkBounds and
// drawn in Draw and DrawOnPart, so that the run and the preview both draw it.

#include "base/ByteBuffer.h"
#include "engine/drawing/TextDrawing.h"
#include "engine/picture/Bitmap.h"
#include "engine/run/AddedStampPlan.h"
#include "engine/run/ExtraOptions.h"
#include "engine/run/StampHost.h"
#include "engine/run/StampOptions.h"
#include "engine/run/StampPlacement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumark {

// The colour a colour value stands for at this moment: a negative value names
// a system colour by its lowest byte, which the host looks up now.
uint32_t ResolveColor(StampHost& host, int32_t colorValue);

// The drawing choices that a run reads once, at its start, and keeps for all
// its files.
struct StampChoices {
    // The typeface, the pixel height for FontSize, the colours as resolved at
    // the reading, the box mode and the clipped-output flag.
    TextAttributes attributes;
    int32_t fontSize = 0; // FontSize as read, for a size relative to the picture
    // The colour values as read; a system colour is resolved again at every
    // drawing, as its current value may change.
    int32_t textColorValue = 0x000000;
    int32_t boxColorValue = 0xFFFFFF;
    // The screen's density, for the added stamps' sizes in points.
    int pixelsPerInch = 96;
    // A typeface name as typed, not yet looked up among the installed
    // families (StampOptions::FontNameAsTyped); empty once it is.
    std::string typedFontName;
};

// Reads FontName, TextColor, BackgroundColor and OpaqueBackground, in this
// order, each colour resolved as it is read; FontSize comes first, read by
// the caller (a run gives the picture its first surface in between). The
// attributes start from kept, those the last run set, so that an empty
// typeface name keeps that run's typeface.
StampChoices ReadStampChoices(
    StampOptions& options, StampHost& host, int32_t fontSize, const TextAttributes& kept, int pixelsPerInch);

// Looks a typed typeface name up among the installed families, as the
// window's list selects a name: the family's own name becomes the typeface,
// and a name that none has leaves the typeface as it was.
void SettleTypedFontName(StampChoices& choices, TextRenderer& renderer);

// Reads OffsetUnit, then OffsetX, then OffsetY: a load reads them right after
// the picture is decoded.
StampOffsets ReadStampOffsets(StampOptions& options);

// The photo the stamp goes on, as loaded.
struct StampedFile {
    const std::string& path; // as passed to the load
    const ByteBuffer& jpeg; // the file's bytes, for its EXIF tags
    int32_t width = 0;
    int32_t height = 0;
    StampOffsets offsets; // as the load read them
    TextAnchorPoint anchor; // the anchor rule's point for them
    int number = 1; // in the run, from 1
};

class StampPlan {
public:
    // The stamp of a run's choices and the Options dialog's choices on the
    // photo, with text as read from StampText. Reads no option: the system
    // colours (text, box, then effect) are resolved now, the fields expanded
    // from the photo, and the text measured with renderer where its corner
    // needs its size. The added stamps follow in their order, their images
    // from images (none drawn without), the texts' layers from layers where
    // it holds them.
    StampPlan(const StampChoices& choices, const ExtraOptions& extras, const StampedFile& photo, std::string text,
        StampHost& host, TextRenderer& renderer, StampImages* images = nullptr, AddedLayerCache* layers = nullptr);

    // True when nothing is drawn at all: a relative size that comes to no
    // pixel, and no added stamp that draws anything.
    bool Empty() const { return !at_ && added_.empty(); }

    // Turns an indexed picture 24-bit when the stamp puts a colour that is not
    // a gray on it: the output is a colour JPEG unless grayscale output is
    // chosen, so the asked colours are drawn in full rather than as the
    // nearest palette entries (red text in a blue box on a gray palette would
    // be one gray). Added stamps blend with the picture, so with any of them
    // it always turns. Every pixel keeps its colour. True when it did.
    bool PreparePicture(Bitmap& picture) const;

    // Every pixel of the picture that Draw may change, before the cut at its
    // edges; nothing for an empty plan.
    PixelBounds InkBounds(TextRenderer& renderer) const;
    // Those that the window's text alone may change.
    PixelBounds TextInkBounds(TextRenderer& renderer) const;

    // Draws the stamp on the picture; an empty plan draws nothing.
    void Draw(Bitmap& picture, TextRenderer& renderer) const;
    // Draws it on a copy of the picture's pixels from (left, top) on, which
    // gets the very pixels Draw gives the picture there. False, and nothing
    // drawn, when the stamp's place on the copy does not fit 32 bits.
    bool DrawOnPart(Bitmap& part, TextRenderer& renderer, int64_t left, int64_t top) const;
    // As DrawOnPart, the window's text alone.
    bool DrawTextOnPart(Bitmap& part, TextRenderer& renderer, int64_t left, int64_t top) const;

    // The added stamps, in the order Draw lays them over the text.
    const std::vector<PlannedLayer>& AddedLayers() const { return added_; }

private:
    std::string text_;
    TextAttributes attributes_;
    // The top-left of the text cell; nothing when nothing is drawn.
    std::optional<TextAnchorPoint> at_;
    std::vector<PlannedLayer> added_;
    int32_t pictureWidth_ = 0;
    int32_t pictureHeight_ = 0;
};

} // namespace vellumark
