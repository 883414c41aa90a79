// The showing controls: preview, file list, splitter, globe button, pictures.

#include "engine/Bitmap.h"
#include "engine/FolderListing.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/RunTestClasses.h"
#include "ui/controls/FileListBox.h"
#include "ui/controls/GlobeButton.h"
#include "ui/controls/PanelSplitter.h"
#include "ui/controls/Pictures.h"
#include "ui/controls/PreviewImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QLineEdit>

#include <cstring>

class PreviewImageTest : public QObject {
    Q_OBJECT
private:
    // A scroll area as the window has it: 475 x 391 with a one-pixel border.
    struct Area {
        QScrollArea scroll;
        PreviewImage* image = new PreviewImage;
        Area()
        {
            scroll.setFrameStyle(QFrame::Panel | QFrame::Sunken);
            scroll.setLineWidth(1);
            scroll.setWidget(image);
            scroll.resize(475, 391);
            scroll.show();
        }
    };

    static vellumark::Bitmap Rgb(int width, int height)
    {
        vellumark::Bitmap bitmap;
        bitmap.Reset(width, height, vellumark::PixelLayout::Rgb24);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = bitmap.Row(y) + 3 * x;
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 200;
            }
        return bitmap;
    }

    // A stamp layer of opaque red in the rectangle, every other column
    // clear when `striped`.
    static vellumark::StampOverlay RedLayer(const QRect& rect, bool striped)
    {
        vellumark::StampOverlay layer;
        layer.left = rect.x();
        layer.top = rect.y();
        layer.width = rect.width();
        layer.height = rect.height();
        layer.pixels.assign(static_cast<size_t>(rect.width()) * rect.height(), 0xFFFF0000u);
        if (striped)
            for (size_t i = 0; i < layer.pixels.size(); i += 2)
                layer.pixels[i] = 0; // even columns, as the width is even
        return layer;
    }

    struct MenuChoice {
        QStringList offered;
        bool checkable = false;
        bool wasChecked = false;
    };
    // Opens the widget's context menu as a right-click does and chooses its first entry.
    static MenuChoice ChooseFirstInContextMenu(QWidget* widget)
    {
        MenuChoice choice;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                choice.offered << action->text();
            if (QAction* action = menu->actions().value(0)) {
                choice.checkable = action->isCheckable();
                choice.wasChecked = action->isChecked();
                action->trigger();
            }
            menu->close();
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(widget, &click);
        return choice;
    }

