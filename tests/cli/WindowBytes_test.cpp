// The window and the command stamp the same photos with the same choices and
// write the same bytes: the real window, offscreen, stamps a folder with
// "All files" and closes, which writes its settings file with the screen's
// pixels per inch; vellumark-cli then stamps a copy of the folder with that
// settings file, or with defaults and the flags that stand for what the
// window's controls were set to.
//
// usage: WindowBytes_test <dots per inch of the screen> [QtTest options]

#include "engine/drawing/InstalledFamilies.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/WindowTestMain.h"
#include "ui/ConfirmDialog.h"
#include "ui/ErrorBox.h"
#include "ui/Unit1.h"

#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

using vellumark::test::JpegFixture;
using vellumark::test::ReadBytes;
using vellumark::test::TempDir;

namespace fs = std::filesystem;

namespace {

int gDotsPerInch = 96;

QString Native(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

// Photos of the kinds a folder holds: colour and gray, large and small, one
// progressive, one with a camera's information.
void MakePhotos(const fs::path& folder)
{
    fs::create_directories(folder);
    auto photo = [](int width, int height, int components = 3, bool progressive = false) {
        JpegFixture f;
        f.width = width;
        f.height = height;
        f.components = components;
        f.progressive = progressive;
        return f;
    };
    vellumark::test::WriteJpeg((folder / "a.jpg").string(), photo(320, 240));
    vellumark::test::WriteJpeg((folder / "B gray.jpg").string(), photo(200, 150, 1));
    vellumark::test::WriteJpeg((folder / "c.JPG").string(), photo(97, 301, 3, true));
    JpegFixture camera = photo(240, 180);
    vellumark::test::ExifFixture exif;
    camera.markers.push_back({0xE1, vellumark::test::MakeExif(exif).app1});
    camera.iccProfile = vellumark::test::MakeIccProfile("RGB ");
    vellumark::test::WriteJpeg((folder / "d camera.jpg").string(), camera);
    // Dated, so that {date} from the file's time is the same for both.
    for (const auto& entry : fs::directory_iterator(folder))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(30 * 24));
}

// A copy of the folder with the files' times, for the command's run.
void CopyPhotos(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        fs::copy_file(entry.path(), target);
        fs::last_write_time(target, fs::last_write_time(entry.path()));
    }
}

QString SettingsPath() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini"); }

void WriteSettings(const QByteArray& text)
{
    QFile::remove(SettingsPath());
    if (text.isEmpty())
        return;
    QFile ini(SettingsPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

// The window on its first show, over the settings written, with no box or
// question shown; set changes its controls before the run.
void StampInTheWindow(const fs::path& folder, const std::function<void(TForm1&)>& set)
{
    QStringList messages;
    vellumark::errorBoxInterceptor = [&](const QString&, const QString& text) { messages << text; };
    vellumark::ConfirmDialog::interceptor = [&](const QString& message) {
        messages << message;
        return false;
    };
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->DirectoryEdit1->setText(Native(folder));
        form->RadioButton4->setChecked(true);
        if (set)
            set(*form);
        form->Button5->click();
        form->close();
    }
    vellumark::errorBoxInterceptor = nullptr;
    vellumark::ConfirmDialog::interceptor = nullptr;
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
}

// The command's run, its exit status 0 and no word on standard error.
void StampWithTheCommand(const QStringList& arguments, const QString& configHome)
{
    QProcess command;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    command.setProcessEnvironment(environment);
    command.start(QStringLiteral(VELLUMARK_CLI), arguments);
    QVERIFY(command.waitForFinished(60000));
    QVERIFY2(command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0,
        qPrintable(QString::fromUtf8(command.readAllStandardError())));
    QCOMPARE(command.readAllStandardError(), QByteArray());
}

// Every file of the two folders, the outputs among them, byte for byte.
void CompareFolders(const fs::path& window, const fs::path& command)
{
    int outputs = 0;
    for (const auto& entry : fs::directory_iterator(window)) {
        const fs::path other = command / entry.path().filename();
        QVERIFY2(fs::exists(other), qPrintable(Native(other)));
        QVERIFY2(ReadBytes(entry.path().string()) == ReadBytes(other.string()),
            qPrintable(QStringLiteral("%1 differs").arg(Native(entry.path().filename()))));
        outputs += entry.path().filename().string().find("_New") != std::string::npos ? 1 : 0;
    }
    QCOMPARE(outputs, 4);
    QCOMPARE(std::distance(fs::directory_iterator(command), fs::directory_iterator()),
        std::distance(fs::directory_iterator(window), fs::directory_iterator()));
}

} // namespace

