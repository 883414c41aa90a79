#include "ui/controls/PanelSplitter.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace vellumark {

// Drags without resizing the panes: a line follows the pointer and the width
// is applied on release; Escape ends the drag with nothing changed.
class PanelSplitterHandle : public QSplitterHandle {
public:
    PanelSplitterHandle(Qt::Orientation orientation, PanelSplitter* parent)
        : QSplitterHandle(orientation, parent), owner_(parent)
    {
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        dragging_ = true;
        // Measured from the handle's logical place: the handle widget itself
        // may be wider than the handle to be easier to grab.
        pressOffset_ = qRound(mapToParent(event->position()).x()) - logicalLeft();
        grabKeyboard();
        showLine(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (dragging_)
            showLine(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!dragging_ || event->button() != Qt::LeftButton)
            return;
        const int width = wantedRightWidth(event);
        endDrag();
        owner_->dragRightPaneTo(width);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (dragging_ && event->key() == Qt::Key_Escape) {
            endDrag();
            return;
        }
        QSplitterHandle::keyPressEvent(event);
    }

private:
    int logicalLeft() const { return owner_->contentsRect().left() + owner_->sizes().value(0); }

    int wantedRightWidth(QMouseEvent* event) const
    {
        const int handleLeft = qRound(mapToParent(event->position()).x()) - pressOffset_;
        return owner_->contentsRect().right() + 1 - handleLeft - owner_->handleWidth();
    }

    void showLine(QMouseEvent* event)
    {
        const int right = owner_->constrainRightWidth(wantedRightWidth(event));
        owner_->setRubberBand(owner_->contentsRect().right() + 1 - right - owner_->handleWidth());
    }

    void endDrag()
    {
        dragging_ = false;
        releaseKeyboard();
        owner_->setRubberBand(-1);
    }

    PanelSplitter* owner_;
    bool dragging_ = false;
    int pressOffset_ = 0;
};

PanelSplitter::PanelSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(kHandleWidth);
    setOpaqueResize(false);
    setChildrenCollapsible(true);
}

QSplitterHandle* PanelSplitter::createHandle() { return new PanelSplitterHandle(orientation(), this); }

void PanelSplitter::childEvent(QChildEvent* event)
{
    QSplitter::childEvent(event);
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        for (int i = 0; i < count(); ++i)
            setupChild(i);
    }
}

void PanelSplitter::setupChild(int index)
{
    // The window's resizing goes to the preview area; the right column keeps
    // its width and may collapse to nothing. Explicit minimum widths take the
    // place of the panes' layout minimums, so that only the 30-pixel rules
    // limit a drag.
    const bool right = index == count() - 1 && count() > 1;
    setStretchFactor(index, right ? 0 : 1);
    setCollapsible(index, right);
    QWidget* pane = widget(index);
    const int minimum = right ? 1 : kMinimumPane;
    if (pane->minimumWidth() != minimum)
        pane->setMinimumWidth(minimum);
}

int PanelSplitter::constrainRightWidth(int wanted) const
{
    const int panes = contentsRect().width() - (count() > 1 ? handleWidth() : 0);
    int width = std::min(wanted, panes - kMinimumPane);
    if (width <= kMinimumPane)
        width = 0;
    return width;
}

void PanelSplitter::dragRightPaneTo(int width)
{
    if (count() < 2)
        return;
    const int right = constrainRightWidth(width);
    const int panes = contentsRect().width() - handleWidth();
    setSizes({panes - right, right});
}

int PanelSplitter::rightPaneWidth() const
{
    if (count() < 2)
        return 0;
    return sizes().value(1);
}

} // namespace vellumark
