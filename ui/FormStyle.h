#pragma once
// The window's page tabs, check boxes and radio buttons are as tight as the
// designed ones (13-pixel indicators, 4 pixels to the caption, 6 pixels
// beside a tab's caption), so that their captions fit the designed sizes in
// the window font.

#include <QProxyStyle>

class QWidget;

namespace vellumark {

class FormStyle : public QProxyStyle {
    Q_OBJECT
public:
    FormStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

// Gives the form's check boxes, radio buttons and tab bars the tight style;
// the style is owned by the form.
void ApplyFormStyle(QWidget* form);

} // namespace vellumark
