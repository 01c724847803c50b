// The processing window and the overwrite prompt, driven offscreen with the
// real engine on small photos; questions are answered through the dialog seam.
#include "engine/engine.h"
#include "gui/app/mainwindow.h"
#include "gui/dialogs/dialogs.h"
#include "gui/photos/photolistmodel.h"
#include "gui/process/overwritedialog.h"
#include "gui/process/processwindow.h"
#include "support/guitestsupport.h"
#include "support/scripteddialogs.h"
#include "support/threadprobe.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace kelbrin;
using kelbrin::test::ScriptedDialogs;

class TestProcessWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString photo(const QString& name)
    {
        const QString path = m_dir.filePath(QStringLiteral("src/") + name);
        QDir().mkpath(QFileInfo(path).path());
        test::writeTestImage(path, QSize(120, 80));
        return path;
    }

    Job jobOf(const QStringList& names, const QString& out)
    {
        Job job;
        job.settings = JobSettings::startupDefaults(out);
        job.settings.chkOpenFolder = false; // no file manager in a test
        for (const QString& n : names)
            job.photos << PhotoEntry::fromPath(photo(n));
        QDir().mkpath(out);
        return job;
    }

    static QString text(QWidget& w, const char* name)
    {
        return w.findChild<QLabel*>(QLatin1String(name))->text();
    }

