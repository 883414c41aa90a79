#pragma once
// The main() of a window test: QtTest classes run offscreen with a temporary
// settings folder and a fixed application title, never on the user's
// display or with the user's settings.

#include "tests/ui/RunTestClasses.h"
#include "ui/ApplicationTitle.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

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
