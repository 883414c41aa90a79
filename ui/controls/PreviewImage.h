#pragma once
// The preview: shows the engine's working bitmap without copying it. Without
// stretching it takes the picture's size, one picture pixel on each pixel of
// the screen, however many of those a layout pixel has; with stretching it
// fills the visible area of its scroll area, each axis scaled on its own, or,
// keeping the proportions, the whole picture fitted into it with bars beside
// or above and below. Over the picture it can lay the stamp the next run
// would draw, a layer of the display only, which its context menu's "Show
// stamp" turns off; the same menu offers "Keep proportions".

#include "engine/run/StampOverlay.h"

#include <QImage>
#include <QWidget>

class QAction;

namespace vellumark {

class Bitmap;

class PreviewImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesignedWidth = 471;
    static constexpr int kDesignedHeight = 387;

    explicit PreviewImage(QWidget* parent = nullptr);

    // The bitmap to show; kept as a pointer, not copied. nullptr shows nothing.
    void setBitmap(const vellumark::Bitmap* bitmap);
    // The engine replaced the bitmap's pixels, size or layout: wrap it again.
    void pictureChanged();

    void setStretch(bool stretch);
    bool stretch() const { return stretch_; }
    // Stretching keeps the picture's proportions; off at start. The action
    // is checkable and sets it when toggled.
    void setKeepProportions(bool keep);
    bool keepsProportions() const;
    QAction* keepProportionsAction() const { return keepProportions_; }

    // Where the whole picture lies on the widget, in its coordinates; empty
    // when there is none.
    QRectF pictureArea() const;

    // The wrapped picture (null when there is none).
    const QImage& image() const { return image_; }

    // The picture's size on the screen, in the screen's pixels, where it is
    // shown smaller than its own along either axis: a stamp layer made for
    // that size costs what the screen shows. The picture's own size
    // otherwise; empty without a picture.
    QSize shownSize() const;
    // At its own size in a scroll area, the part of the picture its viewport
    // shows, in picture pixels; empty when all of it may show.
    QRect visiblePart() const;

    // The stamp layer for the picture shown now, in its pixels or in cells of
    // a grid over it (StampOverlay::OnGrid); scaled with the picture. A new
    // picture drops it, as it belongs to the old one.
    void setStampOverlay(vellumark::StampOverlay overlay);
    void clearStampOverlay();
    // The layer's rectangle in picture pixels, the least whole one that holds
    // it; empty when there is none.
    QRect stampRect() const;
    // The layer as set last (empty once dropped), with the reach of its ink.
    const vellumark::StampOverlay& stampOverlay() const { return overlay_; }
    // Checked at start; unchecked, no layer is painted until it is checked again.
    QAction* showStampAction() const { return showStamp_; }
    bool showsStamp() const;

    QSize sizeHint() const override;

signals:
    // The layer was set, cleared or dropped with its picture.
    void stampOverlayChanged();
    // shownSize or visiblePart changed: a layer made for the old ones is
    // coarser or finer than the screen now, or leaves out what shows.
    void shownChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void wrap();
    void fit();
    QWidget* viewport() const;
    // Where a rectangle of picture pixels lies on the widget, as painted.
    QRectF onWidget(const QRectF& pictureRect) const;
    // The layer's rectangle in picture pixels, exactly.
    QRectF stampArea() const;
    void noteShown();
    // The picture's size in layout pixels, rounded up.
    QSize fullSize() const;
    void updateStampArea();

    const vellumark::Bitmap* bitmap_ = nullptr;
    QImage image_;
    bool stretch_ = false;
    bool shownPicture_ = false;
    // The screen's pixels per layout pixel the full-size widget was sized for.
    qreal fittedRatio_ = 1.0;
    QWidget* watchedViewport_ = nullptr;
    vellumark::StampOverlay overlay_;
    QImage overlayImage_;
    QSize shownSize_;
    QRect visiblePart_;
    QAction* showStamp_ = nullptr;
    QAction* keepProportions_ = nullptr;
};

} // namespace vellumark
