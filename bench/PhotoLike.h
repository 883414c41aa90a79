#pragma once
// The photo-like pictures the Google Benchmark suites make for themselves.

#include "tests/support/TestSupport.h"

namespace vellumark::bench {

// Smooth light with grain and some hard edges, like a photograph.
test::JpegFixture PhotoLike(int width, int height, int quality);

} // namespace vellumark::bench
