#pragma once
// Runs several QtTest classes in one executable under one QApplication; the
// exit status is non-zero when any of them failed.

#include <QApplication>
#include <QTest>

// Under the QApplication that already exists.
template <class... TestClasses> int RunEachTestClass(int argc, char** argv)
{
    int status = 0;
    // Each test object lives only while its own tests run.
    auto run = [&]<class TestClass>() {
        TestClass test;
        status |= QTest::qExec(&test, argc, argv);
    };
    (run.template operator()<TestClasses>(), ...);
    return status;
}

template <class... TestClasses> int RunTestClasses(int argc, char** argv)
{
    QApplication app(argc, argv);
    return RunEachTestClass<TestClasses...>(argc, argv);
}
