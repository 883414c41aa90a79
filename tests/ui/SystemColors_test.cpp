// The system colours the engine asks for, read from the palette.

#include "tests/ui/WindowTestMain.h"
#include "ui/SystemColors.h"

#include <QPalette>
#include <QTest>

class SystemColorsTest : public QObject {
    Q_OBJECT

private slots:
    void systemColors();
};

void SystemColorsTest::systemColors()
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(0x11, 0x22, 0x33));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    palette.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    QCOMPARE(vellumark::SystemColorValue(palette, 15), 0x332211u); // button face
    QCOMPARE(vellumark::SystemColorValue(palette, 5), 0xFFFFFFu); // window
    QCOMPARE(vellumark::SystemColorValue(palette, 13), 0x800000u); // highlight
    QCOMPARE(vellumark::SystemColorValue(palette, 24), 0xE1FFFFu); // info background
    QCOMPARE(vellumark::SystemColorValue(palette, 25), 0u);
    QCOMPARE(vellumark::SystemColorValue(palette, 200), 0u);
}

int main(int argc, char** argv)
{
    return RunWindowTests<SystemColorsTest>(argc, argv, QStringLiteral("SystemColors_test"));
}

#include "SystemColors_test.moc"
