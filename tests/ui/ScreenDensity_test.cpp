// The window's parts on a screen of the density given on the command line
// (96, 144 or 192 dots per inch over the standard 96, so one layout pixel is
// 1, 1.5 or 2 pixels of the screen): every text of the Options dialog shows
// whole, and the preview at full size puts one photo pixel on each pixel of
// the screen.
//
// usage: ScreenDensity_test <dots per inch> [QtTest options]

#include "engine/picture/Bitmap.h"
#include "tests/ui/WindowTestMain.h"
#include "ui/OptionsDialog.h"
#include "ui/Unit1.h"
#include "ui/controls/PreviewImage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

int gDotsPerInch = 96;

QString Where(const QWidget* widget, const QString& text)
{
    return QStringLiteral("%1 \"%2\" at %3 dpi")
        .arg(QLatin1String(widget->metaObject()->className()), text)
        .arg(gDotsPerInch);
}

// A word-wrapped label needs the height its text takes at its width; any
// other text its whole size hint.
bool ShowsWholeText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->wordWrap())
            return label->heightForWidth(label->width()) <= label->height();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        // The title across the top.
        const int title = group->fontMetrics().horizontalAdvance(group->title());
        return title <= group->width();
    }
    const QSize needed = widget->sizeHint();
    return needed.width() <= widget->width() && needed.height() <= widget->height();
}

QString TextOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return {};
}

} // namespace

class ScreenDensityTest : public QObject {
    Q_OBJECT

private slots:
    void theFakeScreenHasTheDensity();
    void optionsDialogShowsEveryTextWhole();
    void fullSizePreviewIsOnePhotoPixelPerScreenPixel();
};

void ScreenDensityTest::theFakeScreenHasTheDensity()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), gDotsPerInch / 96.0);
    QCOMPARE(screen->logicalDotsPerInchY(), 96.0);
}

void ScreenDensityTest::optionsDialogShowsEveryTextWhole()
{
    // As the window opens it, in the window's font and style.
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.OpenOptions();
    vellumark::OptionsDialog& dialog = *form.OpenedOptionsDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Every page of it, as each is shown.
    auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("pages"));
    QVERIFY(pages);
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        int checked = 0;
        QStringList clipped;
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            const QString text = TextOf(widget);
            if (text.isEmpty() || !widget->isVisible())
                continue;
            ++checked;
            if (!ShowsWholeText(widget))
                clipped << Where(widget, text) +
                        QStringLiteral(": %1 x %2, needs %3 x %4 (%5 high at its width)")
                            .arg(widget->width())
                            .arg(widget->height())
                            .arg(widget->sizeHint().width())
                            .arg(widget->sizeHint().height())
                            .arg(widget->heightForWidth(widget->width()));
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("\n"))));
        QVERIFY(checked > 10);
    }
    // On the screen as a whole.
    QVERIFY(dialog.frameGeometry().height() <= dialog.screen()->availableGeometry().height());
    QVERIFY(dialog.frameGeometry().width() <= dialog.screen()->availableGeometry().width());
}

void ScreenDensityTest::fullSizePreviewIsOnePhotoPixelPerScreenPixel()
{
    QScrollArea scroll;
    auto* preview = new vellumark::PreviewImage;
    scroll.setWidget(preview);
    scroll.resize(475, 391);
    scroll.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scroll));
    // Stripes one pixel wide, which any scaling blurs or doubles.
    vellumark::Bitmap bitmap;
    bitmap.Reset(301, 203, vellumark::PixelLayout::Rgb24);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            uint8_t* p = bitmap.Row(y) + 3 * x;
            p[0] = (x % 2) ? 255 : 0;
            p[1] = (y % 2) ? 255 : 0;
            p[2] = static_cast<uint8_t>(x);
        }
    preview->setBitmap(&bitmap);
    const qreal ratio = gDotsPerInch / 96.0;
    // In layout pixels, rounded up: 301 x 203 screen pixels.
    QCOMPARE(preview->size(), QSize(qCeil(301 / ratio - 1e-9), qCeil(203 / ratio - 1e-9)));
    const QImage shown = preview->grab().toImage();
    QVERIFY(shown.width() >= 301 && shown.height() >= 203);
    int wrong = 0;
    for (int y = 0; y < 203; ++y)
        for (int x = 0; x < 301; ++x)
            if (shown.pixel(x, y) != qRgb((x % 2) ? 255 : 0, (y % 2) ? 255 : 0, x) && ++wrong <= 3)
                qWarning("at %d,%d: %08x", x, y, shown.pixel(x, y));
    QCOMPARE(wrong, 0);

    // Stretched, the whole photo fills the area; kept in proportion it fits
    // and keeps them.
    preview->setStretch(true);
    QTRY_COMPARE(preview->size(), scroll.viewport()->size());
    preview->setKeepProportions(true);
    const QRectF area = preview->pictureArea();
    QCOMPARE(area.width(), qreal(scroll.viewport()->width()));
    QVERIFY(qAbs(area.height() / area.width() - 203.0 / 301.0) < 1e-9);
}

int main(int argc, char** argv)
{
    if (argc < 2 || std::atoi(argv[1]) < 96)
        return 2;
    gDotsPerInch = std::atoi(argv[1]);
    // A desktop of 1280 x 1024 screen pixels, which at 192 dpi is only
    // 640 x 512 layout pixels.
    QTemporaryDir screenDir;
    if (!UseOffscreenScreenAt(gDotsPerInch, screenDir))
        return 1;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // The density is no QtTest option.
    argv[1] = argv[0];
    int qtArgc = argc - 1;
    char** qtArgv = argv + 1;
    QApplication application(qtArgc, qtArgv);
    ScreenDensityTest test;
    return QTest::qExec(&test, qtArgc, qtArgv);
}

#include "ScreenDensity_test.moc"
