// Which temporary files the clean-up at the start of a run removes: those of
// owners that are gone (their lock file can be locked), those without a lock
// file once they are a day old, and never one a live owner holds, even from
// another PID namespace.
#include "engine/tempfiles.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <ctime>

using namespace kelbrin;

namespace {

enum class Lock { None, HeldByALiveOwner, LeftUnlocked };

const QString kOwner = QStringLiteral("0123456789abcdef");
const QString kLockFile = QStringLiteral(".kbtmp-0123456789abcdef.lock");

// A file with the given age in seconds; a negative age is "now".
bool makeFile(const QString& path, qint64 ageSeconds)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1 || !file.flush())
        return false;
    return ageSeconds < 0
        || file.setFileTime(
            QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

bool exists(const QString& folder, const QString& name)
{
    return QFileInfo::exists(folder + QLatin1Char('/') + name);
}

constexpr qint64 kHour = 60 * 60;
constexpr qint64 kTwoDays = 2 * 24 * kHour;

} // namespace

Q_DECLARE_METATYPE(Lock)

class TestTempFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanUpKeepsWhatALiveRunMayNeed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Lock>("lock");
        QTest::addColumn<qint64>("age"); // seconds before now; -1: written after the run began
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("lockRemoved");

        const QString temp = QStringLiteral(".kbtmp-0123456789abcdef-fedcba9876543210.jpg");
        QTest::newRow("live owner") << temp << Lock::HeldByALiveOwner << kHour << false << false;
        QTest::newRow("live owner, two days old")
            << temp << Lock::HeldByALiveOwner << kTwoDays << false << false;
        QTest::newRow("owner gone") << temp << Lock::LeftUnlocked << kHour << true << true;
        QTest::newRow("owner gone, no extension")
            << QStringLiteral(".kbtmp-0123456789abcdef-fedcba9876543210") << Lock::LeftUnlocked
            << kHour << true << true;
        QTest::newRow("owner gone, written after the run began")
            << temp << Lock::LeftUnlocked << qint64(-1) << false << false;
        QTest::newRow("owner gone before any temporary file")
            << QString() << Lock::LeftUnlocked << kHour << false << true;
        QTest::newRow("no lock file") << temp << Lock::None << kHour << false << false;
        QTest::newRow("no lock file, two days old")
            << temp << Lock::None << kTwoDays << true << false;
        QTest::newRow("earlier version's name")
            << QStringLiteral(".kbtmp-1a2b3c4d-4194305-0123456789abcdef.jpg") << Lock::None << kHour
            << false << false;
        QTest::newRow("earlier version's name, two days old")
            << QStringLiteral(".kbtmp-1a2b3c4d-4194305-0123456789abcdef.jpg") << Lock::None
            << kTwoDays << true << false;
        // outputs that only look a little like temporary files
        for (const char* output : { ".kbtmp-notours.jpg", ".kbtmp-0123456789abcdef.jpg",
                 ".kbtmp-0123456789abcdef-holiday.jpg", "photo.kbtmp-0123456789abcdef.jpg" })
            QTest::newRow(qPrintable(QStringLiteral("output %1").arg(output)))
                << QString::fromLatin1(output) << Lock::LeftUnlocked << kTwoDays << false << true;
    }
    void cleanUpKeepsWhatALiveRunMayNeed()
    {
        QFETCH(QString, name);
        QFETCH(Lock, lock);
        QFETCH(qint64, age);
        QFETCH(bool, removed);
        QFETCH(bool, lockRemoved);
        QTemporaryDir dir;
        const QString folder = dir.path();
        if (!name.isEmpty())
            QVERIFY(makeFile(folder + QLatin1Char('/') + name, age));
        int held = -1;
        if (lock != Lock::None) {
            const QString lockPath = folder + QLatin1Char('/') + kLockFile;
            QVERIFY(makeFile(lockPath, kHour));
            if (lock == Lock::HeldByALiveOwner) {
                // an open file description of its own: a lock the clean-up
                // cannot take, as if another process held it
                held = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
                QVERIFY(held >= 0);
                QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
            }
        }
        const std::time_t runStart = std::time(nullptr) - 60;
        const int count = engine::removeStaleTemporaries(folder.toStdString(), runStart);
        if (held >= 0)
            ::close(held);
        if (!name.isEmpty()) {
            QCOMPARE(!exists(folder, name), removed);
            QCOMPARE(count, removed ? 1 : 0);
        }
        if (lock != Lock::None)
            QCOMPARE(!exists(folder, kLockFile), lockRemoved);
    }

    // This process's own temporary files are kept while it holds their lock
    // file; the lock file goes when the last user of temporary files ends.
    void ownTemporaryFilesAndLockFile()
    {
        QTemporaryDir dir;
        const QString folder = dir.path();
        const QString lockFile = QStringLiteral(".kbtmp-%1.lock")
                                     .arg(QString::fromStdString(engine::temporaryOwnerTag()));
        QString made;
        {
            const engine::TemporaryFilesInUse run;
            {
                const engine::TemporaryFilesInUse saver; // a saver inside the run
                const auto temp = engine::createTemporaryBeside((folder + "/x.jpg").toStdString());
                QVERIFY(temp.ok());
                made = QString::fromStdString(*temp);
                QVERIFY(engine::isTemporaryName(QFileInfo(made).fileName().toStdString()));
                QVERIFY(exists(folder, lockFile));
            }
            QVERIFY2(exists(folder, lockFile), "the run still needs its lock file");
            QVERIFY(makeFile(made, kTwoDays));
            QCOMPARE(engine::removeStaleTemporaries(folder.toStdString(), std::time(nullptr)), 0);
            QVERIFY(QFileInfo::exists(made));
            QVERIFY(QFile::remove(made));
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());

        // a name at the file system's limit still has a temporary one
        const engine::TemporaryFilesInUse again;
        const auto longName = engine::createTemporaryBeside(
            (folder + QLatin1Char('/') + QString(251, QLatin1Char('n')) + ".jpg").toStdString());
        QVERIFY(longName.ok());
        QVERIFY(QFile::remove(QString::fromStdString(*longName)));
    }

    // A writer in another PID namespace (a container) has a process number
    // that means nothing here; its lock is what tells that it is alive.
    void ownerInAnotherPidNamespaceIsKept()
    {
        if (QProcess::execute(QStringLiteral("unshare"), { "--pid", "--fork", "true" }) != 0)
            QSKIP("unshare --pid needs root (or user namespaces) here");
        QTemporaryDir dir;
        const QString folder = dir.path();
        const QString temp = QStringLiteral(".kbtmp-%1-fedcba9876543210.jpg").arg(kOwner);
        QVERIFY(makeFile(folder + QLatin1Char('/') + temp, kHour));
        const QString lockPath = folder + QLatin1Char('/') + kLockFile;
        QVERIFY(makeFile(lockPath, kHour));

        QProcess owner;
        owner.start(QStringLiteral("unshare"),
            { "--pid", "--fork", "flock", lockPath, "sh", "-c", "echo held; exec cat" });
        QVERIFY(owner.waitForReadyRead(30000));
        QCOMPARE(owner.readLine(), QByteArray("held\n"));
        const std::time_t runStart = std::time(nullptr) - 60;
        QCOMPARE(engine::removeStaleTemporaries(folder.toStdString(), runStart), 0);
        QVERIFY(exists(folder, temp));
        QVERIFY(exists(folder, kLockFile));

        // once it is gone, so are its files
        owner.closeWriteChannel();
        QVERIFY(owner.waitForFinished(30000));
        QCOMPARE(engine::removeStaleTemporaries(folder.toStdString(), runStart), 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

KELBRIN_TEST_MAIN(TestTempFiles)
#include "tst_tempfiles.moc"
