#include "ui/controls/TypedEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace vellumark {

TypedEdit::TypedEdit(QWidget* parent) : QLineEdit(parent)
{
    // Connected before any handler, so each change is classified before it
    // is handled.
    connect(this, &QLineEdit::textChanged, this, &TypedEdit::noteChange);
}

void TypedEdit::noteChange()
{
    // Only the first change of a keystroke is typed: a handler that rewrites
    // the text in turn does so from code.
    typedChange_ = keystroke_;
    keystroke_ = false;
    failureHeld_ = false;
}

void TypedEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    keystroke_ = true;
    QLineEdit::keyPressEvent(event);
    keystroke_ = false;
    typedChange_ = false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        reportHeldFailure();
}

void TypedEdit::inputMethodEvent(QInputMethodEvent* event)
{
    keystroke_ = true;
    QLineEdit::inputMethodEvent(event);
    keystroke_ = false;
    typedChange_ = false;
}

void TypedEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A popup (the box's own menu) or another window taking the activation
    // does not end the typing; the focus comes back to the box.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        reportHeldFailure();
}

void TypedEdit::reportHeldFailure()
{
    if (!failureHeld_)
        return;
    failureHeld_ = false;
    emit heldFailureDue();
}

} // namespace vellumark
