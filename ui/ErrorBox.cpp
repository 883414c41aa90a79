#include "ui/ErrorBox.h"

#include "base/Errors.h"
#include "ui/ApplicationTitle.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace vellumark {

std::function<void(const QString& title, const QString& text)> errorBoxInterceptor;
std::function<void(const QString& informativeText)> errorBoxInformativeObserver;

namespace {

// Title bars draw their text in a bold type, often larger than the window's,
// between the window's icon and its buttons (minimize, maximize, close):
// about two lines' height each, with margins.
constexpr int kTitleBarItems = 4;
constexpr int kTitleBarMarginLines = 2;

} // namespace

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

QString FailureDetail(const Exception& failure)
{
    QStringList lines;
    // File names are the file system's bytes; the reason is in the locale's words.
    if (!failure.FilePath().empty())
        lines << QFile::decodeName(QByteArray::fromStdString(failure.FilePath()));
    if (!failure.Reason().empty())
        lines << QString::fromLocal8Bit(QByteArray::fromStdString(failure.Reason()));
    return lines.join(QLatin1Char('\n'));
}

int TitleFittingWidth(const QMessageBox& box)
{
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    const QFontMetrics title(titleFont);
    const int line = box.fontMetrics().height();
    return title.horizontalAdvance(box.windowTitle()) + (2 * kTitleBarItems + kTitleBarMarginLines) * line;
}

void ShowErrorBox(QWidget* parent, const QString& message, const QString& informativeText)
{
    const QString title = ApplicationTitle();
    const QString text = ErrorBoxText(message);
    if (errorBoxInformativeObserver)
        errorBoxInformativeObserver(informativeText);
    if (errorBoxInterceptor) {
        errorBoxInterceptor(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informativeText);
    // A path may hold anything, "<" included; the box guesses the informative
    // text's format unless told.
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // The box sizes itself to its contents; a short message would leave the
    // title cut ("vell… ark").
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(TitleFittingWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

} // namespace vellumark
