#include "ui/controls/PreviewImage.h"

#include "engine/picture/Bitmap.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QtMath>

#include <algorithm>

namespace vellumark {

PreviewImage::PreviewImage(QWidget* parent) : QWidget(parent)
{
    resize(kDesignedWidth, kDesignedHeight);
    showStamp_ = new QAction(QStringLiteral("Show stamp"), this);
    showStamp_->setCheckable(true);
    showStamp_->setChecked(true);
    addAction(showStamp_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(showStamp_, &QAction::toggled, this, [this] { updateStampArea(); });
    keepProportions_ = new QAction(QStringLiteral("Keep proportions"), this);
    keepProportions_->setCheckable(true);
    addAction(keepProportions_);
    connect(keepProportions_, &QAction::toggled, this, [this] {
        update();
        noteShown();
    });
}

void PreviewImage::setBitmap(const vellumark::Bitmap* bitmap)
{
    bitmap_ = bitmap;
    pictureChanged();
}

void PreviewImage::pictureChanged()
{
    overlay_ = {};
    overlayImage_ = QImage();
    wrap();
    if (!image_.isNull())
        shownPicture_ = true;
    fit();
    update();
    emit stampOverlayChanged();
    noteShown();
}

void PreviewImage::wrap()
{
    image_ = QImage();
    if (!bitmap_ || bitmap_->Empty() || bitmap_->Width() <= 0 || bitmap_->Height() <= 0)
        return;
    // The pixels stay the engine's: the image is built on its buffer. The
    // buffer is passed as writable so that setting the colour table does not
    // make Qt copy a read-only buffer; nothing here writes to it.
    auto* bits = const_cast<uchar*>(bitmap_->Bits());
    const auto stride = static_cast<qsizetype>(bitmap_->Stride());
    switch (bitmap_->Layout()) {
    case vellumark::PixelLayout::Rgb24:
        image_ = QImage(bits, bitmap_->Width(), bitmap_->Height(), stride, QImage::Format_RGB888);
        break;
    case vellumark::PixelLayout::Indexed8: {
        image_ = QImage(bits, bitmap_->Width(), bitmap_->Height(), stride, QImage::Format_Indexed8);
        QList<QRgb> table;
        table.reserve(256);
        for (const vellumark::PaletteEntry& e : bitmap_->Palette())
            table.append(qRgb(e.red, e.green, e.blue));
        // Indices beyond the palette show black rather than garbage.
        while (table.size() < 256)
            table.append(qRgb(0, 0, 0));
        image_.setColorTable(table);
        break;
    }
    case vellumark::PixelLayout::None:
        break;
    }
}

void PreviewImage::setStampOverlay(vellumark::StampOverlay overlay)
{
    updateStampArea();
    overlay_ = std::move(overlay);
    overlayImage_ = QImage();
    if (!overlay_.Empty())
        overlayImage_ = QImage(reinterpret_cast<const uchar*>(overlay_.pixels.data()), overlay_.width, overlay_.height,
            static_cast<qsizetype>(overlay_.width) * 4, QImage::Format_ARGB32_Premultiplied);
    updateStampArea();
    emit stampOverlayChanged();
}

void PreviewImage::clearStampOverlay() { setStampOverlay({}); }

QRectF PreviewImage::stampArea() const
{
    if (overlayImage_.isNull())
        return {};
    const QRectF cells(overlay_.left, overlay_.top, overlay_.width, overlay_.height);
    if (!overlay_.OnGrid())
        return cells;
    const qreal sx = static_cast<qreal>(overlay_.pictureWidth) / overlay_.gridWidth;
    const qreal sy = static_cast<qreal>(overlay_.pictureHeight) / overlay_.gridHeight;
    return QRectF(cells.x() * sx, cells.y() * sy, cells.width() * sx, cells.height() * sy);
}

QRect PreviewImage::stampRect() const { return stampArea().toAlignedRect(); }

QSize PreviewImage::shownSize() const
{
    if (image_.isNull())
        return {};
    if (!stretch_)
        return image_.size();
    const QSizeF onScreen = pictureArea().size() * devicePixelRatioF();
    const auto side = [](qreal shown, int own) { return std::clamp(qRound(shown), 1, own); };
    return QSize(side(onScreen.width(), image_.width()), side(onScreen.height(), image_.height()));
}

QRect PreviewImage::visiblePart() const
{
    QWidget* area = viewport();
    if (image_.isNull() || stretch_ || !area)
        return {};
    // The viewport in this widget's layout pixels, then in picture pixels.
    const QRect seen = QRect(mapFrom(area, QPoint(0, 0)), area->size()) & rect();
    const QRectF pixels(QPointF(seen.topLeft()) * fittedRatio_, QSizeF(seen.size()) * fittedRatio_);
    const QRect part = pixels.toAlignedRect() & image_.rect();
    // Nothing seen, yet not all of it: one pixel stands for none.
    return part.isEmpty() ? QRect(0, 0, 1, 1) : part;
}

void PreviewImage::noteShown()
{
    const QSize size = shownSize();
    const QRect part = visiblePart();
    if (size == shownSize_ && part == visiblePart_)
        return;
    shownSize_ = size;
    visiblePart_ = part;
    emit shownChanged();
}

bool PreviewImage::showsStamp() const { return showStamp_->isChecked(); }

void PreviewImage::setKeepProportions(bool keep) { keepProportions_->setChecked(keep); }

bool PreviewImage::keepsProportions() const { return keepProportions_->isChecked(); }

QRectF PreviewImage::pictureArea() const
{
    if (image_.isNull())
        return {};
    const QSizeF picture = image_.size();
    if (!stretch_)
        return QRectF(QPointF(0, 0), picture / fittedRatio_);
    if (!keepsProportions())
        return QRectF(rect());
    const QSizeF fitted = picture.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

QRectF PreviewImage::onWidget(const QRectF& pictureRect) const
{
    const QRectF area = pictureArea();
    if (area.isEmpty())
        return pictureRect;
    const qreal sx = area.width() / image_.width();
    const qreal sy = area.height() / image_.height();
    return QRectF(area.x() + pictureRect.x() * sx, area.y() + pictureRect.y() * sy, pictureRect.width() * sx,
        pictureRect.height() * sy);
}

void PreviewImage::updateStampArea()
{
    // Only the layer's part: a keystroke must not repaint a scaled photograph.
    // Smoothing reaches a pixel beyond the scaled edges.
    if (!overlayImage_.isNull())
        update(onWidget(stampArea()).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void PreviewImage::setStretch(bool stretch)
{
    if (stretch_ == stretch)
        return;
    stretch_ = stretch;
    fit();
    update();
    noteShown();
}

QWidget* PreviewImage::viewport() const
{
    // Inside a scroll area the parent is its viewport.
    QWidget* parent = parentWidget();
    if (parent && qobject_cast<QAbstractScrollArea*>(parent->parentWidget()))
        return parent;
    return nullptr;
}

void PreviewImage::fit()
{
    QWidget* area = viewport();
    if (area != watchedViewport_) {
        if (watchedViewport_)
            watchedViewport_->removeEventFilter(this);
        watchedViewport_ = area;
        if (area)
            area->installEventFilter(this);
    }
    // The widget's size is in layout pixels, each of them ratio pixels of the
    // screen: the picture's own size shows it one picture pixel per screen pixel.
    fittedRatio_ = devicePixelRatioF();
    if (stretch_) {
        if (area)
            resize(area->size());
        return;
    }
    if (!image_.isNull())
        resize(fullSize());
    else if (!shownPicture_)
        resize(kDesignedWidth, kDesignedHeight);
    else
        resize(0, 0);
}

bool PreviewImage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedViewport_ && event->type() == QEvent::Resize) {
        if (stretch_)
            resize(watchedViewport_->size());
        noteShown();
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    noteShown();
}

void PreviewImage::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Scrolled: another part of the picture shows.
    noteShown();
}

void PreviewImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The scroll area may have adopted this widget after construction.
    fit();
}

QSize PreviewImage::fullSize() const
{
    const QSizeF size = QSizeF(image_.size()) / fittedRatio_;
    return QSize(qCeil(size.width() - 1e-9), qCeil(size.height() - 1e-9));
}

QSize PreviewImage::sizeHint() const
{
    if (!image_.isNull())
        return fullSize();
    return QSize(kDesignedWidth, kDesignedHeight);
}

void PreviewImage::paintEvent(QPaintEvent* event)
{
    if (image_.isNull())
        return;
    // Moved to a screen of another density: sized anew, then painted.
    if (!stretch_ && devicePixelRatioF() != fittedRatio_) {
        QTimer::singleShot(0, this, [this] {
            fit();
            update();
        });
    }
    QPainter p(this);
    const bool showStamp = !overlayImage_.isNull() && showsStamp();
    if (stretch_) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(pictureArea(), image_);
        if (showStamp)
            p.drawImage(onWidget(stampArea()), overlayImage_);
        return;
    }
    // Only the exposed part, in whole picture pixels, each on one pixel of
    // the screen: a photograph is far larger than the view.
    const qreal ratio = fittedRatio_;
    const QRectF exposedF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio);
    const QRect exposed = exposedF.toAlignedRect() & image_.rect();
    const auto onScreen = [ratio](const QRect& pixels) {
        return QRectF(QPointF(pixels.topLeft()) / ratio, QSizeF(pixels.size()) / ratio);
    };
    if (exposed.isEmpty())
        return;
    p.drawImage(onScreen(exposed), image_, QRectF(exposed));
    if (showStamp && overlay_.OnGrid()) {
        // A layer made for a smaller size, until one for this one comes.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF area = stampArea();
        p.drawImage(QRectF(area.topLeft() / ratio, area.size() / ratio), overlayImage_);
        return;
    }
    const QRect stamp = showStamp ? exposed & stampRect() : QRect();
    if (!stamp.isEmpty())
        p.drawImage(onScreen(stamp), overlayImage_, QRectF(stamp.translated(-stampRect().topLeft())));
}

} // namespace vellumark
