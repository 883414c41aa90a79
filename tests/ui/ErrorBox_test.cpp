// The standard error box: the message as it is shown and the box's looks.

#include "tests/ui/WindowTestMain.h"
#include "ui/ApplicationTitle.h"
#include "ui/ErrorBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class ErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    void errorBoxText_data();
    void errorBoxText();
    void errorBoxLooks();
    void errorBoxShowsTheFileAndFitsItsTitle();
};

void ErrorBoxTest::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "File access denied"
                            << "File access denied.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("parenthesis") << "List index out of bounds (3)"
                                 << "List index out of bounds (3)";
    QTest::newRow("exclamation") << "Stop!"
                                 << "Stop!";
    QTest::newRow("hyphen is below the full stop") << "a -"
                                                   << "a -";
    QTest::newRow("slash is above it") << "a/"
                                       << "a/.";
    QTest::newRow("quote") << "'%s' is not a valid integer value"
                           << "'%s' is not a valid integer value.";
    QTest::newRow("empty") << ""
                           << "";
}

void ErrorBoxTest::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(vellumark::ErrorBoxText(message), shown);
}

void ErrorBoxTest::errorBoxLooks()
{
    vellumark::SetApplicationTitle(QStringLiteral("Photo"));
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    vellumark::ShowErrorBox(nullptr, QStringLiteral("File not found"));
    QCOMPARE(title, QStringLiteral("Photo"));
    QCOMPARE(text, QStringLiteral("File not found."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QStringList {"OK"});
    vellumark::SetApplicationTitle(QStringLiteral("ErrorBox_test"));
}

// Below the message the file in full and why, as plain text; the box is wide
// enough for a title bar to show its whole title in bold beside its icon
// and three buttons, however short the message.
void ErrorBoxTest::errorBoxShowsTheFileAndFitsItsTitle()
{
    vellumark::SetApplicationTitle(QStringLiteral("vellumark"));
    struct Seen {
        QString informative;
        Qt::TextFormat format = Qt::AutoText;
        int width = 0;
        int needed = 0;
    };
    const auto show = [](const QString& message, const QString& detail) {
        Seen seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen.informative = box->informativeText();
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
                seen.format = label->textFormat();
            seen.width = box->width();
            QFont bold = QApplication::font("QMdiSubWindowTitleBar");
            bold.setBold(true);
            seen.needed = QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 8 * box->fontMetrics().height();
            QTest::keyClick(box, Qt::Key_Return);
        });
        vellumark::ShowErrorBox(nullptr, message, detail);
        return seen;
    };
    const Seen shortOne = show(QStringLiteral("x"), QString());
    QVERIFY2(shortOne.width >= shortOne.needed,
        qPrintable(QStringLiteral("%1 < %2").arg(shortOne.width).arg(shortOne.needed)));

    const QString detail = QStringLiteral("/home/me/<Photos>/C4_New.jpg\nRead-only file system");
    const Seen withDetail = show(QStringLiteral("Cannot create file C4_New.jpg"), detail);
    QCOMPARE(withDetail.informative, detail);
    QCOMPARE(withDetail.format, Qt::PlainText);
    vellumark::SetApplicationTitle(QStringLiteral("ErrorBox_test"));
}

int main(int argc, char** argv) { return RunWindowTests<ErrorBoxTest>(argc, argv, QStringLiteral("ErrorBox_test")); }

#include "ErrorBox_test.moc"
