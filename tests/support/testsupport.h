#pragma once
// Helpers shared by the tests: engine start-up, fixture files.
#include <QByteArray>
#include <QString>
#include <QTest>

namespace kelbrin::test {

// Starts the imaging engine once; every test main calls it.
void initialiseEngine();

// Writes bytes to a file, creating its folder; fails the test on error.
bool writeFile(const QString& path, const QByteArray& bytes);

QByteArray readFile(const QString& path);

}  // namespace kelbrin::test

// A test main that starts the engine first, without a GUI.
#define KELBRIN_TEST_MAIN(TestObject)                       \
    int main(int argc, char** argv)                         \
    {                                                       \
        QCoreApplication app(argc, argv);                   \
        kelbrin::test::initialiseEngine();                  \
        TestObject tc;                                      \
        QTEST_SET_MAIN_SOURCE_PATH                          \
        return QTest::qExec(&tc, argc, argv);               \
    }
