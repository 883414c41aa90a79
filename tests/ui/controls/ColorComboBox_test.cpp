// The colour list: its sixteen entries, their values, colours not listed
// and the colour dialog behind "Custom colour…".

#include "tests/ui/RunTestClasses.h"
#include "ui/controls/ColorComboBox.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

using namespace vellumark;

class ColorComboBoxTest : public QObject {
    Q_OBJECT
private slots:
    void sixteenEntriesInOrder()
    {
        ColorComboBox box;
        QVERIFY(!box.isEditable());
        const QStringList names {"Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray", "Silver", "Red",
            "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White"};
        QCOMPARE(box.count(), 17);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(box.itemText(i), names[i]);
        QCOMPARE(box.itemText(16), QStringLiteral("Custom colour…"));
        QCOMPARE(box.customChoiceIndex(), 16);
        QCOMPARE(box.customColorIndex(), -1);
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(box.colorValue(), 0);
    }

    void valuesAreRedPlus256GreenPlus65536Blue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::newRow("Maroon") << "Maroon" << 0x000080;
        QTest::newRow("Red") << "Red" << 255;
        QTest::newRow("Lime") << "Lime" << 0x00FF00;
        QTest::newRow("Blue") << "Blue" << 16711680;
        QTest::newRow("Olive") << "Olive" << 0x008080;
        QTest::newRow("Aqua") << "Aqua" << 0xFFFF00;
        QTest::newRow("Silver") << "Silver" << 0xC0C0C0;
        QTest::newRow("White") << "White" << 16777215;
    }
    void valuesAreRedPlus256GreenPlus65536Blue()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        ColorComboBox box;
        const int index = box.findText(name);
        // Choosing the entry sets the value ...
        box.setCurrentIndex(index);
        QCOMPARE(box.colorValue(), value);
        // ... and setting the value selects the entry.
        box.setColorValue(0);
        box.setColorValue(value);
        QCOMPARE(box.currentIndex(), index);
        QCOMPARE(box.property("ColorValue").toInt(), value);
    }

    void unlistedColourShowsAsASwatchEntry()
    {
        ColorComboBox box;
        box.setColorValue(0x123456);
        QCOMPARE(box.colorValue(), 0x123456);
        QCOMPARE(box.count(), 18);
        QCOMPARE(box.currentIndex(), 16);
        QCOMPARE(box.currentText(), QStringLiteral("Custom"));
        QCOMPARE(box.itemText(17), QStringLiteral("Custom colour…"));
        // Its swatch shows the colour: 0x123456 is red 56, green 34, blue 12.
        const QImage swatch = box.itemIcon(16).pixmap(box.iconSize()).toImage();
        QCOMPARE(swatch.pixel(10, 6), qRgb(0x56, 0x34, 0x12));
        QCOMPARE(box.itemData(16, Qt::ToolTipRole).toString(), QStringLiteral("#563412"));
        // One swatch entry, showing the last colour.
        box.setProperty("ColorValue", 0x654321);
        QCOMPARE(box.count(), 18);
        QCOMPARE(box.currentIndex(), 16);
        box.setProperty("ColorValue", 16777215);
        QCOMPARE(box.currentText(), QStringLiteral("White"));
        // The user may go back to it.
        box.setCurrentIndex(16);
        QCOMPARE(box.colorValue(), 0x654321);
    }

    // Chooses the entry in the box's open list, as a click or Enter does.
    static void ChooseInTheList(ColorComboBox& box, int index)
    {
        box.showPopup();
        QTRY_VERIFY(box.view()->isVisible());
        box.view()->setCurrentIndex(box.model()->index(index, 0));
        QTest::keyClick(box.view(), Qt::Key_Return);
        QTRY_VERIFY(!box.view()->isVisible());
    }

    void customColourOpensTheColourDialog()
    {
        ColorComboBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setColorValue(255);
        QList<int> asked;
        std::optional<int> answer = 0x00A5FF; // orange
        ColorComboBox::colorDialogInterceptor = [&](int current) {
            asked << current;
            return answer;
        };
        QSignalSpy changes(&box, &ColorComboBox::colorValueChanged);
        // While the dialog is open the list shows the colour held.
        ChooseInTheList(box, box.customChoiceIndex());
        QCOMPARE(box.currentText(), QStringLiteral("Red"));
        QTRY_COMPARE(asked, QList<int> {255});
        QCOMPARE(box.colorValue(), 0x00A5FF);
        QCOMPARE(box.currentText(), QStringLiteral("Custom"));
        QCOMPARE(changes.count(), 1);

        // Cancel keeps the colour; a listed colour chosen selects its entry.
        answer = std::nullopt;
        ChooseInTheList(box, box.customChoiceIndex());
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(box.colorValue(), 0x00A5FF);
        QCOMPARE(box.currentIndex(), 16);
        answer = 0xFF0000;
        ChooseInTheList(box, box.customChoiceIndex());
        QTRY_COMPARE(box.colorValue(), 0xFF0000);
        QCOMPARE(box.currentText(), QStringLiteral("Blue"));

        // Keys step from White to the custom swatch and stop there: running
        // past the last colour asks nothing.
        box.setCurrentIndex(15);
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.colorValue(), 0x00A5FF);
        QTest::keyClick(&box, Qt::Key_Down);
        QTest::qWait(20);
        QCOMPARE(asked.size(), 3);
        QCOMPARE(box.currentText(), QStringLiteral("Custom"));
        QCOMPARE(box.colorValue(), 0x00A5FF);
        ColorComboBox::colorDialogInterceptor = nullptr;
    }

    void signalsEveryChangeOfValue()
    {
        ColorComboBox box;
        QSignalSpy changes(&box, &ColorComboBox::colorValueChanged);
        // Two unlisted colours share the swatch entry, yet both are changes.
        box.setColorValue(0x123456);
        box.setColorValue(0x654321);
        box.setColorValue(0x654321);
        box.setCurrentIndex(box.findText(QStringLiteral("Red")));
        QCOMPARE(changes.count(), 3);
        QCOMPARE(changes.at(0).at(0).toInt(), 0x123456);
        QCOMPARE(changes.at(1).at(0).toInt(), 0x654321);
        QCOMPARE(changes.at(2).at(0).toInt(), 255);
    }
};

int main(int argc, char** argv) { return RunTestClasses<ColorComboBoxTest>(argc, argv); }

#include "ColorComboBox_test.moc"
