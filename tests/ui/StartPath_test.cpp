// A folder or photos named on the command line: how the paths are read, and
// what the window lists, selects and previews at its first show in place of
// the remembered folder.

#include "tests/support/TestSupport.h"
#include "tests/ui/WindowTestMain.h"
#include "ui/CommandLine.h"
#include "ui/ErrorBox.h"
#include "ui/Unit1.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

using vellumark::StartPath;
using vellumark::test::JpegFixture;
using vellumark::test::TempDir;

namespace {

QString Native(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

void WriteJpegFile(const std::filesystem::path& path, int width, int height)
{
    JpegFixture fixture;
    fixture.width = width;
    fixture.height = height;
    vellumark::test::WriteJpeg(path.string(), fixture);
}

void WriteSettings(const QByteArray& lines)
{
    QFile ini(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[TForm1]\r\n" + lines);
}

QString StoredFolder()
{
    QFile ini(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini"));
    if (!ini.open(QIODevice::ReadOnly))
        return QStringLiteral("(no settings file)");
    for (const QByteArray& line : ini.readAll().split('\n'))
        if (line.startsWith("DirectoryEdit1_Text="))
            return QString::fromUtf8(line.mid(20).trimmed());
    return QStringLiteral("(no folder key)");
}

// The error boxes shown while it lives, recorded instead of shown.
struct ErrorBoxes {
    ErrorBoxes()
    {
        vellumark::errorBoxInterceptor = [this](const QString&, const QString& text) { texts << text; };
    }
    ~ErrorBoxes() { vellumark::errorBoxInterceptor = nullptr; }
    QStringList texts;
};

// The window started as the program starts it with this start path.
std::unique_ptr<TForm1> StartWindow(const StartPath& start)
{
    auto form = std::make_unique<TForm1>();
    form->OpenAtFirstShow(start);
    form->show();
    return form;
}

} // namespace

class StartPathTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resolvesPaths_data();
    void resolvesPaths();
    void refusesPathsOfSeveralFolders_data();
    void refusesPathsOfSeveralFolders();

    void folderWinsOverRememberedOne();
    void photoIsFocusedSelectedAndPreviewed();
    void photosOfOneFolderAreSelected();
    void startBeforeThePictureArrivesStampsWithTheRunsOwnLoad();
    void missingPathIsReportedThenUsualStart();
    void photoOutsideTheMaskListsItsFolder();
    void unlistableFolderIsReported();

private:
    std::unique_ptr<vellumark::test::CurrentDirGuard> dirGuard_;
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<TempDir> dir_;
};

void StartPathTest::init()
{
    dirGuard_ = std::make_unique<vellumark::test::CurrentDirGuard>();
    config_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
    // <dir>/Holiday/{a.jpg,b.jpg,c.jpeg}, <dir>/Best?/x.jpg, <dir>/Other/o.jpg
    dir_ = std::make_unique<TempDir>();
    for (const char* folder : {"Holiday", "Best?", "Other"})
        std::filesystem::create_directory(dir_->Path() / folder);
    WriteJpegFile(dir_->Path() / "Holiday" / "a.jpg", 40, 30);
    WriteJpegFile(dir_->Path() / "Holiday" / "b.jpg", 64, 48);
    WriteJpegFile(dir_->Path() / "Holiday" / "c.jpeg", 20, 10);
    WriteJpegFile(dir_->Path() / "Best?" / "x.jpg", 20, 10);
    WriteJpegFile(dir_->Path() / "Other" / "o.jpg", 20, 10);
}

void StartPathTest::cleanup()
{
    dir_.reset();
    config_.reset();
    dirGuard_.reset();
}

void StartPathTest::resolvesPaths_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QString>("folder"); // under the temporary folder
    QTest::addColumn<QStringList>("photos");
    QTest::addColumn<int>("failures");
    QTest::newRow("nothing") << QStringList {} << "" << QStringList {} << 0;
    QTest::newRow("folder, relative") << QStringList {"Holiday"} << "/Holiday" << QStringList {} << 0;
    QTest::newRow("folder with a closing slash") << QStringList {"Holiday/"} << "/Holiday" << QStringList {} << 0;
    QTest::newRow("folder through ..") << QStringList {"Other/../Holiday"} << "/Holiday" << QStringList {} << 0;
    QTest::newRow("photo") << QStringList {"Holiday/b.jpg"} << "/Holiday" << QStringList {"b.jpg"} << 0;
    QTest::newRow("photos of one folder")
        << QStringList {"Holiday/b.jpg", "Holiday/a.jpg"} << "/Holiday" << QStringList {"b.jpg", "a.jpg"} << 0;
    // A last part with "?" would be taken as a mask by the folder box.
    QTest::newRow("folder whose name holds ?") << QStringList {"Best?"} << "/Best?/" << QStringList {} << 0;
    QTest::newRow("missing path alone") << QStringList {"Holidy"} << "" << QStringList {} << 1;
    QTest::newRow("missing path beside a folder")
        << QStringList {"Holidy", "Holiday"} << "/Holiday" << QStringList {} << 1;
}

void StartPathTest::resolvesPaths()
{
    QFETCH(QStringList, given);
    QFETCH(QString, folder);
    QFETCH(QStringList, photos);
    QFETCH(int, failures);
    StartPath start;
    QString usageError;
    QVERIFY(vellumark::ResolveStartPaths(given, Native(dir_->Path()), start, usageError));
    QCOMPARE(start.folder, folder.isEmpty() ? QString() : Native(dir_->Path()) + folder);
    QCOMPARE(start.photos, photos);
    QCOMPARE(start.failures.size(), failures);
    if (failures > 0)
        QCOMPARE(start.failures.first(), QStringLiteral("Cannot open 'Holidy': File not found"));
    QVERIFY(usageError.isEmpty());
}

void StartPathTest::refusesPathsOfSeveralFolders_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::newRow("two folders") << QStringList {"Holiday", "Other"};
    QTest::newRow("folder and its photo") << QStringList {"Holiday", "Holiday/a.jpg"};
    QTest::newRow("photo and its folder") << QStringList {"Holiday/a.jpg", "Holiday"};
    QTest::newRow("photos of two folders") << QStringList {"Holiday/a.jpg", "Other/o.jpg"};
}

