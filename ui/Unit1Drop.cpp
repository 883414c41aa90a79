// The window's side of drag and drop: a folder or photos dropped anywhere on
// it are opened as the command line opens them.

#include "ui/DroppedPaths.h"
#include "ui/Unit1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QWindow>

namespace {

// Long enough to be read; a run's progress comes back after it.
constexpr int kDropMessageMilliseconds = 10000;

// Files and folders dragged over a text box go to the window, as they would
// over any other part of it: dropped, they would only write their path into
// the stamp text or a number box. Dragged text stays the box's.
class FileDropsToWindow : public QObject {
public:
    FileDropsToWindow(TForm1* form, void (TForm1::*enter)(QDragEnterEvent*), void (TForm1::*drop)(QDropEvent*))
        : QObject(form), form_(form), enter_(enter), drop_(drop)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        auto* drag = static_cast<QDropEvent*>(event);
        if (!drag->mimeData()->hasUrls())
            return QObject::eventFilter(watched, event);
        if (type == QEvent::DragEnter)
            (form_->*enter_)(static_cast<QDragEnterEvent*>(drag));
        else if (type == QEvent::Drop)
            (form_->*drop_)(drag);
        else
            drag->acceptProposedAction();
        return true;
    }

private:
    TForm1* form_;
    void (TForm1::*enter_)(QDragEnterEvent*);
    void (TForm1::*drop_)(QDropEvent*);
};

} // namespace

void TForm1::AcceptDrops()
{
    setAcceptDrops(true);
    auto* filter = new FileDropsToWindow(this, &TForm1::dragEnterEvent, &TForm1::dropEvent);
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->installEventFilter(filter);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return event->ignore();
    // Said while the drag is over the window, before the user lets go.
    if (engine_.Running()) {
        StatusBar1->showMessage(vellumark::DropDuringRunReason(), kDropMessageMilliseconds);
        return event->ignore();
    }
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return event->ignore();
    // The run addresses its files by listed position.
    if (engine_.Running()) {
        StatusBar1->showMessage(vellumark::DropDuringRunReason(), kDropMessageMilliseconds);
        return event->ignore();
    }
    const vellumark::DropPlan plan = vellumark::PlanDrop(event->mimeData()->urls());
    if (!plan.refusal.isEmpty()) {
        StatusBar1->showMessage(plan.refusal, kDropMessageMilliseconds);
        return event->ignore();
    }
    event->acceptProposedAction();
    OpenDroppedPath(plan.start);
    // After the preview, whose stamp layer has its say in the status bar too.
    if (!plan.note.isEmpty())
        StatusBar1->showMessage(plan.note, kDropMessageMilliseconds);
}

void TForm1::OpenDroppedPath(const vellumark::StartPath& start)
{
    // The listed folder dropped again is listed afresh, with the photos
    // that came into it since, which may be the ones dropped.
    OpenStartPath(start, true);
    // The window is on the screen already: no first expose comes to wait for.
    if (startPhotoPending_ && windowHandle() && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        PreviewStartPhoto();
    }
}