class WindowBytesTest : public QObject {
    Q_OBJECT
private slots:
    void sameBytesFromTheSettingsFile_data();
    void sameBytesFromTheSettingsFile();
    void sameBytesFromFlags();
    void typefaceListAgreesWithTheWindows();
};

void WindowBytesTest::sameBytesFromTheSettingsFile_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("first start, no settings file") << QByteArray();
    QTest::newRow("the window's choices") << QByteArray(
        "[TForm1]\r\nEdit1_Text=Lake \xC2\xA9 2026\r\nEdit3_Text=30\r\nFontComboBox1_FontName=dejavu serif\r\n"
        "ColorComboBox1_ColorValue=255\r\nCheckBox6_Checked=True\r\nColorComboBox2_ColorValue=65280\r\n"
        "RadioButton1_Checked=False\r\nRadioButton2_Checked=True\r\nRxSpinEdit1_Value=10\r\n"
        "RxSpinEdit2_Value=40\r\nRxSlider1_Value=70\r\nCheckBox4_Checked=True\r\n");
    QTest::newRow("odd values read as the window reads them") << QByteArray(
        "[TForm1]\r\nEdit3_Text=-20\r\nRxSlider1_Value=250\r\nRxSpinEdit1_Value=6.5\r\nRxSpinEdit2_Value=abc\r\n"
        "ColorComboBox1_ColorValue=clRed\r\nFontComboBox1_FontName=No Such Typeface\r\nRadioButton1_Checked=False\r\n");
    QTest::newRow("the Options dialog's choices") << QByteArray(
        "[TForm1]\r\nEdit1_Text={name} {n} {date} {camera}\r\nEdit3_Text=8\r\nCheckBox6_Checked=True\r\n"
        "[Options]\r\nCorner=TopRight\r\nEffect=Shadow\r\nEffectColor=16711680\r\nEffectWidth=4\r\n"
        "BoxOpacity=60\r\nRelativeSize=True\r\nTextFields=True\r\nKeepInformation=True\r\nDropLocation=True\r\n"
        "KeepModificationTime=True\r\n");
    QTest::newRow("added stamps, and only the blocks under them encoded anew")
        << QByteArray("[TForm1]\r\nEdit1_Text=Main\r\n[Options]\r\nReencode=StampedBlocks\r\nStampCount=2\r\n"
                      "Stamp1_Kind=Text\r\nStamp1_Text=Proof\\nSecond line\r\nStamp1_Rotation=30\r\n"
                      "Stamp1_Opacity=60\r\nStamp1_Place=TopRight\r\nStamp2_Kind=Text\r\nStamp2_Text=Tiled\r\n"
                      "Stamp2_Tiled=True\r\nStamp2_Spacing=80\r\nStamp2_Size=5\r\n");
    QTest::newRow("artist and copyright, with a field")
        << QByteArray("[Options]\r\nArtist=Ann Smith\r\nCopyright=\xC2\xA9 {date:%Y} Ann Smith, {name}\r\n"
                      "ReplaceCredits=True\r\n");
    QTest::newRow("another corner and an outline")
        << QByteArray("[TForm1]\r\nEdit3_Text=14\r\n[Options]\r\nCorner=Center\r\nEffect=Outline\r\n");
}

