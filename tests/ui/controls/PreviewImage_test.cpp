// The preview: the picture wrapped without a copy, stretching, and the
// stamp layer over it.

#include "engine/picture/Bitmap.h"
#include "tests/ui/RunTestClasses.h"
#include "ui/controls/PreviewImage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace vellumark;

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

    // Shown smaller than its own size, the picture asks for a layer of the
    // screen's pixels, and says when that size changes; a layer of cells
    // lies over the picture pixels they stand for.
    void shownSizeFollowsTheScreensPixels()
    {
        Area area;
        QVERIFY(QTest::qWaitForWindowExposed(&area.scroll));
        QVERIFY(area.image->shownSize().isEmpty());
        vellumark::Bitmap bitmap = Rgb(1000, 200);
        area.image->setBitmap(&bitmap);
        QCOMPARE(area.image->shownSize(), QSize(1000, 200));
        int changes = 0;
        connect(area.image, &PreviewImage::shownChanged, this, [&] { ++changes; });
        area.image->setStretch(true);
        // Smaller across, larger down: the larger axis keeps its own size.
        QTRY_COMPARE(area.image->shownSize(), QSize(473, 200));
        QVERIFY(changes >= 1);
        changes = 0;
        area.image->setKeepProportions(true);
        QCOMPARE(area.image->shownSize(), QSize(473, 95));
        QCOMPARE(changes, 1);
        area.scroll.resize(300, 250);
        QTRY_COMPARE(area.image->shownSize(), QSize(298, 60));

        // Cells of a 100 x 20 grid: cell (10, 5) is picture pixels 100..110 x 50..60.
        vellumark::StampOverlay layer = RedLayer(QRect(10, 5, 4, 2), false);
        layer.gridWidth = 100;
        layer.gridHeight = 20;
        layer.pictureWidth = 1000;
        layer.pictureHeight = 200;
        area.image->setStampOverlay(layer);
        QCOMPARE(area.image->stampRect(), QRect(100, 50, 40, 20));
        area.image->setStretch(false);
        QCOMPARE(area.image->shownSize(), QSize(1000, 200));
        const QImage shown = area.image->grab(QRect(90, 40, 60, 40)).toImage();
        QCOMPARE(shown.pixel(120 - 90, 60 - 40), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(95 - 90, 60 - 40), qRgb(95, 60, 200));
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
        QCOMPARE(choice.offered, (QStringList {"Show stamp", "Keep proportions"}));
        QVERIFY(choice.checkable && choice.wasChecked);
        QVERIFY(!area.image->showsStamp());
        QCOMPARE(area.image->grab().toImage().pixel(35, 45), qRgb(35, 45, 200));
        choice = ChooseFirstInContextMenu(area.image);
        QVERIFY(!choice.wasChecked);
        QCOMPARE(area.image->grab().toImage().pixel(35, 45), qRgb(255, 0, 0));
    }

    // Kept in proportion, the whole picture fits the area, centred, with the
    // layer scaled alike; without stretching the choice changes nothing.
    void keepProportionsFitsTheWholePicture()
    {
        Area area;
        QVERIFY(QTest::qWaitForWindowExposed(&area.scroll));
        QVERIFY(!area.image->keepsProportions());
        QVERIFY(area.image->keepProportionsAction()->isCheckable());
        vellumark::Bitmap bitmap = Rgb(100, 200); // a portrait in a landscape area
        area.image->setBitmap(&bitmap);
        area.image->setStampOverlay(RedLayer(QRect(20, 100, 60, 20), false));
        area.image->setKeepProportions(true);
        QCOMPARE(area.image->size(), QSize(100, 200));
        QCOMPARE(area.image->grab().toImage().pixel(50, 110), qRgb(255, 0, 0));

        area.image->setStretch(true);
        QTRY_COMPARE(area.image->size(), QSize(473, 389));
        // 389 high, so 194.5 wide, from 139.25 to 333.75.
        const QRectF picture = area.image->pictureArea();
        QCOMPARE(picture, QRectF(139.25, 0, 194.5, 389));
        const QImage shown = area.image->grab().toImage();
        // The bars beside the picture show the area behind it.
        const QRgb behind = shown.pixel(5, 200);
        QCOMPARE(shown.pixel(468, 200), behind);
        QVERIFY(behind != qRgb(255, 0, 0));
        // Picture pixel (5, 10) at 139.25 + 9.7, 19.45: undistorted.
        const QRgb inside = shown.pixel(150, 20);
        QVERIFY(qAbs(qRed(inside) - 5) <= 2 && qAbs(qGreen(inside) - 10) <= 2);
        // The layer, picture 20..80 x 100..120, lands on 178.15..294.85 x 194.5..233.4.
        QCOMPARE(shown.pixel(236, 214), qRgb(255, 0, 0));
        QVERIFY(qRed(shown.pixel(170, 214)) < 250);
        QVERIFY(qRed(shown.pixel(300, 214)) < 250);

        // Unticked through the menu, the picture fills the area again.
        const MenuChoice choice = [&] {
            MenuChoice made;
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                made.wasChecked = menu->actions().value(1)->isChecked();
                menu->actions().value(1)->trigger();
                menu->close();
            });
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), area.image->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(area.image, &click);
            return made;
        }();
        QVERIFY(choice.wasChecked);
        QVERIFY(!area.image->keepsProportions());
        QCOMPARE(area.image->pictureArea(), QRectF(0, 0, 473, 389));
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

int main(int argc, char** argv) { return RunTestClasses<PreviewImageTest>(argc, argv); }

#include "PreviewImage_test.moc"
