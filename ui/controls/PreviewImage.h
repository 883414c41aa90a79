#pragma once
// The preview: shows the engine's working bitmap without copying it. Without
// stretching it takes the picture's size; with stretching it fills the
// visible area of its scroll area, each axis scaled on its own.

#include <QImage>
#include <QWidget>

namespace vellumark {
class Bitmap;
}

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

    // The wrapped picture (null when there is none).
    const QImage& image() const { return image_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void wrap();
    void fit();
    QWidget* viewport() const;

    const vellumark::Bitmap* bitmap_ = nullptr;
    QImage image_;
    bool stretch_ = false;
    bool shownPicture_ = false;
    QWidget* watchedViewport_ = nullptr;
};
