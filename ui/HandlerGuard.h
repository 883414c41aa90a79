#pragma once
// Every event handler of the window runs through RunGuarded: a failure ends
// the handler where it happened and its message goes to the error box. No
// exception may cross Qt's event loop.

#include "base/Errors.h"
#include "ui/ErrorBox.h"

#include <QString>

#include <exception>
#include <new>
#include <utility>

namespace vellumark {

template <class Handler> void RunGuarded(QWidget* owner, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::bad_alloc&) {
        ShowErrorBox(owner, QStringLiteral("Out of memory"));
    } catch (const Exception& failure) {
        ShowErrorBox(owner, QString::fromUtf8(failure.what()), FailureDetail(failure));
    } catch (const std::exception& failure) {
        ShowErrorBox(owner, QString::fromUtf8(failure.what()));
    }
}

} // namespace vellumark
