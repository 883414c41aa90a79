#pragma once
// One line of text in the status bar that changes often, as a run's progress
// does: a new text repaints the line alone and asks no new layout of the bar,
// so it costs a run nothing beside the preview's own repaint. A text wider
// than the line is cut with "…", the whole of it in the tooltip.

#include <QString>
#include <QWidget>

namespace vellumark {

class StatusText : public QWidget {
    Q_OBJECT
public:
    explicit StatusText(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    // The text as the line shows it: cut to its width once it has one.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace vellumark
