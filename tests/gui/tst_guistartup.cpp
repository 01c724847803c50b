// Starts the executable's window as a user would (offscreen), with and
// without the splash window, with and without a project argument, and checks
// that it comes up and stays up.
#include "support/testsupport.h"

#include <QProcess>
#include <QTemporaryDir>

class GuiStartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAndStaysUp_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("upForMs");
        QTest::newRow("no splash") << QStringList{ "--no-splash" } << 1500;
        QTest::newRow("splash, then the window") << QStringList{} << 3500;
        QTest::newRow("project argument") << QStringList{ "--no-splash", "missing.kbpj" } << 1500;
    }
    void startsAndStaysUp()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, upForMs);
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
        QVERIFY2(!app.waitForFinished(upForMs), app.readAll().constData());
        // The data folder was made on the way up.
        QVERIFY(QFileInfo(home.filePath("data/Kelbrin")).isDir());
        app.terminate();
        if (!app.waitForFinished(5000))
            app.kill();
    }
};

QTEST_GUILESS_MAIN(GuiStartupTest)
#include "tst_guistartup.moc"
