#pragma once
// The preview of a run that encodes only the blocks under the stamp: the
// photo at a fraction of its size, which is all a window shows of it, with
// the stamped part put in at that scale.

#include "engine/codec/JpegBlockStamping.h"
#include "engine/picture/Bitmap.h"

namespace vellumark {

// Puts the part, a piece of the full-size picture, over the preview of
// 1/reduction of its size: each preview pixel that the part covers whole
// takes the mean of the part's pixels under it.
void PutPartReduced(Bitmap& preview, const BlocksPart& part, unsigned reduction);

} // namespace vellumark
