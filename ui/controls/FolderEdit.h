#pragma once
// The folder box: a text box with an open-folder button inside its right end.
// The button or Alt+Down opens the folder dialog; its result replaces the
// text in two steps (the selected part is deleted first), each raising
// textChanged. Typing is told from the other changes (TypedEdit).

#include "ui/controls/TypedEdit.h"

#include <QString>

#include <functional>

class QToolButton;

namespace vellumark {

class FolderEdit : public TypedEdit {
    Q_OBJECT
    // The form storage keeps the text as a path, so that any folder's name
    // comes back after a restart.
public:
    explicit FolderEdit(QWidget* parent = nullptr);

    // Asks for a folder; returns "" on Cancel. When set it is used in place of
    // the desktop's folder dialog (tests set it).
    static std::function<QString(QWidget* parent, const QString& startFolder)> chooseFolder;

    // Opens the dialog as the button does.
    void browse();

    // The folder the dialog starts in for the current text.
    QString startFolder() const;
    // The last folder chosen through the dialog in this run ("" when none).
    static QString lastChosenFolder();
    static void setLastChosenFolder(const QString& folder);

    QToolButton* button() const { return button_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton();

    QToolButton* button_;
};

} // namespace vellumark
