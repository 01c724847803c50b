#pragma once
// A GUI test main: QApplication (offscreen in CTest), the imaging engine, and
// QStandardPaths in test mode so that no real user folder is touched.
#include "support/fixtureimages.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QSize>
#include <QStandardPaths>
#include <QWidget>

namespace kelbrin::test {

// Waits until the shown `window` has `size` and its controls are laid out:
// the platform applies a resize as a later event, and a layout is redone on
// a posted request. False when the size never came.
inline bool waitForLayout(QWidget* window, const QSize& size, int timeoutMs = 20000)
{
    if (!QTest::qWaitFor([&] { return window->size() == size; }, timeoutMs))
        return false;
    // Delivers every request posted so far, and those their handling posts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return true;
}

} // namespace kelbrin::test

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
