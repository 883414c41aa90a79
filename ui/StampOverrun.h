#pragma once
// What the status bar says while the stamp shown over the preview runs past
// the picture's edges, where the run will cut it: "The text runs 18 px past
// the bottom edge".

#include "engine/run/StampOverlay.h"

#include <QString>

namespace vellumark {

// The edges the layer's ink runs past, top, bottom, left, right, each with
// how far in the picture's pixels; empty when the ink stays on the picture
// or there is none.
QString StampOverrunText(const StampOverlay& overlay);

} // namespace vellumark
