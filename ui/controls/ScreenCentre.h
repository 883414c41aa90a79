#pragma once
// Dialogs that the desktop centres on the screen rather than on their owner.

class QScreen;
class QWidget;

namespace vellumark {

// The screen the owner is on; the primary screen without an owner.
QScreen* OwnerScreen(const QWidget* owner);

// Moves the window so that its middle, frame included, is the middle of its
// owner's screen, at its present size. A moved window counts as placed, so
// Qt does not centre it over its owner instead.
void MoveToScreenCentre(QWidget* window);

} // namespace vellumark
