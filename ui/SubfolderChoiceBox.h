#pragma once
// The Options dialog's choice of the listing's reach: the listed folder
// alone, or its subfolders too.

#include "engine/run/ExtraOptions.h"

#include <QWidget>

class QCheckBox;

namespace vellumark {

class SubfolderChoiceBox : public QWidget {
    Q_OBJECT
public:
    explicit SubfolderChoiceBox(QWidget* parent = nullptr);

    // Sets this box's fields of choices, leaving the others as they are.
    void choicesInto(ExtraOptions& choices) const;
    // Shows these choices; raises no changed.
    void showChoices(const ExtraOptions& choices);

signals:
    // The user changed the choice.
    void changed();

private:
    QCheckBox* includeSubfolders_ = nullptr;
};

} // namespace vellumark
