#pragma once
// A whole-number box with a square spin button at its right end, for the
// offsets: it starts at their default (settings/StampChoices.h). Typing takes
// only digits, "+", "-" and control keys; the value is read with the
// whole-number rule (0 when the text is not a whole number) and written
// rounded ties to even. No limits.

#include <QLineEdit>
#include <QTimer>

namespace vellumark {

class SpinEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ value WRITE setValue)
public:
    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kRepeatMs = 100;

    explicit SpinEdit(QWidget* parent = nullptr);

    double value() const;
    void setValue(double value);

    void stepUp();
    void stepDown();

    // The spin button's square at the right end.
    QRect spinButtonRect() const;
    // +1 for the upper-left half, -1 for the lower-right half, 0 outside.
    int spinDirectionAt(const QPoint& pos) const;

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void step(int direction);
    void repeatStep();
    void updateMargins();

    int pressedDirection_ = 0;
    QTimer repeat_;
};

} // namespace vellumark