void StartPathTest::refusesPathsOfSeveralFolders()
{
    QFETCH(QStringList, given);
    StartPath start;
    QString usageError;
    QVERIFY(!vellumark::ResolveStartPaths(given, Native(dir_->Path()), start, usageError));
    QCOMPARE(usageError, QStringLiteral("give one folder, or photos from one folder"));
}

void StartPathTest::folderWinsOverRememberedOne()
{
    // The remembered folder is gone: listing it would bring an error box.
    WriteSettings("DirectoryEdit1_Text=/no/such/folder\r\nCheckBox5_Checked=True\r\n");
    ErrorBoxes boxes;
    const QString holiday = Native(dir_->Path() / "Holiday");
    auto form = StartWindow({holiday, {}, {}});
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
    QCOMPARE(form->DirectoryEdit1->text(), holiday);
    QCOMPARE(form->Engine().Listing().Mask(), std::string("*.jpg"));
    QCOMPARE(form->Engine().Listing().Count(), 2);
    QCOMPARE(form->FileListBox1->model()->rowCount(), 2);
    // The other remembered choices are restored as usual.
    QVERIFY(form->CheckBox5->isChecked());
    form->close();
    QCOMPARE(StoredFolder(), holiday);
}

void StartPathTest::photoIsFocusedSelectedAndPreviewed()
{
    ErrorBoxes boxes;
    const QString holiday = Native(dir_->Path() / "Holiday");
    auto form = StartWindow({holiday, {"b.jpg"}, {}});
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
    const vellumark::FolderListing& listing = form->Engine().Listing();
    QCOMPARE(listing.Count(), 2);
    QCOMPARE(listing.FocusIndex(), 1);
    QVERIFY(listing.Selected(1));
    QCOMPARE(listing.SelectedCount(), 1);
    QCOMPARE(form->FileListBox1->currentIndex().row(), 1);
    QVERIFY(form->FileListBox1->selectionModel()->isRowSelected(1));
    // Previewed as a click previews it: the size label at once, the picture
    // once the window is on the screen.
    QVERIFY(form->Label1->text().endsWith(QStringLiteral(" kb")));
    QVERIFY(!form->Engine().HasHeldPicture());
    QTRY_COMPARE(form->Engine().WorkingImage().Width(), 64);
    QCOMPARE(form->Engine().WorkingImage().Height(), 48);
    form->close();
    QCOMPARE(StoredFolder(), holiday);
}

