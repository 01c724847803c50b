// Starts the executable's window as a user would (offscreen), with and
// without the splash window, with and without a project argument, and checks
// that it comes up and stays up, started with large memory pages.
#include "common/largepages.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace kelbrin;

class GuiStartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsAndStaysUp_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no splash") << QStringList { "--no-splash" };
        QTest::newRow("splash, then the window") << QStringList {};
        QTest::newRow("project argument") << QStringList { "--no-splash", "missing.kbpj" };
    }
    void startsAndStaysUp()
    {
        QFETCH(QStringList, arguments);
        const QString exe = qEnvironmentVariable("KELBRIN_EXE");
        if (exe.isEmpty() || !QFileInfo(exe).isExecutable())
            QSKIP("the kelbrin executable is not built");
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("GLIBC_TUNABLES", "glibc.malloc.perturb=0"); // a user's own
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(exe, arguments);
        QVERIFY(app.waitForStarted());
        // The window makes the data folder on its way up (after the splash
        // window, when there is one); a busy machine may take its time.
        const QString dataFolder = home.filePath("data/Kelbrin");
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo(dataFolder).isDir() || app.state() == QProcess::NotRunning, 120000);
        QVERIFY2(app.state() == QProcess::Running, app.readAll().constData());
        QVERIFY(QFileInfo(dataFolder).isDir());
        // the kelbrin command handed its process to the window's program,
        // which asks for large pages for its memory where the kernel gives
        // them only to those who ask
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(app.processId())).symLinkTarget(),
            QFileInfo(exe).dir().filePath(QStringLiteral("kelbrin-window")));
        if (test::readFile(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"))
                .contains("[madvise]")) {
            const QByteArray maps
                = test::readFile(QStringLiteral("/proc/%1/smaps").arg(app.processId()));
            QVERIFY(QRegularExpression(QStringLiteral("VmFlags:.* hg"))
                        .match(QString::fromLatin1(maps))
                        .hasMatch());
        }
        // Up, the window stays up: it does not end by itself once it is built.
        QVERIFY2(!app.waitForFinished(kStaysUpMs), app.readAll().constData());
        app.terminate();
        if (!app.waitForFinished(5000))
            app.kill();
    }

    // The program started puts the environment back as it was, so that what
    // it opens does not inherit the tunable; a user's own choice of it stands.
    void largePagesAskedAndPutBack_data()
    {
        QTest::addColumn<QByteArray>("own"); // GLIBC_TUNABLES before; "-" for none
        QTest::addColumn<QByteArray>("asked");
        QTest::newRow("none") << QByteArray("-") << QByteArray("glibc.malloc.hugetlb=1");
        QTest::newRow("the user's own")
            << QByteArray("glibc.malloc.perturb=0")
            << QByteArray("glibc.malloc.perturb=0:glibc.malloc.hugetlb=1");
        QTest::newRow("the user's choice of it")
            << QByteArray("glibc.malloc.hugetlb=0") << QByteArray("glibc.malloc.hugetlb=0");
    }
    void largePagesAskedAndPutBack()
    {
        QFETCH(QByteArray, own);
        QFETCH(QByteArray, asked);
        const QByteArray saved = qgetenv("GLIBC_TUNABLES");
        const bool had = qEnvironmentVariableIsSet("GLIBC_TUNABLES");
        if (own == "-")
            qunsetenv("GLIBC_TUNABLES");
        else
            qputenv("GLIBC_TUNABLES", own);
        QVERIFY(!largepages::settle()); // not started that way
        largepages::askBeforeExec();
        largepages::askBeforeExec(); // once only
        QCOMPARE(qgetenv("GLIBC_TUNABLES"), asked);
        QVERIFY(largepages::settle());
        QCOMPARE(qEnvironmentVariableIsSet("GLIBC_TUNABLES"), own != "-");
        if (own != "-")
            QCOMPARE(qgetenv("GLIBC_TUNABLES"), own);
        QVERIFY(!qEnvironmentVariableIsSet("KELBRIN_TUNABLES_BEFORE"));
        if (had)
            qputenv("GLIBC_TUNABLES", saved);
        else
            qunsetenv("GLIBC_TUNABLES");
    }

private:
    // How long the built window must stay up: longer than its start-up
    // steps after the data folder (showing itself, opening the project).
    static constexpr int kStaysUpMs = 1500;
};

QTEST_GUILESS_MAIN(GuiStartupTest)
#include "tst_guistartup.moc"
