#pragma once
// The globe button: a raised square picture button that takes no focus. Its
// hint shows half a second after the pointer rests on it and hides two and a
// half seconds later, whatever the window's tooltip setting.

#include <QTimer>
#include <QToolButton>

namespace vellumark {

class GlobeButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kHintDelayMs = 500;
    static constexpr int kHintShownMs = 2500;

    explicit GlobeButton(QWidget* parent = nullptr);

    QString hint() const { return hint_; }
    void setHint(const QString& hint) { hint_ = hint; }
    bool hintVisible() const { return hintVisible_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showHint();
    void hideHint();

    QString hint_ = QStringLiteral("www");
    bool hintVisible_ = false;
    QTimer showTimer_;
    QTimer hideTimer_;
};

} // namespace vellumark