private slots:
    void designedSizeUntilTheFirstPicture()
    {
        Area area;
        QVERIFY(QTest::qWaitForWindowExposed(&area.scroll));
        QCOMPARE(area.image->size(), QSize(471, 387));
        QVERIFY(area.image->image().isNull());
    }

    void wrapsRgbWithoutCopy()
    {
        Area area;
        vellumark::Bitmap bitmap = Rgb(101, 7); // odd width: rows are padded
        area.image->setBitmap(&bitmap);
        QCOMPARE(area.image->size(), QSize(101, 7));
        const QImage& image = area.image->image();
        QCOMPARE(image.constBits(), bitmap.Bits());
        QCOMPARE(static_cast<size_t>(image.bytesPerLine()), bitmap.Stride());
        QCOMPARE(image.pixel(100, 6), qRgb(100, 6, 200));

        // The engine draws into the same buffer; the picture follows without re-wrap.
        bitmap.Row(3)[3 * 5] = 17;
        QCOMPARE(qRed(area.image->image().pixel(5, 3)), 17);
    }

    void wrapsIndexedWithPalette()
    {
        Area area;
        vellumark::Bitmap bitmap;
        bitmap.Reset(9, 4, vellumark::PixelLayout::Indexed8);
        std::vector<vellumark::PaletteEntry> palette(236);
        for (int i = 0; i < 236; ++i)
            palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
        bitmap.SetPalette(palette);
        bitmap.Row(2)[8] = 200;
        area.image->setBitmap(&bitmap);
        const QImage& image = area.image->image();
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.constBits(), bitmap.Bits());
        QCOMPARE(image.pixel(8, 2), qRgb(200, 200, 200));
        QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
    }

    void pictureChangedRewrapsANewSize()
    {
        Area area;
        vellumark::Bitmap bitmap = Rgb(50, 40);
        area.image->setBitmap(&bitmap);
        bitmap = Rgb(640, 480);
        area.image->pictureChanged();
        QCOMPARE(area.image->size(), QSize(640, 480));
        QCOMPARE(area.image->image().constBits(), bitmap.Bits());
        QTRY_VERIFY(area.scroll.horizontalScrollBar()->isVisible());
        QTRY_VERIFY(area.scroll.verticalScrollBar()->isVisible());
    }

    void stretchFillsTheVisibleAreaAndFollowsIt()
    {
        Area area;
        QVERIFY(QTest::qWaitForWindowExposed(&area.scroll));
        vellumark::Bitmap bitmap = Rgb(1000, 200);
        area.image->setBitmap(&bitmap);
        QTRY_VERIFY(area.scroll.horizontalScrollBar()->isVisible());

        area.image->setStretch(true);
        QVERIFY(area.image->stretch());
        QTRY_COMPARE(area.image->size(), area.scroll.viewport()->size());
        QTRY_VERIFY(!area.scroll.horizontalScrollBar()->isVisible());
        QVERIFY(!area.scroll.verticalScrollBar()->isVisible());
        QCOMPARE(area.scroll.viewport()->size(), QSize(473, 389));

        area.scroll.resize(300, 250);
        QTRY_COMPARE(area.image->size(), area.scroll.viewport()->size());

        // A new picture while stretched is scaled too.
        bitmap = Rgb(20, 20);
        area.image->pictureChanged();
        QCOMPARE(area.image->size(), area.scroll.viewport()->size());

        area.image->setStretch(false);
        QCOMPARE(area.image->size(), QSize(20, 20));
    }

    void paintsTheStampLayerOverThePicture()
    {
        Area area;
        vellumark::Bitmap bitmap = Rgb(200, 100);
        area.image->setBitmap(&bitmap);
        const QRect rect(30, 40, 20, 10);
        area.image->setStampOverlay(RedLayer(rect, true));
        QCOMPARE(area.image->stampRect(), rect);
        const QImage shown = area.image->grab().toImage();
        for (int y = 35; y < 55; ++y)
            for (int x = 25; x < 55; ++x) {
                const bool red = rect.contains(x, y) && (x - rect.x()) % 2 == 1;
                QCOMPARE(shown.pixel(x, y), red ? qRgb(255, 0, 0) : qRgb(x, y, 200));
            }

        // The layer belongs to the picture it was made for.
        area.image->pictureChanged();
        QVERIFY(area.image->stampRect().isEmpty());
        QCOMPARE(area.image->grab().toImage().pixel(31, 40), qRgb(31, 40, 200));
    }

    void stampLayerIsScaledWithTheStretchedPicture()
    {
        Area area;
        QVERIFY(QTest::qWaitForWindowExposed(&area.scroll));
        vellumark::Bitmap bitmap = Rgb(100, 50);
        area.image->setBitmap(&bitmap);
        area.image->setStampOverlay(RedLayer(QRect(20, 10, 30, 20), false));
        area.image->setStretch(true);
        QTRY_COMPARE(area.image->size(), QSize(473, 389));
        const QImage shown = area.image->grab().toImage();
        // Picture pixels 20..50 x 10..30 land on 94.6..236.5 x 77.8..233.4.
        const auto isRed = [&](int x, int y) { return shown.pixel(x, y) == qRgb(255, 0, 0); };
        QVERIFY(isRed(165, 155));
        QVERIFY(isRed(98, 81));
        QVERIFY(isRed(233, 230));
        for (const QPoint outside : {QPoint(90, 155), QPoint(241, 155), QPoint(165, 73), QPoint(165, 238)}) {
            const QString where = QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y());
            QVERIFY2(qRed(shown.pixel(outside)) < 250, qPrintable(where));
        }
    }

    void showStampInTheContextMenuTurnsTheLayerOff()
    {
        Area area;
        QVERIFY(QTest::qWaitForWindowExposed(&area.scroll));
        vellumark::Bitmap bitmap = Rgb(200, 100);
        area.image->setBitmap(&bitmap);
        area.image->setStampOverlay(RedLayer(QRect(30, 40, 20, 10), false));
        QVERIFY(area.image->showsStamp());
        MenuChoice choice = ChooseFirstInContextMenu(area.image);
        QCOMPARE(choice.offered, QStringList{"Show stamp"});
        QVERIFY(choice.checkable && choice.wasChecked);
        QVERIFY(!area.image->showsStamp());
        QCOMPARE(area.image->grab().toImage().pixel(35, 45), qRgb(35, 45, 200));
        choice = ChooseFirstInContextMenu(area.image);
        QVERIFY(!choice.wasChecked);
        QCOMPARE(area.image->grab().toImage().pixel(35, 45), qRgb(255, 0, 0));
    }

    void unstretchWithoutPicture()
    {
        Area area;
        area.image->setStretch(true);
        area.image->setStretch(false);
        QCOMPARE(area.image->size(), QSize(471, 387));
        vellumark::Bitmap bitmap = Rgb(10, 10);
        area.image->setBitmap(&bitmap);
        area.image->setBitmap(nullptr);
        QVERIFY(area.image->image().isNull());
        QCOMPARE(area.image->size(), QSize(0, 0));
    }
};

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
    void cleanupTestCase()
    {
        QDir::setCurrent(savedDir_);
    }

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

