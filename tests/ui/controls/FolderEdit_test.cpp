// The folder box: its button, the folder the dialog starts in, and what
// choosing or cancelling does to the text.

#include "tests/ui/RunTestClasses.h"
#include "ui/controls/FolderEdit.h"

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vellumark;

class FolderEditTest : public QObject {
    Q_OBJECT
private:
    QString asked_;
    QString answer_;
    int calls_ = 0;

private slots:
    void init()
    {
        calls_ = 0;
        FolderEdit::setLastChosenFolder(QString());
        FolderEdit::chooseFolder = [this](QWidget*, const QString& start) {
            ++calls_;
            asked_ = start;
            return answer_;
        };
    }
    void cleanup()
    {
        FolderEdit::chooseFolder = nullptr;
        FolderEdit::setLastChosenFolder(QString());
    }

    void buttonSitsInsideTheRightEnd()
    {
        FolderEdit edit;
        edit.resize(201, 21);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QToolButton* button = edit.button();
        QCOMPARE(button->width(), 21);
        QVERIFY(button->geometry().right() <= edit.width() - 1);
        QVERIFY(button->geometry().right() >= edit.width() - 3);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(edit.textMargins().right() >= 21);
        QVERIFY(!edit.acceptDrops());
    }

    void startFolderRules()
    {
        QTemporaryDir dir;
        FolderEdit edit;
        QCOMPARE(edit.startFolder(), QStringLiteral("/"));
        FolderEdit::setLastChosenFolder(dir.path());
        QCOMPARE(edit.startFolder(), dir.path());
        edit.setText(dir.path() + QStringLiteral("/nothing-here"));
        QCOMPARE(edit.startFolder(), QStringLiteral("/"));
        edit.setText(dir.path());
        QCOMPARE(edit.startFolder(), dir.path());
    }

    void okReplacesTextInTwoSteps()
    {
        QTemporaryDir dir;
        FolderEdit edit;
        edit.setText(QStringLiteral("/no/such/folder"));
        edit.setSelection(0, 3);
        QSignalSpy spy(&edit, &QLineEdit::textChanged);
        answer_ = dir.path() + QStringLiteral("/");
        edit.button()->click();
        QCOMPARE(calls_, 1);
        QCOMPARE(asked_, QStringLiteral("/"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/such/folder"));
        QCOMPARE(spy.at(1).at(0).toString(), dir.path());
        QCOMPARE(edit.text(), dir.path());
        QCOMPARE(FolderEdit::lastChosenFolder(), dir.path());

        // Without a selection the text changes once; the root keeps its "/".
        spy.clear();
        answer_ = QStringLiteral("/");
        QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(calls_, 2);
        QCOMPARE(asked_, dir.path());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(edit.text(), QStringLiteral("/"));
    }

    void cancelChangesNothing()
    {
        FolderEdit edit;
        edit.setText(QStringLiteral("abc"));
        edit.selectAll();
        QSignalSpy spy(&edit, &QLineEdit::textChanged);
        answer_ = QString();
        edit.browse();
        QCOMPARE(calls_, 1);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        QCOMPARE(FolderEdit::lastChosenFolder(), QString());
    }

    void desktopDialogIsCentredOnTheScreen()
    {
        FolderEdit::chooseFolder = nullptr;
        // A window in the screen's top-left corner, far from its middle.
        QWidget window;
        window.setGeometry(0, 0, 240, 60);
        FolderEdit edit(&window);
        edit.setText(QStringLiteral("abc"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPoint middle;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
            QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
            middle = dialog->frameGeometry().center();
            dialog->reject();
        });
        edit.browse();
        const QPoint screenMiddle = window.screen()->geometry().center();
        QCOMPARE(middle, screenMiddle);
        QCOMPARE(edit.text(), QStringLiteral("abc"));
    }

    void takesFocusAfterTheDialog()
    {
        QWidget window;
        FolderEdit edit(&window);
        QLineEdit other(&window);
        other.move(0, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other.setFocus();
        QTRY_VERIFY(other.hasFocus());
        answer_ = QString();
        edit.button()->click();
        QTRY_VERIFY(edit.hasFocus());
    }
};

int main(int argc, char** argv) { return RunTestClasses<FolderEditTest>(argc, argv); }

#include "FolderEdit_test.moc"
