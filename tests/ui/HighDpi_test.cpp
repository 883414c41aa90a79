// The main window on a 144-dpi desktop of 1280 x 1024 pixels, which Qt shows
// as 853 x 683 device-independent pixels at 96 dpi with a device-pixel ratio
// of 1.5: the stamp text's height, the settings file's screen numbers and
// the edges of the scroll areas' frames.

#include "tests/support/TestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QString IniPath() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini"); }

// The colour of the middle of a frame's left edge, drawn one to one.
QRgb FrameColorAtOneToOne(QWidget* frame)
{
    QImage image(frame->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    frame->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    painter.end();
    return image.pixel(0, image.height() / 2);
}

// Whether a screen pixel wholly within the layout pixel band [from, from + 1)
// across the shot has the colour.
bool BandHolds(const QImage& shot, int from, bool rows, int across, QRgb color)
{
    const qreal ratio = shot.devicePixelRatio();
    const int at = qRound(across * ratio);
    for (int pixel = qCeil(from * ratio - 1e-6); pixel < qFloor((from + 1) * ratio + 1e-6); ++pixel)
        if ((rows ? shot.pixel(at, pixel) : shot.pixel(pixel, at)) == color)
            return true;
    return false;
}

} // namespace

class HighDpiTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theFakeScreenScales();
    void stampTextHasTheScreensHeight();
    void settingsCountScreenPixels();
    void scrollAreaFramesKeepEveryEdge();

private:
    std::unique_ptr<vellumark::test::CurrentDirGuard> dirGuard_;
    std::unique_ptr<QTemporaryDir> config_;
};

void HighDpiTest::init()
{
    dirGuard_ = std::make_unique<vellumark::test::CurrentDirGuard>();
    config_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
    vellumark::errorBoxInterceptor = [](const QString&, const QString& text) { QFAIL(qPrintable(text)); };
}

void HighDpiTest::cleanup()
{
    vellumark::errorBoxInterceptor = nullptr;
    config_.reset();
    dirGuard_.reset();
}

void HighDpiTest::theFakeScreenScales()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), 1.5);
    QCOMPARE(screen->logicalDotsPerInchY(), 96.0);
    QCOMPARE(screen->geometry().size(), QSize(853, 683));
}

void HighDpiTest::stampTextHasTheScreensHeight()
{
    vellumark::test::TempDir dir;
    vellumark::test::WriteJpeg(dir.File("a.jpg"), vellumark::test::JpegFixture {});
    TForm1 form;
    form.show();
    form.DirectoryEdit1->setText(QFile::decodeName(QByteArray::fromStdString(dir.Path().string())));
    QCOMPARE(form.Engine().PixelsPerInch(), 144);
    form.Button5->click();
    QVERIFY(std::filesystem::exists(dir.File("a_New.jpg")));
    // 12 points at 144 pixels per inch.
    QCOMPARE(form.Engine().Attributes().PixelHeight, 24);
}

void HighDpiTest::settingsCountScreenPixels()
{
    {
        TForm1 form;
        form.show();
        form.close();
    }
    QFile ini(IniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(ini.readAll()).split(QStringLiteral("\r\n"));
    QVERIFY(lines.contains(QStringLiteral("PixelsPerInch=144")));
    QCOMPARE(lines.filter(QStringLiteral("MinMaxPos(1280x1024)=")).size(), 1);
    QCOMPARE(lines.filter(QStringLiteral("NormPos(1280x1024)=")).size(), 1);
}

void HighDpiTest::scrollAreaFramesKeepEveryEdge()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage shot = form.grab().toImage();
    QCOMPARE(shot.devicePixelRatio(), 1.5);
    for (QFrame* frame : {static_cast<QFrame*>(form.FileListBox1), static_cast<QFrame*>(form.ScrollBox1)}) {
        const QRgb color = FrameColorAtOneToOne(frame);
        const QRect place(frame->mapTo(&form, QPoint(0, 0)), frame->size());
        const int middleX = place.center().x();
        const int middleY = place.center().y();
        const QString name = frame->objectName();
        QVERIFY2(BandHolds(shot, place.top(), true, middleX, color), qPrintable(name + " top"));
        QVERIFY2(BandHolds(shot, place.bottom(), true, middleX, color), qPrintable(name + " bottom"));
        QVERIFY2(BandHolds(shot, place.left(), false, middleY, color), qPrintable(name + " left"));
        QVERIFY2(BandHolds(shot, place.right(), false, middleY, color), qPrintable(name + " right"));
    }
}

int main(int argc, char** argv)
{
    // The desktop: 1280 x 1024 pixels at 144 dpi over the standard 96.
    QTemporaryDir screenDir;
    const QString screenFile = screenDir.filePath(QStringLiteral("screen.json"));
    QFile screen(screenFile);
    if (!screen.open(QIODevice::WriteOnly))
        return 1;
    screen.write(R"({"screens":[{"name":"hidpi","x":0,"y":0,"width":1280,"height":1024,)"
                 R"("logicalDpi":144,"logicalBaseDpi":96,"dpr":1}]})");
    screen.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screenFile));
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication application(argc, argv);
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HighDpi_test.moc"
