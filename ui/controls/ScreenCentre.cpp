#include "ui/controls/ScreenCentre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vellumark {

QScreen* OwnerScreen(const QWidget* owner)
{
    if (owner && owner->screen())
        return owner->screen();
    return QGuiApplication::primaryScreen();
}

void MoveToScreenCentre(QWidget* window)
{
    const QScreen* screen = OwnerScreen(window->parentWidget());
    if (!screen)
        return;
    // The frame counts once the window system has given it one.
    QRect area(QPoint(0, 0), window->frameGeometry().size());
    area.moveCenter(screen->geometry().center());
    window->move(area.topLeft());
}

} // namespace vellumark
