#pragma once
// A radio button of a two-button group whose stored "Checked" value can also
// clear it: a restored "False" leaves the button unselected even when it is
// the group's selected one, so both buttons of a group can end up clear.

#include <QRadioButton>

namespace vellumark {

class GroupRadioButton : public QRadioButton {
    Q_OBJECT
    Q_PROPERTY(bool Checked READ isChecked WRITE setCheckedState)

public:
    using QRadioButton::QRadioButton;

    // True selects this button and clears the other; false clears only this one.
    void setCheckedState(bool checked);
};

} // namespace vellumark
