// The command line's run has the batch set-up: one engine thread per photo
// pipeline inside every worker, and the count it found is given back after.
#include "cli/cli.h"
#include "core/imaging/batch.h"
#include "core/project/projectfile.h"
#include "engine/engine.h"
#include "support/fixtureimages.h"
#include "support/testsupport.h"
#include "support/threadprobe.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kelbrin;

// Only the command line's --process run is exercised here, with the temporary directory holding
// the photos, the project and the output.
class TestBatchSetup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void commandLineRunUsesOneThreadPerWorker()
    {
        Job job;
        job.settings = JobSettings::startupDefaults(m_dir.filePath(QStringLiteral("out")));
        job.settings.openFolderAfterRun = false;
        job.settings.notifyWhenDone = false;
        // Three photos of 90 x 60 and one ticked Sharpen pass are written into a project file that
        // the command line reads back.
        for (const char* name : { "a.png", "b.png", "c.png" }) {
            const QString photo = m_dir.filePath(QLatin1String(name));
            QVERIFY(test::writeTestImage(photo, QSize(90, 60)));
            job.photos << PhotoEntry::fromPath(photo);
        }
        job.chain << FilterEntry { QStringLiteral("Sharpen"), QStringLiteral("1"), true };
        const QString project = m_dir.filePath(QStringLiteral("job.kbpj"));
        QVERIFY(writeProject(project, job));

        engine::setConcurrency(3); // what a window's previews would use
        test::ThreadProbe probe;
        const int status
            = cli::runArguments({ QStringLiteral("kelbrin"), QStringLiteral("--process"), project,
                                    QStringLiteral("--quiet") },
                [&probe](PageWorkerFactory workers) { return probe.wrap(std::move(workers)); });
        QCOMPARE(status, 0);
        // Each of the three workers ran with one thread, yet afterwards threadsPerPipeline()
        // reports the 3 that was set before the run.
        QCOMPARE(probe.threadsSeen, QList<int>({ 1, 1, 1 }));
        QCOMPARE(imaging::threadsPerPipeline(), 3);
    }
};

KELBRIN_TEST_MAIN(TestBatchSetup)
#include "tst_batchsetup.moc"
