// The spin edit: whole numbers read and written, typing, the arrow keys and
// the spin button.

#include "tests/ui/RunTestClasses.h"
#include "tests/ui/controls/PropertiesLike.h"
#include "ui/controls/SpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace vellumark;

class SpinEditTest : public QObject {
    Q_OBJECT
private slots:
    void startsAtFive()
    {
        SpinEdit edit;
        QCOMPARE(edit.text(), QStringLiteral("5"));
        QCOMPARE(edit.value(), 5.0);
        QCOMPARE(PropertiesLike(edit, "value"), QStringList {"Value"});
    }

    void readsWholeNumbersElseZero_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("hex dollar") << "$5A" << 90.0;
        QTest::newRow("hex 0x") << "0x10" << 16.0;
        QTest::newRow("leading blanks") << "  7" << 7.0;
        QTest::newRow("trailing blank") << "7 " << 0.0;
        QTest::newRow("negative") << "-12" << -12.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone sign") << "-" << 0.0;
        QTest::newRow("too large") << "2147483648" << 0.0;
    }
    void readsWholeNumbersElseZero()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        SpinEdit edit;
        edit.setText(text);
        QCOMPARE(edit.value(), value);
    }

    void writesRoundedTiesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.5") << 2.5 << "2";
        QTest::newRow("3.5") << 3.5 << "4";
        QTest::newRow("-2.5") << -2.5 << "-2";
        QTest::newRow("2.6") << 2.6 << "3";
        QTest::newRow("big") << 1e12 << "1000000000000";
    }
    void writesRoundedTiesToEven()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        SpinEdit edit;
        edit.setValue(value);
        QCOMPARE(edit.text(), text);
        QCOMPARE(edit.property("Value").toDouble(), edit.value());
    }

    void typingAcceptsOnlyDigitsAndSigns()
    {
        SpinEdit edit;
        edit.clear();
        QTest::keyClicks(&edit, "1a2+b-.3 ");
        QCOMPARE(edit.text(), QStringLiteral("12+-3"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("12+-"));
    }

    void pasteIsNotFiltered()
    {
        SpinEdit edit;
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        if (QApplication::clipboard()->text() != QStringLiteral("abc"))
            QSKIP("no clipboard on this platform");
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        QCOMPARE(edit.value(), 0.0);
    }

    void arrowKeysStep()
    {
        SpinEdit edit;
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.text(), QStringLiteral("6"));
        QTest::keyClick(&edit, Qt::Key_Down);
        QTest::keyClick(&edit, Qt::Key_Down);
        QCOMPARE(edit.text(), QStringLiteral("4"));
        edit.setText(QStringLiteral("xyz"));
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.text(), QStringLiteral("1")); // 0 + 1
    }

    void spinButtonHalvesAndRepeat()
    {
        SpinEdit edit;
        edit.resize(65, 21);
        const QRect button = edit.spinButtonRect();
        QCOMPARE(button.height(), 21);
        QCOMPARE(button.width(), 21);
        QCOMPARE(button.right(), edit.width() - 1);
        // Split along the diagonal from lower-left to upper-right.
        QCOMPARE(edit.spinDirectionAt(button.topLeft() + QPoint(2, 2)), +1);
        QCOMPARE(edit.spinDirectionAt(button.bottomRight() - QPoint(2, 2)), -1);
        QCOMPARE(edit.spinDirectionAt(button.topRight() + QPoint(-2, 4)), -1);
        QCOMPARE(edit.spinDirectionAt(QPoint(2, 10)), 0);

        const QPoint up = button.topLeft() + QPoint(3, 3);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, up);
        QCOMPARE(edit.text(), QStringLiteral("6"));
        QTest::mouseClick(&edit, Qt::LeftButton, {}, button.bottomRight() - QPoint(3, 3));
        QCOMPARE(edit.text(), QStringLiteral("5"));

        // Held: one step at once, none before 400 ms, then every 100 ms.
        QTest::mousePress(&edit, Qt::LeftButton, {}, up);
        QCOMPARE(edit.value(), 6.0);
        QTest::qWait(SpinEdit::kFirstRepeatMs - 150);
        QCOMPARE(edit.value(), 6.0);
        QTRY_VERIFY_WITH_TIMEOUT(edit.value() >= 9.0, 2000);
        QTest::mouseRelease(&edit, Qt::LeftButton, {}, up);
        const double held = edit.value();
        QTest::qWait(3 * SpinEdit::kRepeatMs);
        QCOMPARE(edit.value(), held);
    }
};

int main(int argc, char** argv) { return RunTestClasses<SpinEditTest>(argc, argv); }

#include "SpinEdit_test.moc"
