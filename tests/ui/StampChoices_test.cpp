// The window bound to the table of choices: a settings file restores into the
// window what the table's reader reads from it, so that a front end without
// the window stamps alike, and the window writes its choices as the reader's
// values are written.

#include "settings/ChoicesOptions.h"
#include "settings/ProfileFile.h"
#include "settings/StoredChoices.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/WindowTestMain.h"
#include "ui/ErrorBox.h"
#include "ui/Unit1.h"

#include <QFile>
#include <QTest>

#include <memory>
#include <string>

using vellumark::ChoicesOptions;

namespace {

QString IniPath() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini"); }

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The answer of a read, or the message it fails with.
template <class Read> std::string Answer(Read&& read)
{
    try {
        return std::to_string(read());
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace

class StampChoicesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultsOfTheLayout();
    void windowAndReaderAgree_data();
    void windowAndReaderAgree();

private:
    std::unique_ptr<vellumark::test::CurrentDirGuard> dirGuard_;
    std::unique_ptr<QTemporaryDir> config_;
};

void StampChoicesTest::init()
{
    dirGuard_ = std::make_unique<vellumark::test::CurrentDirGuard>();
    config_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
    vellumark::errorBoxInterceptor = [](const QString&, const QString& text) { QFAIL(qPrintable(text)); };
}

void StampChoicesTest::cleanup()
{
    vellumark::errorBoxInterceptor = nullptr;
    config_.reset();
    dirGuard_.reset();
}

// Before anything is restored, each stored control holds its row's default.
void StampChoicesTest::defaultsOfTheLayout()
{
    TForm1 form;
    QCOMPARE(form.Edit1->text(), QStringLiteral("Vellumark"));
    QCOMPARE(form.Edit3->text(), QStringLiteral("12"));
    QCOMPARE(form.RxSpinEdit1->text(), QStringLiteral("5"));
    QCOMPARE(form.RxSpinEdit2->text(), QStringLiteral("5"));
    QVERIFY(form.RadioButton1->isChecked());
    QVERIFY(!form.RadioButton2->isChecked());
    QVERIFY(form.CheckBox2->isChecked());
    QVERIFY(form.RadioButton3->isChecked());
    QVERIFY(!form.RadioButton4->isChecked());
    QCOMPARE(form.ColorComboBox2->colorValue(), 16777215);
    QCOMPARE(form.RxSlider1->value(), 90);
    QCOMPARE(form.Edit2->text(), QStringLiteral("90"));
}

void StampChoicesTest::windowAndReaderAgree_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("odd values") << QByteArray(
        "[TForm1]\r\nCheckBox2_Checked=1\r\nCheckBox4_Checked=TRUE\r\nEdit1_Text=  spaced  \r\n"
        "Edit2_Text=abc\r\nRxSlider1_Value=250\r\nRxSpinEdit1_Value=6.5\r\nRxSpinEdit2_Value=3e9\r\n"
        "ColorComboBox1_ColorValue=clRed\r\nColorComboBox2_ColorValue=12345\r\n"
        "RadioButton1_Checked=True\r\nRadioButton2_Checked=True\r\nCheckBox6_Checked=true\r\n"
        "[Options]\r\nCorner=center\r\nEffectWidth=0\r\nEffect=outline\r\nBoxOpacity=half\r\n"
        "KeepProportions=true\r\n");
    QTest::newRow("an edge's middle") << QByteArray("[Options]\r\nCorner=TopCenter\r\n");
    QTest::newRow("quality from the box") << QByteArray("[TForm1]\r\nEdit2_Text=050\r\n");
    QTest::newRow("neither offset button")
        << QByteArray("[TForm1]\r\nRadioButton1_Checked=False\r\nRadioButton2_Checked=False\r\n");
    QTest::newRow("size that is no number") << QByteArray("[TForm1]\r\nEdit3_Text=12 pt\r\n");
    QTest::newRow("older version") << QByteArray("[TForm1]\r\nFormVersion=-1\r\nEdit1_Text=Other\r\n");
}

void StampChoicesTest::windowAndReaderAgree()
{
    QFETCH(QByteArray, file);
    if (!file.isEmpty()) {
        QFile ini(IniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(file);
    }
    TForm1 form;
    form.show();
    ChoicesOptions read(vellumark::ReadSettingsChoices(QFile::encodeName(IniPath()).toStdString()));
    // The typeface list shows the installed family of the name, or nothing.
    const int listed =
        form.FontComboBox1->findText(QString::fromStdString(read.choices.window.fontName), Qt::MatchFixedString);
    read.choices.window.fontName = listed < 0 ? std::string() : form.FontComboBox1->itemText(listed).toStdString();

    QCOMPARE(read.StampText(), form.StampText());
    QCOMPARE(Answer([&] { return read.FontSize(); }), Answer([&] { return form.FontSize(); }));
    QCOMPARE(read.FontName(), form.FontName());
    QCOMPARE(read.TextColor(), form.TextColor());
    QCOMPARE(read.BackgroundColor(), form.BackgroundColor());
    QCOMPARE(read.OpaqueBackground(), form.OpaqueBackground());
    QCOMPARE(read.OffsetX(), form.OffsetX());
    QCOMPARE(read.OffsetY(), form.OffsetY());
    QVERIFY(read.OffsetUnit() == form.OffsetUnit());
    QCOMPARE(read.RenameOutput(), form.RenameOutput());
    QCOMPARE(read.OverwriteExisting(), form.OverwriteExisting());
    QCOMPARE(read.FileScopeSelectedFiles(), form.FileScopeSelectedFiles());
    QCOMPARE(read.FileScopeAllFiles(), form.FileScopeAllFiles());
    QCOMPARE(read.PixelFormat(), form.PixelFormat());
    QCOMPARE(read.Performance(), form.Performance());
    QCOMPARE(read.ProgressiveDisplay(), form.ProgressiveDisplay());
    QCOMPARE(read.ProgressiveEncoding(), form.ProgressiveEncoding());
    QCOMPARE(read.Grayscale(), form.Grayscale());
    QCOMPARE(read.CompressionQuality(), form.CompressionQuality());
    QVERIFY(read.Extras() == form.Extras());
    QCOMPARE(read.choices.window.keepProportions, form.Image1->keepsProportions());

    // Written back, the two give the same file of choices.
    const QString saved = config_->filePath(QStringLiteral("saved.ini"));
    form.SaveChoicesFile(saved);
    vellumark::ProfileText text;
    vellumark::WriteStoredChoices(text, read.choices, vellumark::ChoicesFile::OfChoices);
    QCOMPARE(QString::fromStdString(text.Bytes()), QString::fromUtf8(ReadFile(saved)));
    form.close();
}

int main(int argc, char** argv)
{
    return RunWindowTests<StampChoicesTest>(argc, argv, QStringLiteral("StampChoices_test"));
}

#include "StampChoices_test.moc"