void WindowBytesTest::sameBytesFromTheSettingsFile()
{
    QFETCH(QByteArray, settings);
    TempDir dir;
    MakePhotos(dir.Path() / "window");
    CopyPhotos(dir.Path() / "window", dir.Path() / "left at close");
    CopyPhotos(dir.Path() / "window", dir.Path() / "as restored");
    WriteSettings(settings);
    // The file as the window restores it, which its close rewrites with the
    // values its controls took (the listed typeface's name among them).
    TempDir restored;
    vellumark::test::WriteBytes(restored.File("Vellumark.ini"), {settings.begin(), settings.end()});
    StampInTheWindow(dir.Path() / "window", nullptr);

    // The file the window left, with the screen it closed on.
    StampWithTheCommand({Native(dir.Path() / "left at close")}, qEnvironmentVariable("XDG_CONFIG_HOME"));
    CompareFolders(dir.Path() / "window", dir.Path() / "left at close");
    StampWithTheCommand({QStringLiteral("--dpi"), QString::number(gDotsPerInch), Native(dir.Path() / "as restored")},
        Native(restored.Path()));
    CompareFolders(dir.Path() / "window", dir.Path() / "as restored");
}

// Controls set in the window, and the flags that stand for them over a
// settings file of defaults.
void WindowBytesTest::sameBytesFromFlags()
{
    TempDir dir;
    MakePhotos(dir.Path() / "window");
    CopyPhotos(dir.Path() / "window", dir.Path() / "command");
    WriteSettings({});
    StampInTheWindow(dir.Path() / "window", [](TForm1& form) {
        form.Edit1->setText(QStringLiteral(" Flags, typed "));
        form.Edit3->setText(QStringLiteral("$14"));
        form.FontComboBox1->setFontName(QStringLiteral("DejaVu Sans Mono"));
        form.ColorComboBox1->setColorValue(0x336699);
        form.CheckBox6->setChecked(true);
        form.RadioButton2->setChecked(true);
        form.RxSpinEdit1->setValue(-3);
        form.RxSpinEdit2->setValue(60);
        form.RxSlider1->setValue(55);
        form.ComboBox4->setCurrentIndex(1);
    });
    // The settings file holds no choice but the screen's, which the flags
    // leave alone.
    TempDir config;
    const std::string screen = "[TForm1]\r\nPixelsPerInch=" + std::to_string(gDotsPerInch) + "\r\n";
    vellumark::test::WriteBytes(config.File("Vellumark.ini"), {screen.begin(), screen.end()});
    StampWithTheCommand(
        {QStringLiteral("--text"), QStringLiteral(" Flags, typed "), QStringLiteral("--size=$14"),
            QStringLiteral("--font"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("--color"),
            QStringLiteral("#996633"), QStringLiteral("--box"), QStringLiteral("--pixels"), QStringLiteral("--x=-3"),
            QStringLiteral("--y"), QStringLiteral("60"), QStringLiteral("--quality"), QStringLiteral("55"),
            QStringLiteral("--grayscale"), QStringLiteral("-j"), QStringLiteral("1"), Native(dir.Path() / "command")},
        Native(config.Path()));
    CompareFolders(dir.Path() / "window", dir.Path() / "command");
}

// The window's typeface list and the command's rule for it hold the same
// families, and select the same one for a name.
void WindowBytesTest::typefaceListAgreesWithTheWindows()
{
    QStringList window;
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    for (QString family : QFontDatabase::families()) {
        family.remove(foundry);
        if (!window.contains(family))
            window << family;
    }
    QStringList command;
    const std::vector<std::string> families = vellumark::InstalledFamilies();
    for (const std::string& family : families)
        command << QString::fromStdString(family);
    window.sort();
    command.sort();
    QCOMPARE(command.join('|'), window.join('|'));
    QCOMPARE(vellumark::ListedFamily("dejavu SANS", families), std::string("DejaVu Sans"));
    QCOMPARE(vellumark::ListedFamily("Arial", families), std::string(window.contains("Arial") ? "Arial" : ""));
    QCOMPARE(vellumark::ListedFamily("", families), std::string());
}

int main(int argc, char** argv)
{
    if (argc < 2 || std::atoi(argv[1]) < 96)
        return 2;
    gDotsPerInch = std::atoi(argv[1]);
    // A desktop of 1280 x 1024 screen pixels at that density.
    QTemporaryDir screenDir;
    if (!UseOffscreenScreenAt(gDotsPerInch, screenDir))
        return 1;
    // The density is no QtTest option.
    argv[1] = argv[0];
    return RunWindowTests<WindowBytesTest>(argc - 1, argv + 1, QStringLiteral("WindowBytes_test"));
}

#include "WindowBytes_test.moc"