class PanelSplitterTest : public QObject {
    Q_OBJECT
private:
    // Both panes hold laid-out contents, as the window's panels do; their
    // layout minimums must not limit the drag.
    struct Panes {
        PanelSplitter splitter;
        QFrame* left = new QFrame;
        QFrame* right = new QFrame;
        Panes()
        {
            (new QVBoxLayout(left))->addWidget(new QScrollArea);
            auto* tabs = new QTabWidget;
            tabs->addTab(new QLineEdit, QStringLiteral("FileList"));
            tabs->addTab(new QLineEdit, QStringLiteral("Text Option"));
            (new QVBoxLayout(right))->addWidget(tabs);
            splitter.addWidget(left);
            splitter.addWidget(right);
            splitter.resize(696, 393);
            splitter.show();
            splitter.dragRightPaneTo(216);
        }
    };

private slots:
    void designedPanes()
    {
        Panes p;
        QVERIFY(QTest::qWaitForWindowExposed(&p.splitter));
        QCOMPARE(p.splitter.orientation(), Qt::Horizontal);
        QCOMPARE(p.splitter.handleWidth(), 3);
        QVERIFY(!p.splitter.opaqueResize());
        QCOMPARE(p.splitter.sizes(), (QList<int>{477, 216}));
        QCOMPARE(p.left->width(), 477);
    }

    void widthRules_data()
    {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("right");
        QTest::newRow("ordinary") << 300 << 300;
        QTest::newRow("31 stays") << 31 << 31;
        QTest::newRow("30 collapses") << 30 << 0;
        QTest::newRow("5 collapses") << 5 << 0;
        QTest::newRow("negative collapses") << -40 << 0;
        QTest::newRow("left keeps 30") << 5000 << 693 - 30;
        QTest::newRow("just fits") << 663 << 663;
    }
    void widthRules()
    {
        QFETCH(int, wanted);
        QFETCH(int, right);
        Panes p;
        p.splitter.dragRightPaneTo(wanted);
        QCOMPARE(p.splitter.rightPaneWidth(), right);
        QCOMPARE(p.splitter.sizes().at(0), 693 - right);
    }

