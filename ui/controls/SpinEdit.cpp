#include "ui/controls/SpinEdit.h"

#include "base/Rounding.h"
#include "base/WholeNumber.h"
#include "settings/StampChoices.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace vellumark {

namespace {

bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

bool Accepted(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
        IsControl(c);
}

QString WholeText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const long double rounded = vellumark::RoundHalfEven(value);
    if (std::fabs(rounded) < 9e18L)
        return QString::number(static_cast<qint64>(rounded));
    return QString::number(static_cast<double>(rounded), 'f', 0);
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent) : QLineEdit(parent)
{
    setValue(WindowChoices {}.offsetX);
    setMouseTracking(true);
    repeat_.setSingleShot(false);
    connect(&repeat_, &QTimer::timeout, this, &SpinEdit::repeatStep);
    updateMargins();
}

double SpinEdit::value() const
{
    const QByteArray bytes = text().toUtf8();
    const auto parsed = vellumark::ParseWholeNumber(std::string_view(bytes.constData(), bytes.size()));
    return parsed ? static_cast<double>(*parsed) : 0.0;
}

void SpinEdit::setValue(double value) { setText(WholeText(value)); }

void SpinEdit::stepUp() { step(+1); }

void SpinEdit::stepDown() { step(-1); }

void SpinEdit::step(int direction) { setValue(value() + direction); }

QRect SpinEdit::spinButtonRect() const
{
    const int side = height();
    return QRect(width() - side, 0, side, side);
}

int SpinEdit::spinDirectionAt(const QPoint& pos) const
{
    const QRect button = spinButtonRect();
    if (!button.contains(pos))
        return 0;
    // The diagonal runs from the lower-left to the upper-right corner.
    const int x = pos.x() - button.left();
    const int y = pos.y() - button.top();
    return x + y < button.width() ? +1 : -1;
}

QSize SpinEdit::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    size.setWidth(size.width() + size.height());
    return size;
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Up) {
        stepUp();
        return;
    }
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Down) {
        stepDown();
        return;
    }
    // Shortcuts (Ctrl+V pastes unfiltered, Ctrl+A, ...) pass as they are.
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier))) {
        for (QChar c : event->text()) {
            if (!Accepted(c)) {
                QApplication::beep();
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void SpinEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed characters are typing too.
    for (QChar c : event->commitString()) {
        if (!Accepted(c)) {
            QApplication::beep();
            QInputMethodEvent empty(event->preeditString(), event->attributes());
            QLineEdit::inputMethodEvent(&empty);
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

void SpinEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);

    QPainter p(this);
    const QRect r = spinButtonRect().adjusted(0, 0, -1, -1);
    const QPalette& pal = palette();
    const QPoint upperLeft = r.topLeft(), upperRight = r.topRight();
    const QPoint lowerLeft = r.bottomLeft(), lowerRight = r.bottomRight();

    const QColor face = pal.color(QPalette::Button);
    const QColor pressedFace = pal.color(QPalette::Mid);
    p.setPen(Qt::NoPen);
    p.setBrush(pressedDirection_ > 0 ? pressedFace : face);
    p.drawPolygon(QPolygon({upperLeft, upperRight, lowerLeft}));
    p.setBrush(pressedDirection_ < 0 ? pressedFace : face);
    p.drawPolygon(QPolygon({upperRight, lowerRight, lowerLeft}));

    // Raised edges and the dividing diagonal.
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(upperLeft, upperRight);
    p.drawLine(upperLeft, lowerLeft);
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(lowerLeft, lowerRight);
    p.drawLine(upperRight, lowerRight);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(lowerLeft, upperRight);

    // Small arrows: up in the upper-left half, down in the lower-right half.
    const int s = r.width();
    const int a = std::max(2, s / 8);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Mid));
    const QPoint up(r.left() + s / 3, r.top() + s / 3);
    p.drawPolygon(QPolygon({{up.x() - a, up.y() + a / 2}, {up.x() + a, up.y() + a / 2}, {up.x(), up.y() - a / 2 - 1}}));
    const QPoint down(r.left() + 2 * s / 3, r.top() + 2 * s / 3);
    p.drawPolygon(QPolygon(
        {{down.x() - a, down.y() - a / 2}, {down.x() + a, down.y() - a / 2}, {down.x(), down.y() + a / 2 + 1}}));
}

void SpinEdit::mousePressEvent(QMouseEvent* event)
{
    const int direction = event->button() == Qt::LeftButton ? spinDirectionAt(event->position().toPoint()) : 0;
    if (direction == 0) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    pressedDirection_ = direction;
    step(direction);
    repeat_.start(kFirstRepeatMs);
    update();
}

void SpinEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressedDirection_ != 0 && event->button() == Qt::LeftButton) {
        pressedDirection_ = 0;
        repeat_.stop();
        update();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void SpinEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedDirection_ != 0)
        return;
    setCursor(spinButtonRect().contains(event->position().toPoint()) ? Qt::ArrowCursor : Qt::IBeamCursor);
    QLineEdit::mouseMoveEvent(event);
}

void SpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    updateMargins();
}

void SpinEdit::repeatStep()
{
    if (pressedDirection_ == 0) {
        repeat_.stop();
        return;
    }
    step(pressedDirection_);
    if (repeat_.interval() != kRepeatMs)
        repeat_.setInterval(kRepeatMs);
}

void SpinEdit::updateMargins()
{
    // Text stops short of the square button.
    setTextMargins(0, 0, height(), 0);
}

} // namespace vellumark
