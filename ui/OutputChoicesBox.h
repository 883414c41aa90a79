#pragma once
// Where the Options dialog's outputs go: "Save into" a folder, the name
// pattern, and what is done when a file of the output's name exists, with an
// example name that follows the pattern as it is typed.

#include "engine/run/ExtraOptions.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vellumark {

class OutputChoicesBox : public QWidget {
    Q_OBJECT
public:
    explicit OutputChoicesBox(QWidget* parent = nullptr);

    // Shows the output choices of these; raises no changed.
    void setChoices(const ExtraOptions& choices);
    // Sets the output choices into choices, the others as they are.
    void writeChoices(ExtraOptions& choices) const;

    QPushButton* browseButton() const { return browse_; }
    QLabel* example() const { return example_; }

    // When set, gives the folder in place of the folder dialog (tests); an
    // empty one cancels.
    static std::function<QString()> folderInterceptor;

signals:
    // The user changed one of the choices.
    void changed();

private:
    void followChoices();
    void browse();

    QLineEdit* saveInto_;
    QPushButton* browse_;
    QLineEdit* namePattern_;
    QLabel* example_;
    QComboBox* whenFileExists_;
    bool showing_ = false;
};

} // namespace vellumark