    void collapsedPaneOpensAgain()
    {
        Panes p;
        p.splitter.dragRightPaneTo(20);
        QCOMPARE(p.splitter.rightPaneWidth(), 0);
        p.splitter.dragRightPaneTo(150);
        QCOMPARE(p.splitter.rightPaneWidth(), 150);
    }

    void windowResizeChangesOnlyTheLeftPane()
    {
        Panes p;
        p.splitter.resize(900, 393);
        QTRY_COMPARE(p.splitter.sizes(), (QList<int>{681, 216}));
        p.splitter.resize(500, 393);
        QTRY_COMPARE(p.splitter.sizes(), (QList<int>{281, 216}));
    }

    void mouseDragAppliesOnReleaseAndEscapeCancels()
    {
        Panes p;
        QVERIFY(QTest::qWaitForWindowExposed(&p.splitter));
        QSplitterHandle* handle = p.splitter.handle(1);
        const QPoint grip(1, 100);
        // Forty pixels to the left widens the right column by forty, on release.
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip - QPoint(40, 0));
        QCOMPARE(p.splitter.rightPaneWidth(), 216);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(40, 0));
        QCOMPARE(p.splitter.rightPaneWidth(), 256);

        handle = p.splitter.handle(1);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(100, 0));
        QTest::keyClick(handle, Qt::Key_Escape);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(100, 0));
        QCOMPARE(p.splitter.rightPaneWidth(), 256);

        // Far to the right: the column collapses.
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(240, 0));
        QCOMPARE(p.splitter.rightPaneWidth(), 0);
    }
};

class GlobeButtonTest : public QObject {
    Q_OBJECT
private slots:
    void takesNoFocusAndClicks()
    {
        GlobeButton button;
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
        QCOMPARE(button.hint(), QStringLiteral("www"));
        QCOMPARE(button.iconSize(), QSize(16, 16));
        button.resize(25, 25);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!button.hasFocus());
    }

    void hintShowsAfterHalfASecondForTwoAndAHalf()
    {
        GlobeButton button;
        button.resize(25, 25);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // The toolkit's own tooltip request is swallowed.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
        QVERIFY(QApplication::sendEvent(&button, &help));
        QVERIFY(!button.hintVisible());

        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(&button, &enter);
        QTest::qWait(GlobeButton::kHintDelayMs - 200);
        QVERIFY(!button.hintVisible());
        QTRY_VERIFY_WITH_TIMEOUT(button.hintVisible(), 1000);
        QTest::qWait(GlobeButton::kHintShownMs - 1500);
        QVERIFY(button.hintVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!button.hintVisible(), 2500);

        QApplication::sendEvent(&button, &enter);
        QTRY_VERIFY_WITH_TIMEOUT(button.hintVisible(), 1500);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        QVERIFY(!button.hintVisible());
    }
};

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    void sizesAndTransparency()
    {
        QCOMPARE(GlobePicture().size(), QSize(16, 16));
        QCOMPARE(OpenFolderPicture().size(), QSize(16, 16));
        const QImage quill = QuillIcon().pixmap(32, 32).toImage();
        QCOMPARE(quill.size(), QSize(32, 32));
        QCOMPARE(qAlpha(quill.pixel(31, 31)), 0);
        QCOMPARE(qAlpha(quill.pixel(0, 0)), 0);
        int red = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb c = quill.pixel(x, y);
                red += qAlpha(c) == 255 && qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
            }
        QVERIFY(red > 40);
    }
};

int main(int argc, char** argv)
{
    return RunTestClasses<PreviewImageTest, FileListBoxTest, PanelSplitterTest, GlobeButtonTest, PicturesTest>(argc, argv);
}

#include "controls_test_views.moc"
