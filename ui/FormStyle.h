#pragma once
// The window's page tabs, check boxes and radio buttons are as tight as the
// designed ones (13-pixel indicators, 4 pixels to the caption, 6 pixels
// beside a tab's caption), so that their captions fit the designed sizes in
// the window font. On a desktop that scales by a fraction (1.5 at 144 dpi)
// the scroll areas' one-line frames are drawn on whole screen pixels, where
// a line between two pixels would be lost to the clip or to the contents.
// A group box's caption is drawn in its top border, as the layout's places
// for the children expect.

#include <QProxyStyle>
#include <QStyleOption>

class QWidget;

namespace vellumark {

class FormStyle : public QProxyStyle {
    Q_OBJECT
public:
    FormStyle();
    int pixelMetric(
        PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;

private:
    struct EdgeColors {
        QColor top, left, right, bottom;
    };
    // The colours the base style gives a frame's one-pixel edges.
    EdgeColors FrameEdgeColors(const QStyleOption& option, const QWidget* widget) const;
    void DrawGroupBox(const QStyleOptionGroupBox& box, QPainter* painter) const;
};

// Gives the form's check boxes, radio buttons, tab bars and scroll areas the
// form's style; the style is owned by the form.
void ApplyFormStyle(QWidget* form);

} // namespace vellumark
