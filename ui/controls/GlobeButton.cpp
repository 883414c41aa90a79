#include "ui/controls/GlobeButton.h"

#include "ui/controls/Pictures.h"

#include <QEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolTip>

namespace vellumark {

GlobeButton::GlobeButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIcon(QIcon(GlobePicture()));
    setIconSize(QSize(16, 16));
    setMouseTracking(true);

    showTimer_.setSingleShot(true);
    showTimer_.setInterval(kHintDelayMs);
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kHintShownMs);
    connect(&showTimer_, &QTimer::timeout, this, &GlobeButton::showHint);
    connect(&hideTimer_, &QTimer::timeout, this, &GlobeButton::hideHint);
}

bool GlobeButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // The hint is timed here, not by the application's tooltip setting.
        event->accept();
        return true;
    case QEvent::Enter:
        showTimer_.start();
        break;
    case QEvent::MouseMove:
        // The pointer has to rest: every move restarts the wait while no hint shows.
        if (!hintVisible_)
            showTimer_.start();
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
        showTimer_.stop();
        hideHint();
        break;
    default:
        break;
    }
    return QToolButton::event(event);
}

void GlobeButton::paintEvent(QPaintEvent*)
{
    // Always the raised look of a push button, with the picture centred.
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.state |= QStyle::State_Raised;
    option.state &= ~QStyle::State_AutoRaise;
    p.drawComplexControl(QStyle::CC_ToolButton, option);
}

void GlobeButton::showHint()
{
    // A tooltip set on the button (as a form may do) is the hint.
    const QString text = toolTip().isEmpty() ? hint_ : toolTip();
    if (text.isEmpty() || !isVisible())
        return;
    QToolTip::showText(mapToGlobal(QPoint(0, height() + 2)), text, this, rect(), kHintShownMs);
    hintVisible_ = true;
    hideTimer_.start();
}

void GlobeButton::hideHint()
{
    hideTimer_.stop();
    if (hintVisible_)
        QToolTip::hideText();
    hintVisible_ = false;
}

} // namespace vellumark
