// The file list: the listing shown, the user's selection handed to it, and
// refills from code that raise nothing.

#include "engine/listing/FolderListing.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/RunTestClasses.h"
#include "ui/controls/FileListBox.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumark;

class FileListBoxTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString savedDir_;
    vellumark::test::FakeHost host_;

private slots:
    void initTestCase()
    {
        savedDir_ = QDir::currentPath();
        for (const char* name : {"b.jpg", "A.JPG", "c.Jpg", "d.jpg", "note.txt"}) {
            QFile file(dir_.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    void cleanupTestCase() { QDir::setCurrent(savedDir_); }

    void showsTheListingIn13PixelRows()
    {
        QVERIFY(QDir::setCurrent(dir_.path()));
        vellumark::FolderListing listing(host_, "*.jpg");
        listing.Reread();
        FileListBox box;
        QSignalSpy clicks(&box, &FileListBox::userClicked);
        box.setListing(&listing);
        QCOMPARE(box.model()->rowCount(), 4);
        QCOMPARE(box.model()->index(0, 0).data().toString(), QStringLiteral("A.JPG"));
        QCOMPARE(box.model()->index(2, 0).data().toString(), QStringLiteral("c.Jpg"));
        QCOMPARE(box.selectionMode(), QAbstractItemView::ExtendedSelection);
        QFont font = box.font();
        font.setPixelSize(11); // the window font's character height at 96 pixels per inch
        box.setFont(font);
        box.resize(198, 304);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.visualRect(box.model()->index(1, 0)).height(), 13);
        // A larger font never has its names clipped.
        font.setPixelSize(30);
        box.setFont(font);
        QTRY_VERIFY(box.visualRect(box.model()->index(1, 0)).height() >= QFontMetrics(font).height());
        QCOMPARE(clicks.count(), 0);
    }

    void forwardsUserSelectionThenReportsOnce()
    {
        QVERIFY(QDir::setCurrent(dir_.path()));
        vellumark::FolderListing listing(host_, "*.jpg");
        listing.Reread();
        FileListBox box;
        box.setListing(&listing);
        box.resize(198, 304);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy clicks(&box, &FileListBox::userClicked);
        auto centre = [&](int row) { return box.visualRect(box.model()->index(row, 0)).center(); };

        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, centre(1));
        QCOMPARE(clicks.count(), 1);
        QVERIFY(listing.Selected(1));
        QCOMPARE(listing.SelectedCount(), 1);
        QCOMPARE(listing.FocusIndex(), 1);
        QCOMPARE(QString::fromStdString(listing.SelectedPath()), QDir(dir_.path()).filePath("b.jpg"));

        QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(3));
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(listing.SelectedCount(), 2);
        QCOMPARE(listing.FocusIndex(), 3);

        // Ctrl-click on a selected entry deselects it; the focus stays on it.
        QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(3));
        QCOMPARE(clicks.count(), 3);
        QVERIFY(!listing.Selected(3));
        QCOMPARE(listing.FocusIndex(), 3);
        QCOMPARE(listing.SelectedPath(), std::string());

        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, centre(0));
        QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(2));
        QCOMPARE(listing.SelectedCount(), 3);
        QCOMPARE(listing.FocusIndex(), 2);

        clicks.clear();
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(listing.FocusIndex(), 3);
        QCOMPARE(listing.SelectedCount(), 1);
        QVERIFY(listing.Selected(3));
        QTest::keyClick(&box, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(listing.SelectedCount(), 2);
        QCOMPARE(clicks.count(), 2);
    }

    void refillingFromCodeRaisesNothing()
    {
        QVERIFY(QDir::setCurrent(dir_.path()));
        vellumark::FolderListing listing(host_, "*.jpg");
        listing.Reread();
        FileListBox box;
        box.setListing(&listing);
        listing.SetEntriesChangedCallback([&] { box.reloadFromListing(); });
        QSignalSpy clicks(&box, &FileListBox::userClicked);
        // A change made from code reaches the listing without a click.
        box.setCurrentIndex(box.model()->index(2, 0));
        QCOMPARE(listing.FocusIndex(), 2);
        QVERIFY(listing.Selected(2));
        QCOMPARE(clicks.count(), 0);

        listing.ClearSelection();
        for (int row : {0, 1, 3})
            listing.SetSelected(row, true);
        listing.SetFocusIndex(1);
        box.reloadFromListing();
        QCOMPARE(box.currentIndex().row(), 1);
        QCOMPARE(box.selectionModel()->selectedRows().size(), 3);
        QVERIFY(!box.selectionModel()->isRowSelected(2, {}));
        QVERIFY(box.selectionModel()->isRowSelected(3, {}));
        QCOMPARE(listing.SelectedCount(), 3); // the refill did not write back

        listing.SetMask("*.*");
        QCOMPARE(box.model()->rowCount(), 5);
        QCOMPARE(box.selectionModel()->selectedRows().size(), 0);
        QCOMPARE(box.currentIndex().row(), 0);
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(listing.FocusIndex(), 0);
    }
};

int main(int argc, char** argv) { return RunTestClasses<FileListBoxTest>(argc, argv); }

#include "FileListBox_test.moc"