private Q_SLOTS:
    void threePhotosThenDone()
    {
        const QString out = m_dir.filePath(QStringLiteral("three"));
        Job job = jobOf({ "a.png", "b.png", "c.png" }, out);
        job.chain << FilterEntry { "Sepia", "0", true } << FilterEntry { "Blur", "1", false };
        gui::ProcessWindow::Options options;
        options.startDelayMs = 10;
        options.logFolder = m_dir.filePath(QStringLiteral("data"));
        options.workerCount = 1; // photos finish in list order
        gui::ProcessWindow window(job, options);
        QCOMPARE(window.windowTitle(), QStringLiteral("Processing..."));
        QSignalSpy progress(&window, &gui::ProcessWindow::progressShown);
        QCOMPARE(text(window, "lbImage"), QStringLiteral("Processing Image: "));
        QSignalSpy rows(&window, &gui::ProcessWindow::rowStatusChanged);
        QSignalSpy actions(&window, &gui::ProcessWindow::completionAction);
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        QVERIFY(finished.wait(30000));
        QCOMPARE(rows.count(), 3);
        QVERIFY(progress.count() >= 2);
        QCOMPARE(progress.at(1).at(0).toString(), QStringLiteral("67 %"));
        QCOMPARE(progress.at(1).at(1).toString(), QStringLiteral("2 / 3"));
        for (const QList<QVariant>& r : rows)
            QCOMPARE(r.at(1).toString(), QStringLiteral("100 %"));
        QCOMPARE(text(window, "lblStatus"), QStringLiteral("Status: Completed."));
        QCOMPARE(text(window, "lblPercentage"), QStringLiteral("100 %"));
        QCOMPARE(text(window, "lblTotalProcess"), QStringLiteral("3 / 3"));
        QCOMPARE(text(window, "lblTotalFilter"), QStringLiteral("Total Filters: 1"));
        QCOMPARE(text(window, "lblOutputFormat"),
            QStringLiteral("Output Format: JPG - Joint Photographic Expert Group"));
        QVERIFY(text(window, "lbImage").startsWith(QStringLiteral("Processing Image: ")));
        QCOMPARE(actions.count(), 1); // the sound; it is silent when not installed
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
        auto* button = window.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        QCOMPARE(button->text(), QStringLiteral("Done"));
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(!window.isVisible());
    }

    // The window's run has the command line's set-up: one engine thread per
    // photo pipeline while it runs (the cores go to photos, not to tiles),
    // and the previews get every core back afterwards.
    void runUsesTheBatchSetUp()
    {
        const QString out = m_dir.filePath(QStringLiteral("threads"));
        const Job job = jobOf({ "t1.png", "t2.png" }, out);
        // the previews' count, whatever the machine
        const int before = 3;
        engine::setConcurrency(before);
        test::ThreadProbe probe;
        gui::ProcessWindow::Options options;
        options.startDelayMs = 10;
        options.logFolder = m_dir.filePath(QStringLiteral("data"));
        {
            imaging::BatchSetup batch; // the engine's own workers, wrapped
            RunServices services;
            batch.fill(services);
            options.workers = probe.wrap(services.workers);
        }
        QCOMPARE(imaging::threadsPerPipeline(), before);
        {
            gui::ProcessWindow window(job, options);
            QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
            window.show();
            QVERIFY(finished.wait(30000));
            QCOMPARE(window.summary().saved, 2);
        }
        QCOMPARE(probe.threadsSeen, QList<int>({ 1, 1 }));
        QCOMPARE(imaging::threadsPerPipeline(), before);
    }

    void cancelEndsTheRun()
    {
        const QString out = m_dir.filePath(QStringLiteral("cancel"));
        QStringList names;
        for (int i = 0; i < 30; ++i)
            names << QStringLiteral("p%1.png").arg(i);
        Job job = jobOf(names, out);
        job.chain << FilterEntry { "Swirl", "80", true } << FilterEntry { "Blur", "3", true };
        gui::ProcessWindow::Options options;
        options.startDelayMs = 10;
        options.workerCount = 1;
        gui::ProcessWindow window(job, options);
        QSignalSpy rows(&window, &gui::ProcessWindow::rowStatusChanged);
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        QVERIFY(rows.wait(30000));
        auto* button = window.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        button->click();
        QVERIFY(!button->isEnabled());
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(text(window, "lblStatus"), QStringLiteral("Status: Cancelled."));
        QCOMPARE(button->text(), QStringLiteral("Done"));
        QVERIFY(button->isEnabled());
        QVERIFY(rows.count() < 30);
    }

    void overwriteAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("skip all") << int(OverwriteAnswer::SkipAll)
                                  << QStringList { "skip", "skip", "100 %" } << false;
        QTest::newRow("yes to all")
            << int(OverwriteAnswer::YesAll) << QStringList { "100 %", "100 %", "100 %" } << false;
        QTest::newRow("abort") << int(OverwriteAnswer::Abort) << QStringList { "skip" } << true;
    }
    void overwriteAnswers()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, statuses);
        QFETCH(bool, cancelled);
        const QString out = m_dir.filePath(
            QStringLiteral("over-") + QString::fromLatin1(QTest::currentDataTag()));
        Job job = jobOf({ "x.png", "y.png", "z.png" }, out);
        test::writeTestImage(out + QStringLiteral("/x.jpg"), QSize(10, 10));
        test::writeTestImage(out + QStringLiteral("/y.jpg"), QSize(10, 10));
        ScriptedDialogs answers;
        answers.answerOverwrite(OverwriteAnswer(answer));
        gui::ScopedDialogs seam(&answers);
        gui::ProcessWindow::Options options;
        options.startDelayMs = 10;
        gui::ProcessWindow window(job, options);
        QSignalSpy rows(&window, &gui::ProcessWindow::rowStatusChanged);
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        QVERIFY(finished.wait(30000));
        QMap<int, QString> byRow;
        for (const QList<QVariant>& r : rows)
            byRow[r.at(0).toInt()] = r.at(1).toString();
        QCOMPARE(QStringList(byRow.values()), statuses);
        QCOMPARE(answers.questions().size(), 1);
        QCOMPARE(answers.questions().first().text,
            QStringLiteral("Image ") + out
                + QStringLiteral("/x.jpg already exists.\nDo you want to overwrite it?"));
        QVERIFY(answers.failures().isEmpty());
        QCOMPARE(finished.first().at(0).toBool(), cancelled);
    }

    void overwritePromptLooksRight()
    {
        gui::OverwriteDialog dialog(overwriteMessage(QStringLiteral("/o/doc-2.jpg")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Overwrite existing file?"));
        const QStringList names { "cmdYes", "cmdYesAll", "cmdSkip", "cmdSkipAll", "cmdAbort" };
        const QStringList captions { "&Yes", "&Yes to All", "&Skip", "&Skip All", "&Abort" };
        const QStringList tips { "Yes", "Yes to All", "Skip File", "Skip All", "Abort" };
        for (int i = 0; i < names.size(); ++i) {
            auto* b = dialog.findChild<QPushButton*>(names[i]);
            QVERIFY(b);
            QCOMPARE(b->text(), captions[i]);
            QCOMPARE(b->toolTip(), tips[i]);
        }
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        dialog.findChild<QPushButton*>(QStringLiteral("cmdSkipAll"))->click();
        QCOMPARE(dialog.answer(), OverwriteAnswer::SkipAll);
    }

    void emptyListIsRefused()
    {
        ScriptedDialogs answers;
        answers.answerButton(QMessageBox::Ok);
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow window(gui::MainWindow::Options { m_dir.path() });
        window.ShowOutputPage();
        window.ProcessPhotos();
        QCOMPARE(answers.questions().size(), 1);
        QCOMPARE(
            answers.questions().first().text, QStringLiteral("Please add photo for processing!"));
        QCOMPARE(window.currentStep(), 1);
    }

    void processCommandRunsTheJobAndFillsTheGrid()
    {
        gui::MainWindow window(gui::MainWindow::Options { m_dir.path() });
        const QString out = m_dir.filePath(QStringLiteral("fromwindow"));
        window.outputFolderEdit()->setText(out);
        window.jobSettings().chkOpenFolder = false;
        window.jobSettings().chkNotify = false;
        window.AddRecord(QStringLiteral("ok"), QStringLiteral("PNG"), QStringLiteral("0 %"),
            photo(QStringLiteral("ok.png")));
        const QString broken = m_dir.filePath(QStringLiteral("src/broken.png"));
        test::writeFile(broken, "not a png");
        window.AddRecord(
            QStringLiteral("broken"), QStringLiteral("PNG"), QStringLiteral("0 %"), broken);
        connect(&window, &gui::MainWindow::processWindowOpened, this, [](QDialog* dialog) {
            auto* process = static_cast<gui::ProcessWindow*>(dialog);
            connect(
                process, &gui::ProcessWindow::runFinished, process,
                [process] { process->pressCancel(); }, Qt::QueuedConnection);
        });
        window.ProcessPhotos(); // returns when Done closed the window
        QCOMPARE(window.photoModel()->entry(0).status, QStringLiteral("100 %"));
        QCOMPARE(window.photoModel()->entry(1).status, QStringLiteral("fail"));
        QVERIFY(!window.photoModel()->entry(1).statusReason.isEmpty());
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/ok.jpg")));
        QCOMPARE(window.currentStep(), 4);
    }
};

KELBRIN_GUI_TEST_MAIN(TestProcessWindow)
#include "tst_processwindow.moc"
