// The text box that tells typing from other changes and holds a failure
// until the user is done.

#include "tests/ui/RunTestClasses.h"
#include "ui/controls/TypedEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

using namespace vellumark;

class TypedEditTest : public QObject {
    Q_OBJECT
private slots:
    // Each change as the handler sees it: typed or not. The handler rewrites
    // "x" to "y" from code, as the quality box's slider does.
    void tellsTypedChanges()
    {
        TypedEdit edit;
        QStringList seen;
        connect(&edit, &QLineEdit::textChanged, &edit, [&](const QString& text) {
            seen << text + (edit.typedChange() ? QStringLiteral(" typed") : QStringLiteral(" other"));
            if (text == QStringLiteral("x"))
                edit.setText(QStringLiteral("y"));
        });
        QTest::keyClicks(&edit, "a");
        QTest::keyClick(&edit, Qt::Key_Backspace);
        edit.setText(QStringLiteral("code"));
        edit.clear();
        QTest::keyClicks(&edit, "x");
        QStringList expected = {"a typed", " typed", "code other", " other", "x typed", "y other"};
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        if (QApplication::clipboard()->text() == QStringLiteral("pasted")) {
            edit.selectAll();
            QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
            expected << "pasted other";
        }
        QCOMPARE(seen, expected);
        QVERIFY(!edit.typedChange());
    }

    // A held failure falls due once, at Enter or when the focus leaves the
    // box for another control; a later change drops it.
    void heldFailureFallsDueWhenTheUserIsDone()
    {
        QWidget window;
        TypedEdit edit(&window);
        QLineEdit other(&window);
        other.move(0, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit.setFocus();
        QTRY_VERIFY(edit.hasFocus());
        QSignalSpy due(&edit, &TypedEdit::heldFailureDue);

        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(due.count(), 0); // nothing held
        edit.holdFailure();
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(due.count(), 1);

        edit.holdFailure();
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(&edit, &popup);
        QCOMPARE(due.count(), 1);
        other.setFocus();
        QTRY_COMPARE(due.count(), 2);
        QVERIFY(!edit.failureHeld());

        edit.setFocus();
        QTRY_VERIFY(edit.hasFocus());
        edit.holdFailure();
        QTest::keyClicks(&edit, "z");
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(due.count(), 2);
    }
};

int main(int argc, char** argv) { return RunTestClasses<TypedEditTest>(argc, argv); }

#include "TypedEdit_test.moc"
