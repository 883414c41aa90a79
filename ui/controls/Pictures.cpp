#include "ui/controls/Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace vellumark {

namespace {

QPixmap Blank(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap GlobePicture()
{
    QPixmap pixmap = Blank(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1.5, 1.5, 13, 13);

    // Sea: blue, lighter cyan towards the upper left where the light falls.
    QRadialGradient sea(QPointF(5.5, 5), 10);
    sea.setColorAt(0, QColor(0, 255, 255));
    sea.setColorAt(1, QColor(0, 0, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawEllipse(disc);

    // Land, clipped to the disc.
    QPainterPath clip;
    clip.addEllipse(disc);
    p.setClipPath(clip);
    p.setBrush(QColor(0, 160, 0));
    QPainterPath land;
    land.moveTo(3, 4);
    land.cubicTo(5, 2, 8, 3, 8, 5);
    land.cubicTo(8, 7, 5, 7, 6, 10);
    land.cubicTo(6, 12, 4, 12, 3, 10);
    land.closeSubpath();
    land.moveTo(10, 7);
    land.cubicTo(12, 6, 15, 8, 14, 11);
    land.cubicTo(13, 13, 10, 13, 10, 11);
    land.closeSubpath();
    p.drawPath(land);
    p.setClipping(false);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(disc);
    return pixmap;
}

QPixmap OpenFolderPicture()
{
    QPixmap pixmap = Blank(16);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    // Back of the folder with its tab.
    p.setBrush(QColor(255, 255, 160));
    p.drawPolygon(QPolygon({{1, 3}, {5, 3}, {6, 4}, {12, 4}, {12, 7}, {1, 13}}));
    // Open front flap, tilted towards the viewer.
    p.setBrush(QColor(224, 192, 64));
    p.drawPolygon(QPolygon({{1, 13}, {4, 7}, {15, 7}, {12, 13}}));
    return pixmap;
}

QIcon QuillIcon()
{
    QPixmap pixmap = Blank(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // The vane: a curved feather from the lower left to the upper right.
    QPainterPath vane;
    vane.moveTo(7, 26);
    vane.cubicTo(8, 15, 17, 5, 29, 2);
    vane.cubicTo(26, 10, 19, 20, 7, 26);
    p.setPen(QPen(QColor(128, 0, 0), 1));
    p.setBrush(QColor(255, 0, 0));
    p.drawPath(vane);

    // The shaft along the vane and the nib below it.
    p.setPen(QPen(QColor(128, 0, 0), 1.2));
    p.drawLine(QPointF(5, 29), QPointF(27, 4));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(3, 31), QPointF(6, 27));
    return QIcon(pixmap);
}

} // namespace vellumark
