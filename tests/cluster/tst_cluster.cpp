// Shards on real schedulers: a one-node Slurm cluster started here (munged,
// slurmctld and slurmd from Debian's packages, as root) runs a job array of
// three `kelbrin --process --shard env/3` tasks, and GNU parallel runs three
// shards at once; each output folder must equal one run's, byte for byte.
// Without root or the packages the tests skip and say why.
#include "core/project/projectfile.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

using namespace kelbrin;

namespace {

// Sends SIGTERM to the process whose id the file holds. A file whose trimmed text is not a number
// above 1 is skipped, so 0 (the caller's process group) and 1 are never signalled.
void stopByPidFile(const QString& pidFile)
{
    bool ok = false;
    const pid_t pid = test::readFile(pidFile).trimmed().toInt(&ok);
    if (ok && pid > 1)
        ::kill(pid, SIGTERM);
}

} // namespace

// QtTest runs initTestCase first, which makes the project and the unsharded reference. Each test
// then empties the shared output folder, runs the shards into it and compares the result with that
// reference.
class TestCluster : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_project;
    QString m_out;
    // Name to bytes of every file that one unsharded run wrote; each sharded run must equal it.
    QMap<QString, QByteArray> m_single;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Keys are file names, and the names carry the counter, so comparing two maps checks both the
    // numbering and the contents at once; subfolders are not read.
    QMap<QString, QByteArray> outputs() const
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(m_out).entryList(QDir::Files))
            files.insert(name, test::readFile(m_out + QLatin1Char('/') + name));
        return files;
    }

