// The window's side of drag and drop: a folder or photos dropped anywhere on
// it are opened as the command line opens them.

#include "ui/DroppedPaths.h"
#include "ui/Unit1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWindow>

namespace {

// Long enough to be read; a run's progress comes back after it.
constexpr int kDropMessageMilliseconds = 10000;

} // namespace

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
