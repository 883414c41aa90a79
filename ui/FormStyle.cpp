#include "ui/FormStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTabBar>

namespace vellumark {

namespace {
constexpr int kIndicatorSize = 13;
constexpr int kIndicatorToCaption = 4;
constexpr int kTabCaptionSpace = 12; // both sides together
} // namespace

FormStyle::FormStyle() : QProxyStyle(QApplication::style()->name()) {}

int FormStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_TabBarTabHSpace:
        return kTabCaptionSpace;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return kIndicatorSize;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return kIndicatorToCaption;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void ApplyFormStyle(QWidget* form)
{
    // A widget's style does not pass to its children, so each control gets it.
    auto* style = new FormStyle;
    style->setParent(form);
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control) ||
            qobject_cast<QTabBar*>(control))
            control->setStyle(style);
    }
}

} // namespace vellumark
