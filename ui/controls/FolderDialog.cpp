#include "ui/controls/FolderDialog.h"

#include "ui/controls/ScreenCentre.h"

#include <QFileDialog>

namespace vellumark {

namespace {

class CentredFolderDialog : public QFileDialog {
public:
    CentredFolderDialog(QWidget* owner, const QString& startFolder) : QFileDialog(owner, QString(), startFolder)
    {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // Its size is settled only now, before the window is mapped.
        MoveToScreenCentre(this);
        QFileDialog::showEvent(event);
    }
};

} // namespace

QString ChooseFolderOnScreenCentre(QWidget* owner, const QString& startFolder)
{
    CentredFolderDialog dialog(owner, startFolder);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace vellumark
