// The application title, made from the program's path.

#include "tests/ui/WindowTestMain.h"
#include "ui/ApplicationTitle.h"

#include <QTest>

class ApplicationTitleTest : public QObject {
    Q_OBJECT

private slots:
    void applicationTitle_data();
    void applicationTitle();
};

void ApplicationTitleTest::applicationTitle_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper case") << "PHOTO.EXE"
                                << "Photo";
    QTest::newRow("two dots") << "image.stamp.exe"
                              << "image";
    QTest::newRow("with folder") << "/usr/local/bin/Vellumark"
                                 << "Vellumark";
    QTest::newRow("relative") << "./build/ui/VELLUMARK"
                              << "Vellumark";
    QTest::newRow("first character kept") << "xRAY"
                                          << "xray";
    QTest::newRow("leading dot") << ".hidden"
                                 << "";
}

void ApplicationTitleTest::applicationTitle()
{
    QFETCH(QString, program);
    QFETCH(QString, title);
    QCOMPARE(vellumark::ApplicationTitleFromProgramPath(program), title);
}

int main(int argc, char** argv)
{
    return RunWindowTests<ApplicationTitleTest>(argc, argv, QStringLiteral("ApplicationTitle_test"));
}

#include "ApplicationTitle_test.moc"
