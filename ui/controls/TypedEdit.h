#pragma once
// A text box that tells a change typed at the keyboard from one made by a
// paste, a dialog or code, and holds back the failure of a typed change
// until the user is done with the text: Enter, or the focus leaves the box.
// A partly typed path or number then brings no error box at every key.

#include <QLineEdit>

namespace vellumark {

class TypedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TypedEdit(QWidget* parent = nullptr);

    // True while textChanged announces a change made by a keystroke or an
    // input method's text, a paste excepted; false for a change that the
    // change handler makes in turn.
    bool typedChange() const { return typedChange_; }
    // The handler of the typed change being announced failed: the failure
    // is due when the user is done, unless a later change comes first.
    void holdFailure() { failureHeld_ = true; }
    bool failureHeld() const { return failureHeld_; }
    void dropHeldFailure() { failureHeld_ = false; }

signals:
    // The user is done with a text whose typed change failed; the held
    // failure is dropped as this is emitted.
    void heldFailureDue();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void noteChange();
    void reportHeldFailure();

    bool keystroke_ = false;
    bool typedChange_ = false;
    bool failureHeld_ = false;
};

} // namespace vellumark
