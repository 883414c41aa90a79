#pragma once
// The Options dialog's "Artist" and "Copyright" texts, written into every
// stamped file's information, and whether they replace a photo's own.

#include "engine/run/ExtraOptions.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace vellumark {

class CreditsBox : public QWidget {
    Q_OBJECT
public:
    explicit CreditsBox(QWidget* parent = nullptr);

    // Sets this box's choices in `choices`, leaving the others.
    void readInto(ExtraOptions& choices) const;
    // Shows these choices; raises no changed.
    void showChoices(const ExtraOptions& choices);

signals:
    // The user changed a text or the replace choice.
    void changed();

private:
    void follow();

    QLineEdit* artist_ = nullptr;
    QLineEdit* copyright_ = nullptr;
    QCheckBox* replace_ = nullptr;
};

// The box in a small dialog of its own, which the Options dialog opens; like
// the Options dialog it does not block, and a change counts at once.
class CreditsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CreditsDialog(QWidget* parent = nullptr);
    CreditsBox* box() const { return box_; }

private:
    CreditsBox* box_ = nullptr;
};

} // namespace vellumark
