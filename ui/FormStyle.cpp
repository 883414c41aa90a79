#include "ui/FormStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabBar>

#include <cmath>
#include <memory>

namespace vellumark {

namespace {
constexpr int kIndicatorSize = 13;
constexpr int kIndicatorToCaption = 4;
constexpr int kTabCaptionSpace = 12; // both sides together

bool WholeNumber(qreal value)
{
    return std::abs(value - std::round(value)) < 1e-9;
}

// Screen pixels per pixel of the layout, when the painter only scales and moves.
bool ScalesByFraction(const QTransform& device)
{
    return device.type() <= QTransform::TxScale && !(WholeNumber(device.m11()) && WholeNumber(device.m22()));
}

// The screen pixels that hold the middle of each one-pixel edge of a frame
// whose outline, in screen pixels, is outline.
QRect EdgePixels(const QRectF& outline, qreal scaleX, qreal scaleY)
{
    const auto at = [](qreal middle) { return static_cast<int>(std::floor(middle)); };
    return QRect(QPoint(at(outline.left() + scaleX / 2), at(outline.top() + scaleY / 2)),
                 QPoint(at(outline.right() - scaleX / 2), at(outline.bottom() - scaleY / 2)));
}

std::unique_ptr<QStyleOption> CopyOf(const QStyleOption& option)
{
    if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(&option))
        return std::make_unique<QStyleOptionFrame>(*frame);
    return std::make_unique<QStyleOption>(option);
}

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

void FormStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (element != PE_Frame || !option || !painter || !ScalesByFraction(painter->deviceTransform())) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The base style would draw each edge between two screen pixels, where the
    // clip or the scroll area's contents take it. Its colours are drawn on the
    // whole pixels that hold the edges instead.
    const EdgeColors colors = FrameEdgeColors(*option, widget);
    const QTransform device = painter->deviceTransform();
    const QRect edges = EdgePixels(device.mapRect(QRectF(option->rect)), device.m11(), device.m22());
    painter->save();
    // Screen pixels from here on.
    painter->setWorldTransform((painter->worldTransform().inverted() * device).inverted());
    painter->fillRect(QRect(edges.left(), edges.top(), edges.width(), 1), colors.top);
    painter->fillRect(QRect(edges.left(), edges.bottom(), edges.width(), 1), colors.bottom);
    painter->fillRect(QRect(edges.left(), edges.top(), 1, edges.height()), colors.left);
    painter->fillRect(QRect(edges.right(), edges.top(), 1, edges.height()), colors.right);
    painter->restore();
}

FormStyle::EdgeColors FormStyle::FrameEdgeColors(const QStyleOption& option, const QWidget* widget) const
{
    // The base style's frame, drawn unscaled on a small sample.
    constexpr int kSample = 8;
    QImage sample(kSample, kSample, QImage::Format_ARGB32_Premultiplied);
    sample.fill(Qt::transparent);
    {
        const std::unique_ptr<QStyleOption> small = CopyOf(option);
        small->rect = sample.rect();
        QPainter painter(&sample);
        QProxyStyle::drawPrimitive(PE_Frame, small.get(), &painter, widget);
    }
    constexpr int middle = kSample / 2;
    return {sample.pixelColor(middle, 0), sample.pixelColor(0, middle), sample.pixelColor(kSample - 1, middle),
            sample.pixelColor(middle, kSample - 1)};
}

void ApplyFormStyle(QWidget* form)
{
    // A widget's style does not pass to its children, so each control gets it.
    auto* style = new FormStyle;
    style->setParent(form);
    for (QWidget* control : form->findChildren<QWidget*>()) {
        // The scroll areas of the combo boxes' pop-ups are windows of their own.
        const bool scrollArea = qobject_cast<QAbstractScrollArea*>(control) && control->window() == form;
        if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control) ||
            qobject_cast<QTabBar*>(control) || scrollArea)
            control->setStyle(style);
    }
}

} // namespace vellumark
