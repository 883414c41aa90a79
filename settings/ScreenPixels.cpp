#include "settings/ScreenPixels.h"

#include "base/Rounding.h"

#include <QGuiApplication>
#include <QScreen>

namespace vellumark {

namespace {

constexpr int kStandardPixelsPerInch = 96;

// Qt rounds the device-independent sizes to whole numbers; halves go to the
// even neighbour on the way back, which gives back the even sizes of screens
// at a ratio of 1.5 (853 x 1.5 = 1279.5 gives 1280, 683 x 1.5 = 1024.5 1024).
int InScreenPixels(qreal value, qreal ratio) { return RoundHalfEvenToInt32(static_cast<long double>(value) * ratio); }

} // namespace

int ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return kStandardPixelsPerInch;
    return InScreenPixels(screen->logicalDotsPerInchY(), screen->devicePixelRatio());
}

QSize ScreenPixelSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize();
    const QSize size = screen->geometry().size();
    const qreal ratio = screen->devicePixelRatio();
    return QSize(InScreenPixels(size.width(), ratio), InScreenPixels(size.height(), ratio));
}

} // namespace vellumark
