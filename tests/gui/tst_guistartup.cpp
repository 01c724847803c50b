// Starts the executable's window as a user would (offscreen), with and
// without the splash window, with and without a project argument, and checks
// that it comes up and stays up.
#include "support/testsupport.h"

#include <QProcess>
#include <QTemporaryDir>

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
        // Up, the window stays up: it does not end by itself once it is built.
        QVERIFY2(!app.waitForFinished(kStaysUpMs), app.readAll().constData());
        app.terminate();
        if (!app.waitForFinished(5000))
            app.kill();
    }

private:
    // How long the built window must stay up: longer than its start-up
    // steps after the data folder (showing itself, opening the project).
    static constexpr int kStaysUpMs = 1500;
};

QTEST_GUILESS_MAIN(GuiStartupTest)
#include "tst_guistartup.moc"
