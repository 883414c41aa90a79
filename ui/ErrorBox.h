#pragma once
// The standard error box: the one place where failures reach the user.

#include <QString>

#include <functional>

class QWidget;

namespace vellumark {

// The message as shown: a full stop appended when it is not empty and its
// last character's code is above that of ".".
QString ErrorBoxText(const QString& message);

// A modal message box titled with the application title, the critical icon
// and one "OK" button.
void ShowErrorBox(QWidget* parent, const QString& message);

// When set, receives the title and the text instead of a box being shown, so
// that tests can observe failures without a modal loop.
extern std::function<void(const QString& title, const QString& text)> errorBoxInterceptor;

} // namespace vellumark
