#pragma once
// The standard error box: the one place where failures reach the user.

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace vellumark {

class Exception;

// The message as shown: a full stop appended when it is not empty and its
// last character's code is above that of ".".
QString ErrorBoxText(const QString& message);

// A modal message box titled with the application title, the critical icon
// and one "OK" button. The informative text, when there is one, goes below
// the message in the box's smaller type: which file, and why.
void ShowErrorBox(QWidget* parent, const QString& message, const QString& informativeText = QString());

// The informative text for a failure: the full path of the file it
// concerns, then the system's reason, each on a line of its own when known.
QString FailureDetail(const Exception& failure);

// The width a box needs so that the desktop shows its whole title beside the
// title bar's icon and buttons, which the box's own contents may not reach.
int TitleFittingWidth(const QMessageBox& box);

// When set, receives the title and the text instead of a box being shown, so
// that tests can observe failures without a modal loop.
extern std::function<void(const QString& title, const QString& text)> errorBoxInterceptor;
// When set, receives the informative text of every box, shown or intercepted.
extern std::function<void(const QString& informativeText)> errorBoxInformativeObserver;

} // namespace vellumark
