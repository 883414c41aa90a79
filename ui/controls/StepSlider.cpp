#include "ui/controls/StepSlider.h"

#include "base/Rounding.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace vellumark {

namespace {

constexpr int kThumbWidth = 11;
constexpr int kThumbHeight = 19;
constexpr int kMargin = 4; // room for the focus frame around everything
constexpr int kTrackTop = 11;
constexpr int kTickLength = 4;

} // namespace

StepSlider::StepSlider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repeat_.setInterval(kRepeatMs);
    connect(&repeat_, &QTimer::timeout, this, &StepSlider::trackStep);
}

void StepSlider::setValue(int value)
{
    value = std::clamp(value, kMinValue, kMaxValue);
    if (value == value_)
        return;
    value_ = value;
    update();
    emit valueChanged(value_);
}

int StepSlider::stepFrom(int value, int direction)
{
    const long double tens = vellumark::RoundHalfEven(static_cast<long double>(value) / kIncrement);
    const long double next = kIncrement * (tens + direction);
    return static_cast<int>(std::clamp<long double>(next, kMinValue, kMaxValue));
}

void StepSlider::stepUp() { setValue(stepFrom(value_, +1)); }

void StepSlider::stepDown() { setValue(stepFrom(value_, -1)); }

QRect StepSlider::trackRect() const
{
    return QRect(kMargin + kThumbWidth / 2, kTrackTop, width() - 2 * kMargin - kThumbWidth, 4);
}

int StepSlider::thumbCentre(int value) const
{
    const QRect track = trackRect();
    const int span = std::max(track.width() - 1, 1);
    return track.left() + (value - kMinValue) * span / (kMaxValue - kMinValue);
}

QRect StepSlider::thumbRect() const
{
    const int centre = thumbCentre(value_);
    return QRect(centre - kThumbWidth / 2, kTrackTop + 2 - kThumbHeight / 2, kThumbWidth, kThumbHeight);
}

int StepSlider::valueAt(int x) const
{
    const QRect track = trackRect();
    const int span = std::max(track.width() - 1, 1);
    const long double share = static_cast<long double>(x - track.left()) / span;
    const long double value = kMinValue + share * (kMaxValue - kMinValue);
    return static_cast<int>(std::clamp<long double>(vellumark::RoundHalfEven(value), kMinValue, kMaxValue));
}

QSize StepSlider::sizeHint() const { return QSize(129, 33); }

QSize StepSlider::minimumSizeHint() const { return QSize(2 * kMargin + kThumbWidth + 10, 33); }

void StepSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();

    // Sunken groove.
    const QRect track = trackRect().adjusted(-kThumbWidth / 2, 0, kThumbWidth / 2, 0);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(track.topLeft(), track.topRight());
    p.drawLine(track.topLeft(), track.bottomLeft());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(track.bottomLeft(), track.bottomRight());
    p.drawLine(track.topRight(), track.bottomRight());
    p.fillRect(track.adjusted(1, 1, -1, -1), pal.color(QPalette::Base));

    // Tick points at the increments, and at both ends.
    p.setPen(pal.color(QPalette::WindowText));
    const int tickTop = kTrackTop + 2 + kThumbHeight / 2 + 2;
    for (int v = kMinValue;; v = std::min(v == kMinValue ? kIncrement : v + kIncrement, kMaxValue)) {
        const int x = thumbCentre(v);
        p.drawLine(x, tickTop, x, tickTop + kTickLength - 1);
        if (v == kMaxValue)
            break;
    }

    // Raised thumb pointing down at the ticks.
    const QRect thumb = thumbRect();
    const int tip = thumb.bottom() + 1;
    const int cx = thumb.center().x();
    const QPolygon shape({thumb.topLeft(), thumb.topRight(), {thumb.right(), tip - kThumbWidth / 2}, {cx, tip},
        {thumb.left(), tip - kThumbWidth / 2}});
    p.setPen(pal.color(QPalette::Shadow));
    p.setBrush(pal.color(QPalette::Button));
    p.drawPolygon(shape);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(thumb.left() + 1, thumb.top() + 1, thumb.right() - 1, thumb.top() + 1);
    p.drawLine(thumb.left() + 1, thumb.top() + 1, thumb.left() + 1, tip - kThumbWidth / 2);

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        option.backgroundColor = pal.color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void StepSlider::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            stepDown();
            return;
        case Qt::Key_Right:
            stepUp();
            return;
        case Qt::Key_Home:
            setValue(kMinValue);
            return;
        case Qt::Key_End:
            setValue(kMaxValue);
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

void StepSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QRect thumb = thumbRect();
    if (thumb.contains(pos)) {
        dragging_ = true;
        dragOffset_ = pos.x() - thumbCentre(value_);
        return;
    }
    pressX_ = pos.x();
    trackStep();
    repeat_.start();
}

void StepSlider::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (dragging_) {
        setValue(valueAt(pos.x() - dragOffset_));
        return;
    }
    if (repeat_.isActive())
        pressX_ = pos.x();
    if (!(event->buttons() & Qt::LeftButton))
        setCursor(thumbRect().contains(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void StepSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        repeat_.stop();
    }
}

void StepSlider::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void StepSlider::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void StepSlider::trackStep()
{
    // Steps toward the pointer until the thumb is under it.
    const QRect thumb = thumbRect();
    if (pressX_ >= thumb.left() && pressX_ <= thumb.right()) {
        repeat_.stop();
        return;
    }
    const int before = value_;
    if (pressX_ < thumb.left())
        stepDown();
    else
        stepUp();
    if (value_ == before)
        repeat_.stop();
}

} // namespace vellumark
