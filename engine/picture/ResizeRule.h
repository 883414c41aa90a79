#pragma once
// How large a resized photo becomes: its long edge, its width or its number
// of pixels at most a limit, the proportions kept, never larger than it was.

#include <cstdint>

namespace vellumark {

enum class ResizeMode {
    Off,
    // The longer side of the upright picture at most the limit, in pixels.
    LongEdge,
    // The upright picture's width at most the limit, in pixels.
    Width,
    // Width times height at most the limit, in millions of pixels.
    Megapixels,
};

struct ResizeLimit {
    ResizeMode mode = ResizeMode::Off;
    int32_t limit = 2048;

    bool operator==(const ResizeLimit&) const = default;
};

struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const PictureSize&) const = default;
};

// The size an upright picture of the given size takes under the limit: the
// side the limit names goes to the limit and the other follows in
// proportion, rounded to the nearest pixel and at least one; a picture
// already within the limit, and every picture with Off or a limit below 1,
// keeps its size.
PictureSize ResizedSize(PictureSize upright, const ResizeLimit& limit);

} // namespace vellumark