void StartPathTest::photosOfOneFolderAreSelected()
{
    ErrorBoxes boxes;
    auto form = StartWindow({Native(dir_->Path() / "Holiday"), {"b.jpg", "a.jpg"}, {}});
    const vellumark::FolderListing& listing = form->Engine().Listing();
    QCOMPARE(listing.SelectedCount(), 2);
    // The first one given is focused and previewed.
    QCOMPARE(listing.FocusIndex(), 1);
    QTRY_COMPARE(form->Engine().WorkingImage().Width(), 64);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
}

void StartPathTest::startBeforeThePictureArrivesStampsWithTheRunsOwnLoad()
{
    ErrorBoxes boxes;
    auto form = StartWindow({Native(dir_->Path() / "Holiday"), {"b.jpg"}, {}});
    QVERIFY(!form->Engine().HasHeldPicture());
    form->Edit1->setText(QStringLiteral("HH"));
    form->Button5->click();
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
    QVERIFY(std::filesystem::exists(dir_->Path() / "Holiday" / "b_New.jpg"));
    // The preview the start asked for is not loaded over the run's stamped picture.
    const uint8_t* stamped = form->Engine().WorkingImage().Bits();
    QTest::qWait(100);
    QCOMPARE(form->Engine().WorkingImage().Bits(), stamped);
    QCOMPARE(form->windowTitle(), QStringLiteral("b.jpg"));
}

void StartPathTest::missingPathIsReportedThenUsualStart()
{
    const QString other = Native(dir_->Path() / "Other");
    WriteSettings(("DirectoryEdit1_Text=" + other + "\r\n").toUtf8());
    ErrorBoxes boxes;
    auto form = StartWindow({{}, {}, {"Cannot open 'Holidy': File not found"}});
    QCOMPARE(boxes.texts, QStringList {"Cannot open 'Holidy': File not found."});
    // The remembered folder is listed as at every start.
    QCOMPARE(form->DirectoryEdit1->text(), other);
    QCOMPARE(form->Engine().Listing().Count(), 1);
    QCOMPARE(form->Engine().Listing().Name(0), std::string("o.jpg"));
}

void StartPathTest::photoOutsideTheMaskListsItsFolder()
{
    ErrorBoxes boxes;
    auto form = StartWindow({Native(dir_->Path() / "Holiday"), {"c.jpeg"}, {}});
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
    QCOMPARE(form->Engine().Listing().Count(), 2);
    QCOMPARE(form->Engine().Listing().SelectedCount(), 0);
    QCOMPARE(form->Label1->text(), QStringLiteral("0"));
}

void StartPathTest::unlistableFolderIsReported()
{
    // Gone between the command line's reading and the first show.
    const QString gone = Native(dir_->Path() / "Other");
    std::filesystem::remove_all(dir_->Path() / "Other");
    ErrorBoxes boxes;
    auto form = StartWindow({gone, {"o.jpg"}, {}});
    QCOMPARE(boxes.texts, QStringList {"File not found."});
    QCOMPARE(form->DirectoryEdit1->text(), gone);
    QCOMPARE(form->Label1->text(), QStringLiteral("0"));
}

int main(int argc, char** argv) { return RunWindowTests<StartPathTest>(argc, argv, QStringLiteral("StartPath_test")); }

#include "StartPath_test.moc"
