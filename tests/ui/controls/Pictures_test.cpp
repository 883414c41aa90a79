// The program's pictures: their sizes and transparency.

#include "tests/ui/RunTestClasses.h"
#include "ui/controls/Pictures.h"

#include <QImage>
#include <QTest>

using namespace vellumark;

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

int main(int argc, char** argv) { return RunTestClasses<PicturesTest>(argc, argv); }

#include "Pictures_test.moc"
