#include "ui/FormStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabBar>
#include <qdrawutil.h>

#include <cmath>
#include <memory>

namespace vellumark {

namespace {
constexpr int kIndicatorSize = 13;
constexpr int kIndicatorToCaption = 4;
constexpr int kTabCaptionSpace = 12; // both sides together
constexpr int kCaptionLeft = 8; // a group box's caption from its left edge

bool WholeNumber(qreal value) { return std::abs(value - std::round(value)) < 1e-9; }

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

void FormStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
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

void FormStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control == CC_GroupBox && box && painter && !(box->subControls & SC_GroupBoxCheckBox)) {
        DrawGroupBox(*box, painter);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void FormStyle::DrawGroupBox(const QStyleOptionGroupBox& box, QPainter* painter) const
{
    // The caption's blanks (" Font ") leave the gaps on either side of it.
    const QFontMetrics& metrics = box.fontMetrics;
    const QRect caption = box.text.isEmpty()
        ? QRect()
        : QRect(box.rect.left() + kCaptionLeft, box.rect.top(), metrics.horizontalAdvance(box.text), metrics.height());
    // An etched border whose top runs through the middle of the caption.
    const QRect border = box.rect.adjusted(0, metrics.height() / 2, 0, 0);
    painter->save();
    QRegion outsideCaption(box.rect);
    outsideCaption -= caption;
    painter->setClipRegion(outsideCaption, Qt::IntersectClip);
    qDrawShadeRect(painter, border, box.palette, true, 1, 0);
    painter->restore();
    if (!caption.isEmpty())
        proxy()->drawItemText(painter, caption, Qt::AlignLeft | Qt::AlignTop, box.palette, box.state & State_Enabled,
            box.text, QPalette::WindowText);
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
            qobject_cast<QTabBar*>(control) || qobject_cast<QGroupBox*>(control) || scrollArea)
            control->setStyle(style);
    }
}

} // namespace vellumark
