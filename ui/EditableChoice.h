#pragma once
// The selected entry of an editable drop-down box as the engine reads it:
// once the user types into the box no entry counts as selected (-1), until an
// entry is chosen again. Qt keeps the old index while the text is edited.

#include <QObject>

class QComboBox;

namespace vellumark {

class EditableChoice : public QObject {
    Q_OBJECT
public:
    explicit EditableChoice(QComboBox* box);

    int index() const;
    // Selects an entry from code; the typed state ends.
    void select(int index);

private:
    QComboBox* box_;
    bool typed_ = false;
};

} // namespace vellumark
