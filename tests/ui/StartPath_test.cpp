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
#include <sys/stat.h>

using vellumark::StartPath;
using vellumark::test::JpegFixture;
using vellumark::test::TempDir;

namespace {

QString Native(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QByteArray NativeBytes(const std::filesystem::path& path) { return QByteArray::fromStdString(path.string()); }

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
    void commandLineKeepsTheBytesOfNames();

    void folderWinsOverRememberedOne();
    void photoIsFocusedSelectedAndPreviewed();
    void photosOfOneFolderAreSelected();
    void startBeforeThePictureArrivesStampsWithTheRunsOwnLoad();
    void missingPathIsReportedThenUsualStart();
    void manyMissingPathsShareOneBox();
    void photoWhoseNameIsNotUtf8IsPreviewed();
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
    // <dir>/Holiday/{a.jpg,b.jpg,c.jpeg}, <dir>/Best?/x.jpg, <dir>/Other/o.jpg,
    dir_ = std::make_unique<TempDir>();
    for (const char* folder : {"Holiday", "Best?", "Other"})
        std::filesystem::create_directory(dir_->Path() / folder);
    WriteJpegFile(dir_->Path() / "Holiday" / "a.jpg", 40, 30);
    WriteJpegFile(dir_->Path() / "Holiday" / "b.jpg", 64, 48);
    WriteJpegFile(dir_->Path() / "Holiday" / "c.jpeg", 20, 10);
    WriteJpegFile(dir_->Path() / "Best?" / "x.jpg", 20, 10);
    WriteJpegFile(dir_->Path() / "Other" / "o.jpg", 20, 10);
    // <dir>/Mixed/{m.jpg,\xFF.jpg,pipe.jpg}, <dir>/Odd\xFE/x.jpg: names that are not UTF-8, a pipe
    std::filesystem::create_directory(dir_->Path() / "Mixed");
    WriteJpegFile(dir_->Path() / "Mixed" / "m.jpg", 20, 10);
    WriteJpegFile(dir_->Path() / "Mixed" / "\xFF.jpg", 32, 24);
    QVERIFY(mkfifo((dir_->Path() / "Mixed" / "pipe.jpg").c_str(), 0600) == 0);
    std::filesystem::create_directory(dir_->Path() / "Odd\xFE");
    WriteJpegFile(dir_->Path() / "Odd\xFE" / "x.jpg", 20, 10);
}

void StartPathTest::cleanup()
{
    dir_.reset();
    config_.reset();
    dirGuard_.reset();
}

void StartPathTest::resolvesPaths_data()
{
    QTest::addColumn<QByteArrayList>("given");
    QTest::addColumn<QString>("folder"); // under the temporary folder
    QTest::addColumn<QByteArrayList>("photos");
    QTest::addColumn<QStringList>("failures");
    const QStringList none;
    const QStringList holidy {"Cannot open 'Holidy': File not found"};
    QTest::newRow("nothing") << QByteArrayList {} << "" << QByteArrayList {} << none;
    QTest::newRow("folder, relative") << QByteArrayList {"Holiday"} << "/Holiday" << QByteArrayList {} << none;
    QTest::newRow("folder with a closing slash")
        << QByteArrayList {"Holiday/"} << "/Holiday" << QByteArrayList {} << none;
    QTest::newRow("folder through ..") << QByteArrayList {"Other/../Holiday"} << "/Holiday" << QByteArrayList {}
                                       << none;
    QTest::newRow("photo") << QByteArrayList {"Holiday/b.jpg"} << "/Holiday" << QByteArrayList {"b.jpg"} << none;
    QTest::newRow("photos of one folder") << QByteArrayList {"Holiday/b.jpg", "./Holiday//a.jpg"} << "/Holiday"
                                          << QByteArrayList {"b.jpg", "a.jpg"} << none;
    // The bytes of a name that is not UTF-8 name its file.
    QTest::newRow("photo whose name is not UTF-8")
        << QByteArrayList {"Mixed/\xFF.jpg"} << "/Mixed" << QByteArrayList {"\xFF.jpg"} << none;
    // A last part with "?" would be taken as a mask by the folder box.
    QTest::newRow("folder whose name holds ?") << QByteArrayList {"Best?"} << "/Best?/" << QByteArrayList {} << none;
    QTest::newRow("missing path alone") << QByteArrayList {"Holidy"} << "" << QByteArrayList {} << holidy;
    QTest::newRow("missing path beside a folder")
        << QByteArrayList {"Holidy", "Holiday"} << "/Holiday" << QByteArrayList {} << holidy;
    QTest::newRow("pipe and device") << QByteArrayList {"Mixed/pipe.jpg", "/dev/null"} << "" << QByteArrayList {}
                                     << QStringList {"Cannot open 'Mixed/pipe.jpg': it is a named pipe",
                                            "Cannot open '/dev/null': it is a device"};
    // The folder box holds text: such a folder cannot be listed through it.
    QTest::newRow("folder whose name is not UTF-8")
        << QByteArrayList {"Odd\xFE", "Odd\xFE/x.jpg"} << "" << QByteArrayList {}
        << QStringList {QStringLiteral("Cannot open 'Odd\uFFFD': its folder's name is not UTF-8 text"),
               QStringLiteral("Cannot open 'Odd\uFFFD/x.jpg': its folder's name is not UTF-8 text")};
}

void StartPathTest::resolvesPaths()
{
    QFETCH(QByteArrayList, given);
    QFETCH(QString, folder);
    QFETCH(QByteArrayList, photos);
    QFETCH(QStringList, failures);
    StartPath start;
    QString usageError;
    QVERIFY(vellumark::ResolveStartPaths(given, NativeBytes(dir_->Path()), start, usageError));
    QCOMPARE(start.folder, folder.isEmpty() ? QString() : Native(dir_->Path()) + folder);
    QCOMPARE(start.photos, photos);
    QCOMPARE(start.failures, failures);
    QVERIFY(usageError.isEmpty());
}

void StartPathTest::refusesPathsOfSeveralFolders_data()
{
    QTest::addColumn<QByteArrayList>("given");
    QTest::newRow("two folders") << QByteArrayList {"Holiday", "Other"};
    QTest::newRow("folder and its photo") << QByteArrayList {"Holiday", "Holiday/a.jpg"};
    QTest::newRow("photo and its folder") << QByteArrayList {"Holiday/a.jpg", "Holiday"};
    QTest::newRow("photos of two folders") << QByteArrayList {"Holiday/a.jpg", "Other/o.jpg"};
}

void StartPathTest::refusesPathsOfSeveralFolders()
{
    QFETCH(QByteArrayList, given);
    StartPath start;
    QString usageError;
    QVERIFY(!vellumark::ResolveStartPaths(given, NativeBytes(dir_->Path()), start, usageError));
    QCOMPARE(usageError, QStringLiteral("give one folder, or photos from one folder"));
}

// The command line as the process gets it: the paths keep their bytes
// through the parse.
void StartPathTest::commandLineKeepsTheBytesOfNames()
{
    const StartPath start =
        vellumark::ReadCommandLine({"vellumark", "--", "Mixed/\xFF.jpg", "Mixed/m.jpg"}, NativeBytes(dir_->Path()));
    QCOMPARE(start.folder, Native(dir_->Path() / "Mixed"));
    QCOMPARE(start.photos, (QByteArrayList {"\xFF.jpg", "m.jpg"}));
    QVERIFY(start.failures.isEmpty());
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

// A file manager may pass thousands of paths: those that cannot be opened
// share one box, which names the first few, and the window then starts.
void StartPathTest::manyMissingPathsShareOneBox()
{
    QByteArrayList given;
    for (int i = 0; i < 10000; ++i)
        given << "gone" + QByteArray::number(i) + ".jpg";
    given << "Holiday/b.jpg";
    StartPath start;
    QString usageError;
    QVERIFY(vellumark::ResolveStartPaths(given, NativeBytes(dir_->Path()), start, usageError));
    QCOMPARE(start.failures.size(), 10000);
    ErrorBoxes boxes;
    auto form = StartWindow(start);
    QCOMPARE(boxes.texts,
        QStringList {"Cannot open 'gone0.jpg': File not found\nCannot open 'gone1.jpg': File not found\n"
                     "Cannot open 'gone2.jpg': File not found\nCannot open 'gone3.jpg': File not found\n"
                     "Cannot open 'gone4.jpg': File not found\nand 9995 more."});
    QCOMPARE(form->Engine().Listing().FocusIndex(), 1);
    QTRY_COMPARE(form->Engine().WorkingImage().Width(), 64);
    QCOMPARE(vellumark::StartFailuresMessage({"one", "two"}), QStringLiteral("one\ntwo"));
}

void StartPathTest::photoWhoseNameIsNotUtf8IsPreviewed()
{
    ErrorBoxes boxes;
    auto form = StartWindow({Native(dir_->Path() / "Mixed"), {"\xFF.jpg"}, {}});
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
    const vellumark::FolderListing& listing = form->Engine().Listing();
    QCOMPARE(listing.SelectedCount(), 1);
    QCOMPARE(listing.Name(listing.FocusIndex()), std::string("\xFF.jpg"));
    QTRY_COMPARE(form->Engine().WorkingImage().Width(), 32);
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
