/*
 * Checks canWriteToFolder and nextWriteTestNumber. A writable temporary folder passes with or
 * without a trailing separator and is left empty afterwards. Missing paths, regular files and the
 * empty string fail. A file already carrying the test number survives untouched, and the number
 * rises by one on each call.
 */
#include "core/output/folderpermission.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kelbrin;

class TestFolderPermission : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writableFolderLeavesNothingBehind()
    {
        QTemporaryDir dir;
        // with and without the closing separator
        QVERIFY(canWriteToFolder(dir.path(), 1));
        QVERIFY(canWriteToFolder(dir.path() + QLatin1Char('/'), 2));
        // Hidden entries are listed too, so a leftover dot-file from either probe would also fail
        // this check.
        QVERIFY(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    }

    void unwritableFolders_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("folder under a regular file") << "plain.txt/sub";
        QTest::newRow("a regular file") << "plain.txt";
    }

    void unwritableFolders()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The regular file is created first so that the "plain.txt" rows test a real file and not
        // a missing path.
        QVERIFY(!canWriteToFolder(dir.filePath(relative), 1));
        QVERIFY(!canWriteToFolder(QString(), 1));
    }

    void anExistingTestFileIsNotTouched()
    {
        QTemporaryDir dir;
        QFile mine(dir.filePath(QStringLiteral("testsnosh7.txt")));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("keep me");
        mine.close();
        // The number 7 matches the file made above, so the probe must leave it alone. Afterwards
        // the folder still holds exactly that one file with its old content.
        QVERIFY(canWriteToFolder(dir.path(), 7));
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("keep me"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void theCounterCountsUp()
    {
        const int first = nextWriteTestNumber();
        QCOMPARE(nextWriteTestNumber(), first + 1);
        QVERIFY(first >= 1);
    }
};

KELBRIN_TEST_MAIN(TestFolderPermission)
#include "tst_folderpermission.moc"
