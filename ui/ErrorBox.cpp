#include "ui/ErrorBox.h"

#include "ui/ApplicationTitle.h"

#include <QMessageBox>
#include <QPushButton>

namespace vellumark {

std::function<void(const QString& title, const QString& text)> errorBoxInterceptor;

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(QWidget* parent, const QString& message)
{
    const QString title = ApplicationTitle();
    const QString text = ErrorBoxText(message);
    if (errorBoxInterceptor) {
        errorBoxInterceptor(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace vellumark
