#pragma once
// The quality slider: horizontal, over the quality's range, increment 10,
// starting at the quality's default (settings/StampChoices.h). A step goes to
// 10 * (R +- 1) where R is value / 10 rounded ties to even; valueChanged is
// raised only when the value really changes.

#include "settings/StampChoices.h"

#include <QTimer>
#include <QWidget>

namespace vellumark {

class StepSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue NOTIFY valueChanged)
public:
    static constexpr int kMinValue = kQualityChoice.range.low;
    static constexpr int kMaxValue = kQualityChoice.range.high;
    static constexpr int kIncrement = 10;
    static constexpr int kRepeatMs = 400;

    explicit StepSlider(QWidget* parent = nullptr);

    int value() const { return value_; }
    void setValue(int value);

    void stepUp();
    void stepDown();
    // The value a step from `value` gives.
    static int stepFrom(int value, int direction);

    // Geometry, for painting, hit tests and tests.
    QRect thumbRect() const;
    QRect trackRect() const;
    // The value whose thumb centre is nearest to x (no snapping).
    int valueAt(int x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void trackStep();
    int thumbCentre(int value) const;

    int value_ = WindowChoices {}.quality;
    bool dragging_ = false;
    int dragOffset_ = 0;
    int pressX_ = 0;
    QTimer repeat_;
};

} // namespace vellumark
