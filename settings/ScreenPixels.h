#pragma once
// The primary screen counted in its own pixels. Qt gives sizes and dots per
// inch in device-independent pixels, which a desktop that scales (144 dpi,
// a device-pixel ratio of 1.5) reports as 96 dpi and 853 x 683 for a
// 1280 x 1024 screen; times the ratio they are the screen's real ones. The
// stamp text's height and the settings file's screen keys use these.

#include <QSize>

namespace vellumark {

// The vertical pixels per inch; 96 without a screen.
int ScreenPixelsPerInch();

// The width and height in pixels; empty without a screen.
QSize ScreenPixelSize();

} // namespace vellumark