private Q_SLOTS:
    // The project: counter names, photos of several sizes, a damaged one.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir().mkpath(path(QStringLiteral("photos")));
        Job job;
        m_out = path(QStringLiteral("out"));
        job.settings = JobSettings::startupDefaults(m_out);
        job.settings.askBeforeReplacing = false;
        job.settings.output.naming.mode = RenameMode::CustomName;
        job.settings.output.naming.customName = QStringLiteral("[Counter]_[OriginalName]");
        for (int i = 0; i < 9; ++i) {
            const QString photo = path(QStringLiteral("photos/p%1.png").arg(i));
            QVERIFY(test::writeWithVips(test::makePicture(80 + 10 * i, 60), photo));
            job.photos << PhotoEntry::fromPath(photo);
        }
        const QString damaged = path(QStringLiteral("photos/damaged.jpg"));
        QVERIFY(test::writeFile(damaged, QByteArray("\xff\xd8\xff\xe0 cut", 9)));
        // Inserted at index 4, between p3 and p4, so there are ten entries and the damaged one
        // sits among the others rather than last.
        job.photos.insert(4, PhotoEntry::fromPath(damaged));
        m_project = path(QStringLiteral("job.kbpj"));
        QVERIFY(writeProject(m_project, job));

        int code = -1;
        test::run(qEnvironmentVariable("KELBRIN_EXE"), { "--process", m_project, "--quiet" }, &code,
            true);
        QCOMPARE(code, 1); // the damaged photo
        m_single = outputs();
        // Nine outputs for ten photos: the damaged one gives none.
        QCOMPARE(m_single.size(), 9);
    }

    void gnuParallel()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("parallel")).isEmpty())
            QSKIP("GNU parallel is not installed (scripts/install-deps.sh installs it)");
        // Without this, the reference run's files would still be there, and the comparison below
        // could pass with no shard writing anything.
        QDir(m_out).removeRecursively();
        int code = -1;
        // parallel runs the command once for each value after ::: and puts that value in place of
        // {}, so the shards are 0/3, 1/3 and 2/3. Its exit status counts the jobs that failed.
        const QByteArray said = test::run(QStringLiteral("parallel"),
            { "--will-cite", qEnvironmentVariable("KELBRIN_EXE"), "--process", m_project, "--quiet",
                "--shard", "{}/3", ":::", "0", "1", "2" },
            &code);
        QCOMPARE(code, 1); // one shard met the damaged photo
        QVERIFY2(outputs() == m_single, said.constData());
    }

    void slurmJobArray()
    {
        if (::geteuid() != 0)
            QSKIP("a Slurm cluster of one node is started as root only");
        for (const char* tool : { "munged", "slurmctld", "slurmd", "sbatch", "sinfo" })
            if (QStandardPaths::findExecutable(
                    QLatin1String(tool), { "/usr/sbin", "/usr/bin", "/sbin", "/bin" })
                    .isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps.sh "
                                                "installs Slurm and munge)")
                                     .arg(QLatin1String(tool))));
        if (!QFile::exists(QStringLiteral("/etc/munge/munge.key")))
            QSKIP("munge has no key (/etc/munge/munge.key)");

        // a cluster of its own: every file under a temporary folder
        const QString d = path(QStringLiteral("slurm"));
        for (const char* sub : { "state", "spool", "munge" })
            QVERIFY(QDir().mkpath(d + QLatin1Char('/') + QLatin1String(sub)));
        int code = -1;
        // munged runs as the munge user (see runuser below), so its folder is handed to that user.
        // The permissions set next let that user pass through the parent folders.
        test::run(
            QStringLiteral("chown"), { "munge:munge", d + QStringLiteral("/munge") }, &code, true);
        QCOMPARE(code, 0);
        // munged runs as its own user: it must reach its folder
        for (const QString& folder : { m_dir.path(), d })
            QFile::setPermissions(folder,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                    | QFileDevice::ExeOther);
        // Zero-filled and given one byte less than its size, so the name stays terminated even
        // when gethostname cuts it short.
        char name[256] = {};
        ::gethostname(name, sizeof name - 1);
        // Keeps the part before the first dot; that name is used for both the controller and the
        // node in the configuration.
        const QString host = QString::fromLocal8Bit(name).section(QLatin1Char('.'), 0, 0);
        const QString socket = d + QStringLiteral("/munge/munge.socket");
        const QString conf = d + QStringLiteral("/slurm.conf");
        // The three-argument arg fills %1 to %3 with host, socket and folder. The next arg fills
        // the lowest placeholder left, %4, with the CPU count the node declares.
        QVERIFY(test::writeFile(conf,
            QStringLiteral("ClusterName=kelbrin\n"
                           "SlurmctldHost=%1(127.0.0.1)\n"
                           "SlurmUser=root\nSlurmdUser=root\n"
                           "AuthType=auth/munge\nAuthInfo=socket=%2\n"
                           "StateSaveLocation=%3/state\nSlurmdSpoolDir=%3/spool\n"
                           "SlurmctldPidFile=%3/slurmctld.pid\nSlurmdPidFile=%3/slurmd.pid\n"
                           "SlurmctldLogFile=%3/slurmctld.log\nSlurmdLogFile=%3/slurmd.log\n"
                           "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
                           "ReturnToService=2\nSchedulerType=sched/builtin\nMpiDefault=none\n"
                           "SelectType=select/cons_tres\nSelectTypeParameters=CR_Core\n"
                           "NodeName=%1 NodeAddr=127.0.0.1 CPUs=%4 State=UNKNOWN\n"
                           "PartitionName=main Nodes=%1 Default=YES MaxTime=INFINITE State=UP\n")
                .arg(host, socket, d)
                .arg(QThread::idealThreadCount())
                .toUtf8()));
        // every Slurm command of this test, and the tasks, read this cluster's file
        qputenv("SLURM_CONF", conf.toLocal8Bit());

        // Declared before any daemon starts. A failing QVERIFY or QCOMPARE returns from the
        // function, and the destructor then stops, in reverse order of starting, each daemon whose
        // pid file holds a usable id.
        struct Daemons {
            QString d;
            ~Daemons()
            {
                stopByPidFile(d + QStringLiteral("/slurmd.pid"));
                stopByPidFile(d + QStringLiteral("/slurmctld.pid"));
                stopByPidFile(d + QStringLiteral("/munge/munged.pid"));
            }
        } daemons { d };
        const QByteArray munged = test::run(QStringLiteral("runuser"),
            { "-u", "munge", "--", "/usr/sbin/munged", "--socket=" + socket,
                "--pid-file=" + d + "/munge/munged.pid", "--log-file=" + d + "/munge/munged.log",
                "--seed-file=" + d + "/munge/seed" },
            &code, true);
        QVERIFY2(code == 0, munged.constData());
        // An empty QByteArray is expected: the daemon must start without printing anything, and
        // its exit status 0 is checked next.
        QCOMPARE(test::run(QStringLiteral("/usr/sbin/slurmctld"), { "-f", conf }, &code, true),
            QByteArray());
        QCOMPARE(code, 0);
        QCOMPARE(test::run(QStringLiteral("/usr/sbin/slurmd"), { "-f", conf }, &code, true),
            QByteArray());
        QCOMPARE(code, 0);
        QElapsedTimer waited;
        waited.start();
        QByteArray state;
        // Polls the node state every half second for up to 60 s. -h drops the header and %T prints
        // the state alone, so a ready node reads exactly idle.
        while (waited.elapsed() < 60000) {
            state = test::run(QStringLiteral("sinfo"), { "-h", "-o", "%T" }, &code, true).trimmed();
            if (code == 0 && state == "idle")
                break;
            QThread::msleep(500);
        }
        // On timeout the message carries the last state and the final 2000 characters of the
        // controller's log.
        QVERIFY2(state == "idle",
            (state + "\n" + test::readFile(d + "/slurmctld.log").right(2000)).constData());

        // the array: three tasks, each its share, each its report
        const QString script = d + QStringLiteral("/shard.sh");
        // Each task passes env as its shard, giving no index itself. It writes its report to a
        // file named by its array task id, so the three reports do not overwrite one another.
        QVERIFY(test::writeFile(script,
            QStringLiteral("#!/bin/sh\nexec '%1' --process '%2' --quiet --shard env/3 "
                           "--report \"%3/report-$SLURM_ARRAY_TASK_ID.jsonl\"\n")
                .arg(qEnvironmentVariable("KELBRIN_EXE"), m_project, d)
                .toUtf8()));
        QDir(m_out).removeRecursively();
        // --wait keeps sbatch running until every task has ended. --array=0-2 gives task ids 0, 1
        // and 2, which %a puts in each task's log name.
        const QByteArray submitted = test::run(QStringLiteral("sbatch"),
            { "--wait", "--array=0-2", "--output=" + d + "/task-%a.log", script }, &code, true);
        // the task that met the damaged photo ends with 1, so the array does
        QVERIFY2(code == 1, submitted.constData());
        // On a mismatch the message holds sbatch's output and the three task logs.
        QVERIFY2(outputs() == m_single,
            (submitted + test::readFile(d + "/task-0.log") + test::readFile(d + "/task-1.log")
                + test::readFile(d + "/task-2.log"))
                .constData());
        int lines = 0;
        for (int k = 0; k < 3; ++k)
            lines += test::readFile(d + QStringLiteral("/report-%1.jsonl").arg(k)).count('\n');
        // Ten newlines across the three reports, the number of photos in the project with the
        // damaged one counted.
        QCOMPARE(lines, 10);
    }
};

KELBRIN_TEST_MAIN(TestCluster)
#include "tst_cluster.moc"
