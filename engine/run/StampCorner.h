#pragma once

namespace vellumark {

// The place of a 3 x 3 grid over the picture that the offsets are measured
// from: a corner, the middle of an edge or the centre. The text's box is
// aligned to it, so a caption of any length stays in its place. The first
// five keep the numbers and stored names they had before the edges' middles
// were added.
enum class StampCorner {
    BottomLeft,
    BottomRight,
    TopLeft,
    TopRight,
    Center,
    TopCenter,
    MiddleLeft,
    MiddleRight,
    BottomCenter,
};

} // namespace vellumark
