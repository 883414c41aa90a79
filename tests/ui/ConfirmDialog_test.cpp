// The confirmation dialog: its answers and its width on the screen.

#include "tests/ui/WindowTestMain.h"
#include "ui/ConfirmDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

class ConfirmDialogTest : public QObject {
    Q_OBJECT

private slots:
    void confirmDialogAnswers_data();
    void confirmDialogAnswers();
    void confirmDialogWrapsAtHalfTheScreen();
    void detailSaysWhyBelowTheMessage();
};

void ConfirmDialogTest::confirmDialogAnswers_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Enter chooses Yes") << 0 << true;
    QTest::newRow("Escape chooses No") << 1 << false;
    QTest::newRow("No button") << 2 << false;
    QTest::newRow("closing the dialog") << 3 << false;
    QTest::newRow("Yes button") << 4 << true;
}

void ConfirmDialogTest::confirmDialogAnswers()
{
    QFETCH(int, action);
    QFETCH(bool, answer);
    QString title;
    QStringList buttons;
    bool yesIsDefault = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<vellumark::ConfirmDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        title = dialog->windowTitle();
        buttons << dialog->yesButton()->text() << dialog->noButton()->text();
        yesIsDefault = dialog->yesButton()->isDefault();
        switch (action) {
        case 0:
            QTest::keyClick(dialog, Qt::Key_Return);
            break;
        case 1:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case 2:
            dialog->noButton()->click();
            break;
        case 3:
            dialog->close();
            break;
        default:
            dialog->yesButton()->click();
            break;
        }
    });
    QCOMPARE(vellumark::ConfirmDialog::Ask(nullptr, QStringLiteral("File Exists. Overwrite?")), answer);
    QCOMPARE(title, QStringLiteral("Confirm"));
    QCOMPARE(buttons, (QStringList {"&Yes", "&No"}));
    QVERIFY(yesIsDefault);
}

void ConfirmDialogTest::confirmDialogWrapsAtHalfTheScreen()
{
    const int half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
    vellumark::ConfirmDialog shortOne(QStringLiteral("File Exists. Overwrite?"));
    QVERIFY(!shortOne.messageLabel()->wordWrap());
    vellumark::ConfirmDialog longOne(QString(QStringLiteral("overwrite ")).repeated(200));
    longOne.centerOnScreen();
    QVERIFY(longOne.messageLabel()->wordWrap());
    QCOMPARE(longOne.messageLabel()->width(), half);
    QCOMPARE(longOne.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
}

void ConfirmDialogTest::detailSaysWhyBelowTheMessage()
{
    const QString why = QStringLiteral("C4.jpg is damaged: parts of the picture could not be read and show gray. "
                                       "Replacing it keeps only what could be read.");
    vellumark::ConfirmDialog plain(QStringLiteral("File Exists. Overwrite?"));
    QVERIFY(!plain.detailLabel());
    vellumark::ConfirmDialog dialog(QStringLiteral("File Exists. Overwrite?"), nullptr, why);
    dialog.centerOnScreen();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.messageLabel()->text(), QStringLiteral("File Exists. Overwrite?"));
    QLabel* detail = dialog.detailLabel();
    QVERIFY(detail);
    QCOMPARE(detail->text(), why);
    QVERIFY(detail->isVisible());
    QVERIFY(detail->geometry().top() >= dialog.messageLabel()->geometry().bottom());
    // Wrapped, and whole: its lines fit the room it has.
    QVERIFY(detail->wordWrap());
    QVERIFY(detail->height() >= detail->heightForWidth(detail->width()));
    QVERIFY(dialog.yesButton()->geometry().top() > detail->geometry().bottom());
}

int main(int argc, char** argv)
{
    return RunWindowTests<ConfirmDialogTest>(argc, argv, QStringLiteral("ConfirmDialog_test"));
}

#include "ConfirmDialog_test.moc"
