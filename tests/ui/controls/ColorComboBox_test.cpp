// The colour list: its sixteen entries, their values and colours not listed.

#include "tests/ui/RunTestClasses.h"
#include "ui/controls/ColorComboBox.h"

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
        QCOMPARE(box.count(), 16);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(box.itemText(i), names[i]);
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

    void unlistedColourIsKeptWithNoSelection()
    {
        ColorComboBox box;
        box.setColorValue(0x123456);
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.colorValue(), 0x123456);
        box.setProperty("ColorValue", 16777215);
        QCOMPARE(box.currentText(), QStringLiteral("White"));
    }

    void signalsEveryChangeOfValue()
    {
        ColorComboBox box;
        QSignalSpy changes(&box, &ColorComboBox::colorValueChanged);
        // Two unlisted colours leave the selection at none, yet both are changes.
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
