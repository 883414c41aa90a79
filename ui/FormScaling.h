#pragma once
// The window's font and its scaling to the screen. The layout is designed for
// 96 pixels per inch, where the window font's text is 13 pixels high; on
// another setting the font follows the pixels per inch and every position and
// size the new text height.

#include <QFont>

class QWidget;

namespace vellumark {

// "Liberation Sans" when installed (metric-compatible with the designed
// face), else the default sans face; 11 pixels at 96 pixels per inch.
QFont WindowFont(int pixelsPerInch);

struct ScaleRatio {
    int numerator = 1;
    int denominator = 1;
    bool identity() const { return numerator == denominator; }
};

// The text height of the window font at pixelsPerInch over its height at 96.
ScaleRatio FormScaleFor(int pixelsPerInch);

// value * numerator / denominator, rounded to nearest, halves to even.
int ScaleBy(int value, const ScaleRatio& ratio);

// Scales the places and sizes of the form's named controls that are not
// managed by a layout, the fixed heights and widths of the named parts, and
// the form's own size.
void ScaleForm(QWidget* form, const ScaleRatio& ratio);

} // namespace vellumark
