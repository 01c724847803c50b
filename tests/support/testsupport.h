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

// A folder in which nothing can be written, for runs whose every save must
// fail: made read-only with its permissions, or, for root (whom permissions
// do not stop), a read-only tmpfs mounted on it. ok() is false when neither
// can be had here; the test then skips.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool ok() const { return m_ok; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    bool m_mounted = false;
    bool m_ok = false;
};

// A small file system of its own (a tmpfs of `bytes`) mounted on the folder,
// for runs on a full disk; needs root. ok() is false when it cannot be
// mounted here; the test then skips. fillLeaving() takes all but `bytes` of
// its free space with a filler file.
class SmallDisk {
public:
    SmallDisk(const QString& path, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_mounted; }
    const QString& path() const { return m_path; }
    bool fillLeaving(qint64 bytes);
    qint64 freeBytes() const;

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace kelbrin::test

// A test main that starts the engine first, without a GUI.
#define KELBRIN_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        kelbrin::test::initialiseEngine();                                                         \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
