// Folders and photos dropped on the window: what a drop opens, what it
// leaves out and says so, and the window's handling of synthetic drops.

#include "tests/support/TestSupport.h"
#include "tests/ui/WindowTestMain.h"
#include "ui/ConfirmDialog.h"
#include "ui/DroppedPaths.h"
#include "ui/ErrorBox.h"
#include "ui/Unit1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

using vellumark::DropPlan;
using vellumark::test::TempDir;

namespace {

// The height is the same for all the photos, so a test can tell from the width of the working
// image which photo was opened.
void WriteJpegFile(const std::filesystem::path& path, int width)
{
    vellumark::test::JpegFixture fixture;
    fixture.width = width;
    fixture.height = 24;
    vellumark::test::WriteJpeg(path.string(), fixture);
}

// Collects the texts of error boxes instead of showing them, since a modal box would stop the
// test. The interceptor is global and holds this object's address, so the destructor clears it.
// Tests declare it before the form, so that it outlives the form.
struct ErrorBoxes {
    ErrorBoxes()
    {
        vellumark::errorBoxInterceptor = [this](const QString&, const QString& text) { texts << text; };
    }
    ~ErrorBoxes() { vellumark::errorBoxInterceptor = nullptr; }
    QStringList texts;
};

// Drags the URLs onto the widget (the window when none) and lets go; true
// when the drop was taken.
bool Drop(TForm1& form, const QList<QUrl>& urls, QWidget* onto = nullptr)
{
    // sendEvent delivers each event before it returns, so the data can live on the stack. Enter,
    // move and drop follow the order of a real drag.
    QWidget* target = onto ? onto : &form;
    QMimeData data;
    data.setUrls(urls);
    // The path is offered as text too, as file managers do, so a text box has something it could
    // insert. For a remote URL this text is empty.
    data.setText(urls.value(0).toLocalFile());
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

// init and cleanup run around each test and around each row of plansTheDrop, so every case starts
// from fresh folders and no drop sees the files another test added.
class DroppedPathsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void plansTheDrop_data();
    void plansTheDrop();
    void droppedFolderIsListed();
    void folderDroppedOnATextBoxIsListed();
    void droppedPhotosAreSelectedAndPreviewed();
    void dropDuringARunIsRefusedWithItsReason();
    void remoteDropIsRefusedAndChangesNothing();

private:
    QUrl Url(const char* relative) const { return QUrl::fromLocalFile(Path(relative)); }
    // Normalised without touching the disk, so a path that does not exist, such as
    // Holiday/gone.jpg, works too. The bytes are decoded as Qt decodes file names, to match what
    // the window shows.
    QString Path(const char* relative) const
    {
        return QFile::decodeName(
            QByteArray::fromStdString(std::filesystem::path(dir_->Path() / relative).lexically_normal().string()));
    }
    std::unique_ptr<TForm1> ShownForm();

    std::unique_ptr<vellumark::test::CurrentDirGuard> dirGuard_;
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<TempDir> dir_;
};

void DroppedPathsTest::init()
{
    // Saved before a test can change the current directory, and restored last in cleanup.
    dirGuard_ = std::make_unique<vellumark::test::CurrentDirGuard>();
    config_ = std::make_unique<QTemporaryDir>();
    // Points the settings at an empty folder, so that the user's own neither affect the tests nor
    // get changed. It has to be set before a form is made.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
    // <dir>/Holiday/{a.jpg,b.jpg,Day 2/c.jpg}, <dir>/Other/o.jpg
    dir_ = std::make_unique<TempDir>();
    // create_directory makes one level at a time, so Holiday has to come before Holiday/Day 2.
    for (const char* folder : {"Holiday", "Holiday/Day 2", "Other"})
        std::filesystem::create_directory(dir_->Path() / folder);
    // The widths identify the photos in the preview checks: 64 is b.jpg and 20 is c.jpg.
    WriteJpegFile(dir_->Path() / "Holiday/a.jpg", 40);
    WriteJpegFile(dir_->Path() / "Holiday/b.jpg", 64);
    WriteJpegFile(dir_->Path() / "Holiday/Day 2/c.jpg", 20);
    WriteJpegFile(dir_->Path() / "Other/o.jpg", 20);
}

void DroppedPathsTest::cleanup()
{
    dir_.reset();
    config_.reset();
    dirGuard_.reset();
}

// Returns null when the window does not appear in time. QVERIFY returns without a value and cannot
// be used here, so each caller checks the pointer itself.
std::unique_ptr<TForm1> DroppedPathsTest::ShownForm()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

void DroppedPathsTest::plansTheDrop_data()
{
    QTest::addColumn<QStringList>("dropped"); // relative to the test's folder, or a URL with "://"
    QTest::addColumn<QString>("folder"); // relative; empty when refused
    QTest::addColumn<QByteArrayList>("photos");
    QTest::addColumn<QString>("said"); // the refusal or the note

    const QString none;
    QTest::newRow("a folder") << QStringList {"Holiday"} << "Holiday" << QByteArrayList {} << none;
    QTest::newRow("a photo") << QStringList {"Holiday/b.jpg"} << "Holiday" << QByteArrayList {"b.jpg"} << none;
    QTest::newRow("photos of one folder")
        << QStringList {"Holiday/b.jpg", "Holiday/a.jpg"} << "Holiday" << QByteArrayList {"b.jpg", "a.jpg"} << none;
    // b.jpg comes first and sets the folder. a.jpg is kept, in the order dropped and not by name;
    // o.jpg and c.jpg are the two left out, as a subfolder counts as elsewhere.
    QTest::newRow("photos of two folders: the first one's")
        << QStringList {"Holiday/b.jpg", "Other/o.jpg", "Holiday/a.jpg", "Holiday/Day 2/c.jpg"} << "Holiday"
        << QByteArrayList {"b.jpg", "a.jpg"}
        << "Only photos from one folder are listed; 2 dropped items from elsewhere left out.";
    // The photo decides although a folder came with it; the folder is counted as left out, here in
    // the singular.
    QTest::newRow("a photo and a folder beside it")
        << QStringList {"Holiday/a.jpg", "Holiday/Day 2"} << "Holiday" << QByteArrayList {"a.jpg"}
        << "Only photos from one folder are listed; 1 dropped item from elsewhere left out.";
    // When a folder comes first, everything after it is left out, even a photo: Holiday and
    // Holiday/a.jpg make 2.
    QTest::newRow("two folders: the first")
        << QStringList {"Other", "Holiday", "Holiday/a.jpg"} << "Other" << QByteArrayList {}
        << "Only the first folder dropped is listed; 2 dropped items left out.";
    // A remote item is skipped and counted even when it comes first, and the local folder after it
    // is taken.
    QTest::newRow("remote and local") << QStringList {"https://example.org/x.jpg", "Other"} << "Other"
                                      << QByteArrayList {} << "1 dropped item not on this computer left out.";
    // With nothing local left, the drop is refused and the message quotes the URL.
    QTest::newRow("remote alone") << QStringList {"sftp://host/photos/"} << none << QByteArrayList {}
                                  << "Only files and folders on this computer can be dropped: sftp://host/photos/ "
                                     "is not one.";
    QTest::newRow("no files") << QStringList {} << none << QByteArrayList {}
                              << "Only files and folders can be dropped here.";
    // The test's folder has a new name for each row, so {dir} stands for it until plansTheDrop
    // fills it in.
    QTest::newRow("missing") << QStringList {"Holiday/gone.jpg"} << none << QByteArrayList {}
                             << "Cannot open '{dir}/Holiday/gone.jpg': File not found";
}

void DroppedPathsTest::plansTheDrop()
{
    QFETCH(QStringList, dropped);
    QFETCH(QString, folder);
    QFETCH(QByteArrayList, photos);
    QFETCH(QString, said);
    said.replace(QStringLiteral("{dir}"), QFile::decodeName(QByteArray::fromStdString(dir_->Path().string())));
    QList<QUrl> urls;
    for (const QString& item : dropped)
        urls << (item.contains(QStringLiteral("://")) ? QUrl(item) : Url(item.toUtf8().constData()));
    const DropPlan plan = vellumark::PlanDrop(urls);
    QCOMPARE(plan.start.folder, folder.isEmpty() ? QString() : Path(folder.toUtf8().constData()));
    QCOMPARE(plan.start.photos, photos);
    // An empty folder means a refusal, so the expected text is compared with the refusal then, and
    // with the note otherwise.
    QCOMPARE(folder.isEmpty() ? plan.refusal : plan.note, said);
    QVERIFY(plan.start.failures.isEmpty());
}

void DroppedPathsTest::droppedFolderIsListed()
{
    ErrorBoxes boxes;
    auto form = ShownForm();
    QVERIFY(form);
    QVERIFY(Drop(*form, {Url("Holiday")}));
    // A reference, so the counts below follow the later changes of the listing without fetching it
    // again.
    const vellumark::FolderListing& listing = form->Engine().Listing();
    QCOMPARE(QString::fromStdString(listing.Folder()), Path("Holiday"));
    QCOMPARE(form->DirectoryEdit1->text(), Path("Holiday"));
    // Just a.jpg and b.jpg: c.jpg lies in a subfolder, which is not listed by default, and a
    // dropped folder selects nothing.
    QCOMPARE(listing.Count(), 2);
    QCOMPARE(listing.SelectedCount(), 0);

    // With subfolders, the tree; a second drop of the same folder lists it afresh.
    vellumark::ExtraOptions extras;
    extras.includeSubfolders = true;
    form->SetExtras(extras);
    QCOMPARE(listing.Count(), 3);
    // The subfolder's photo comes after the folder's own two and carries its relative path as its
    // name.
    QCOMPARE(QString::fromStdString(listing.Name(2)), QStringLiteral("Day 2/c.jpg"));
    // Added behind the window's back, so the count can reach 4 only if dropping the folder already
    // open reads it again.
    WriteJpegFile(dir_->Path() / "Holiday/d.jpg", 20);
    QVERIFY(Drop(*form, {Url("Holiday")}));
    QCOMPARE(listing.Count(), 4);
    QVERIFY(form->StatusBar1->currentMessage().isEmpty());
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
}

// A text box takes dropped text by itself, and Drop offers the path as text. The folder must be
// listed all the same and the box keep what it held.
void DroppedPathsTest::folderDroppedOnATextBoxIsListed()
{
    ErrorBoxes boxes;
    auto form = ShownForm();
    QVERIFY(form);
    const QString text = form->Edit1->text();
    QVERIFY(Drop(*form, {Url("Holiday")}, form->Edit1));
    QCOMPARE(QString::fromStdString(form->Engine().Listing().Folder()), Path("Holiday"));
    QCOMPARE(form->Edit1->text(), text);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
}

void DroppedPathsTest::droppedPhotosAreSelectedAndPreviewed()
{
    ErrorBoxes boxes;
    auto form = ShownForm();
    QVERIFY(form);
    QVERIFY(Drop(*form, {Url("Holiday/b.jpg"), Url("Other/o.jpg")}));
    const vellumark::FolderListing& listing = form->Engine().Listing();
    QCOMPARE(QString::fromStdString(listing.Folder()), Path("Holiday"));
    QCOMPARE(listing.SelectedCount(), 1);
    // a.jpg has index 0 and b.jpg index 1, so the focus has moved to the dropped photo and not
    // stayed on the first row.
    QCOMPARE(listing.FocusIndex(), 1);
    QVERIFY(form->FileListBox1->selectionModel()->isRowSelected(1));
    // 64 is the width of b.jpg, which shows that the photo was opened and not just marked.
    QCOMPARE(form->Engine().WorkingImage().Width(), 64);
    QCOMPARE(form->StatusBar1->currentMessage(),
        QStringLiteral("Only photos from one folder are listed; 1 dropped item from elsewhere left out."));

    // A photo from a subfolder, with subfolders listed, is found under its path.
    vellumark::ExtraOptions extras;
    extras.includeSubfolders = true;
    form->SetExtras(extras);
    QVERIFY(Drop(*form, {Url("Holiday/Day 2/c.jpg")}));
    // The folder holding the photo becomes the one listed, not the Holiday folder that was open
    // before.
    QCOMPARE(QString::fromStdString(listing.Folder()), Path("Holiday/Day 2"));
    QCOMPARE(listing.SelectedCount(), 1);
    QCOMPARE(form->Engine().WorkingImage().Width(), 20);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
}

void DroppedPathsTest::dropDuringARunIsRefusedWithItsReason()
{
    ErrorBoxes boxes;
    auto form = ShownForm();
    QVERIFY(form);
    QVERIFY(Drop(*form, {Url("Holiday")}));
    // Without "Rename" every source exists: the run asks, and the drop comes meanwhile.
    form->CheckBox2->setChecked(false);
    form->CheckBox5->setChecked(false);
    form->RadioButton4->setChecked(true);
    // Starts as true, so the test fails if the drop below is never tried.
    bool accepted = true;
    QString said;
    int asked = 0;
    // The question is asked in the middle of the run, so the interceptor can send a drop at that
    // moment. It does so at the first question alone and reads the status bar at once, before the
    // run can change it. Answering false declines each overwrite.
    vellumark::ConfirmDialog::interceptor = [&](const QString&) {
        if (asked++ == 0) {
            accepted = Drop(*form, {Url("Other")});
            said = form->StatusBar1->currentMessage();
        }
        return false;
    };
    form->Button5->click();
    // The lambda refers to this test's locals, so it must not stay installed after them.
    vellumark::ConfirmDialog::interceptor = nullptr;
    // One question each for a.jpg and b.jpg: the refused drop did not stop the run, nor did the
    // first No.
    QCOMPARE(asked, 2);
    QVERIFY(!accepted);
    QCOMPARE(said, vellumark::DropDuringRunReason());
    QCOMPARE(QString::fromStdString(form->Engine().Listing().Folder()), Path("Holiday"));
    QCOMPARE(form->DirectoryEdit1->text(), Path("Holiday"));
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
}

void DroppedPathsTest::remoteDropIsRefusedAndChangesNothing()
{
    ErrorBoxes boxes;
    auto form = ShownForm();
    QVERIFY(form);
    // Opens a folder first, so that there is something the refused drop could wrongly change.
    QVERIFY(Drop(*form, {Url("Holiday")}));
    QVERIFY(!Drop(*form, {QUrl(QStringLiteral("https://example.org/photos/"))}));
    QCOMPARE(form->StatusBar1->currentMessage(),
        QStringLiteral("Only files and folders on this computer can be dropped: https://example.org/photos/ is not "
                       "one."));
    QCOMPARE(QString::fromStdString(form->Engine().Listing().Folder()), Path("Holiday"));
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
}

int main(int argc, char** argv)
{
    return RunWindowTests<DroppedPathsTest>(argc, argv, QStringLiteral("DroppedPaths_test"));
}

#include "DroppedPaths_test.moc"
