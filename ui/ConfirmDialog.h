#pragma once
// The confirmation dialog: "Confirm", a question icon, the message wrapped at
// half the screen's width, "&Yes" (default, Enter) and "&No" (Escape). Only
// "&Yes" answers yes; closing the dialog answers no.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace vellumark {

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    // detail, when not empty, goes below the message: why the question is asked.
    ConfirmDialog(const QString& message, QWidget* parent = nullptr, const QString& detail = QString());

    QPushButton* yesButton() const { return yes_; }
    QPushButton* noButton() const { return no_; }
    QLabel* messageLabel() const { return text_; }
    // Null without a detail.
    QLabel* detailLabel() const { return detail_; }

    // Shows the dialog modally and waits for the answer.
    static bool Ask(QWidget* parent, const QString& message, const QString& detail = QString());

    // When set, answers in place of the dialog (tests).
    static std::function<bool(const QString& message)> interceptor;

    // Fits the dialog to its message and centres it on the screen.
    void centerOnScreen();

private:
    QLabel* text_;
    QLabel* detail_ = nullptr;
    QPushButton* yes_;
    QPushButton* no_;
};

} // namespace vellumark
