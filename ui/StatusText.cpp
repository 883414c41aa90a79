#include "ui/StatusText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace vellumark {

StatusText::StatusText(QWidget* parent) : QWidget(parent)
{
    // As wide as the bar leaves it; a long text must not widen the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text_);
    update();
}

QString StatusText::shownText() const
{
    const int width = contentsRect().width();
    if (!isVisible() || width <= 0)
        return text_;
    return fontMetrics().elidedText(text_, Qt::ElideRight, width);
}

QSize StatusText::sizeHint() const { return {0, fontMetrics().height()}; }

QSize StatusText::minimumSizeHint() const { return sizeHint(); }

bool StatusText::event(QEvent* event)
{
    // A cut text shows whole in the tooltip, unless a tooltip of its own says more.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString shown = shownText();
        if (shown != text_)
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text_, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void StatusText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace vellumark
