#include "ui/controls/GroupRadioButton.h"

namespace vellumark {

void GroupRadioButton::setCheckedState(bool checked)
{
    if (checked || !isChecked()) {
        setChecked(checked);
        return;
    }
    // An auto-exclusive button refuses to be cleared while it is the
    // selected one; the exclusion is lifted for this one change.
    const bool exclusive = autoExclusive();
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(exclusive);
}

} // namespace vellumark
