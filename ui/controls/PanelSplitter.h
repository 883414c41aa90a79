#pragma once
// The splitter between the preview area (left) and the right column. Dragging
// changes the right column's width on release (a line follows the pointer);
// Escape cancels. The left pane keeps at least 30 pixels; a right width of 30
// or less collapses the right column to 0. Window resizes change only the
// left pane.

#include <QSplitter>

namespace vellumark {

class PanelSplitter : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kHandleWidth = 3;
    static constexpr int kMinimumPane = 30;

    explicit PanelSplitter(QWidget* parent = nullptr);

    // The right pane's width after applying the rules to a wanted width.
    int constrainRightWidth(int wanted) const;
    // Applies the rules and sets the right pane to the resulting width.
    void dragRightPaneTo(int width);
    int rightPaneWidth() const;

protected:
    void childEvent(QChildEvent* event) override;
    QSplitterHandle* createHandle() override;

private:
    friend class PanelSplitterHandle;
    void setupChild(int index);
};

} // namespace vellumark
