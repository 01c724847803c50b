#pragma once
// A GUI test main: QApplication (offscreen in CTest), the imaging engine, and
// QStandardPaths in test mode so that no real user folder is touched.
#include "support/fixtureimages.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QStandardPaths>

#define KELBRIN_GUI_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        QApplication app(argc, argv);                                                              \
        kelbrin::test::initialiseEngine();                                                         \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
