#pragma once
// The main() of a window test: QtTest classes run offscreen with a temporary
// settings folder and a fixed application title, never on the user's
// display or with the user's settings.

#include "tests/ui/RunTestClasses.h"
#include "ui/ApplicationTitle.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

// Points the offscreen platform at a desktop of 1280 x 1024 screen pixels at
// dotsPerInch, described in a file in dir (which must outlive the
// application). False when the file cannot be written.
inline bool UseOffscreenScreenAt(int dotsPerInch, const QTemporaryDir& dir)
{
    const QString screenFile = dir.filePath(QStringLiteral("screen.json"));
    QFile screen(screenFile);
    if (!screen.open(QIODevice::WriteOnly))
        return false;
    screen.write(QStringLiteral(R"({"screens":[{"name":"screen","x":0,"y":0,"width":1280,"height":1024,)"
                                R"("logicalDpi":%1,"logicalBaseDpi":96,"dpr":1}]})")
                     .arg(dotsPerInch)
                     .toUtf8());
    screen.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screenFile));
    return true;
}

template <class... TestClasses> int RunWindowTests(int argc, char** argv, const QString& applicationTitle)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication application(argc, argv);
    vellumark::SetApplicationTitle(applicationTitle);
    return RunEachTestClass<TestClasses...>(argc, argv);
}
