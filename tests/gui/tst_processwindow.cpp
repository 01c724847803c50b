// The processing window and the overwrite prompt, driven offscreen with the
// real engine on small photos; questions are answered through the dialog seam.
#include "engine/engine.h"
#include "gui/app/mainwindow.h"
#include "gui/dialogs/dialogs.h"
#include "gui/photos/photolistmodel.h"
#include "gui/photos/photopage.h"
#include "gui/process/overwritedialog.h"
#include "gui/process/processwindow.h"
#include "support/guitestsupport.h"
#include "support/scripteddialogs.h"
#include "support/threadprobe.h"

#include "core/process/progress.h"

#include <QDBusConnection>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>

using namespace kelbrin;
using kelbrin::test::ScriptedDialogs;

// The desktop's side of the session bus, in the test: a notification service
// and a listener for the launcher entry's updates.
class FakeDesktop : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One notification as the fake service received it; only the fields the tests compare are
    // kept.
    struct Notification {
        QString app;
        QString title;
        QString text;
    };
    // Every Notify call in the order it arrived; the test polls its size, because calls come over
    // the bus after the run has already finished.
    QList<Notification> notifications;
    // The property maps of every launcher Update signal for this application's entry, in order, so
    // the last one is the entry's final state.
    QList<QVariantMap> launcherUpdates;

public Q_SLOTS:
    // Exported as the Notify method of the freedesktop notification service, whose arguments are
    // application name, replaced id, icon, summary, body, actions, hints and timeout; the unnamed
    // ones are ignored.
    uint Notify(const QString& app, uint, const QString&, const QString& title, const QString& text,
        const QStringList&, const QVariantMap&, int)
    {
        notifications.append({ app, title, text });
        // The id is the list size after the append, so the first notification gets 1 and each
        // later one gets the next number.
        return static_cast<uint>(notifications.size());
    }
    // Connected to the LauncherEntry Update signal from any sender and path, so updates for every
    // application's entry arrive here.
    void launcherUpdate(const QString& uri, const QVariantMap& properties)
    {
        // The test sets the desktop file name to kelbrin, and this URI names that entry; updates
        // for other entries are dropped.
        if (uri == QStringLiteral("application://kelbrin.desktop"))
            launcherUpdates.append(properties);
    }
};

// All tests share one temporary folder, so each test writes into an output folder with its own
// name; source photos go under src/.
class TestProcessWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes a 120 x 80 test image under src/ and returns its path; a name may carry subfolders,
    // as "rerun/a.jpg" does.
    QString photo(const QString& name)
    {
        const QString path = m_dir.filePath(QStringLiteral("src/") + name);
        // The parent folder is made first so that names with subfolders can be written.
        QDir().mkpath(QFileInfo(path).path());
        test::writeTestImage(path, QSize(120, 80));
        return path;
    }

    // Builds a job from the named photos with the startup default settings aimed at out; each
    // photo is written fresh by photo().
    Job jobOf(const QStringList& names, const QString& out)
    {
        Job job;
        job.settings = JobSettings::startupDefaults(out);
        job.settings.openFolderAfterRun = false; // no file manager in a test
        for (const QString& n : names)
            job.photos << PhotoEntry::fromPath(photo(n));
        // The output folder is made before the run, so a test can place existing outputs in it
        // first, as the overwrite tests do.
        QDir().mkpath(out);
        return job;
    }

    // Thirty photos with slow filters: a run long enough to be interrupted.
    Job slowJob(const QString& out)
    {
        QStringList names;
        for (int i = 0; i < 30; ++i)
            names << QStringLiteral("p%1.png").arg(i);
        Job job = jobOf(names, out);
        // Both filters have their third field set, so both count as active; threePhotosThenDone
        // shows that an entry with false is not counted.
        job.chain << FilterEntry { "Swirl", "80", true } << FilterEntry { "Blur", "3", true };
        return job;
    }

    // With one worker the photos are processed one at a time in list order, so a cancel arrives
    // while most of the 30 photos are still pending.
    static gui::ProcessWindow::Options oneWorker()
    {
        gui::ProcessWindow::Options options;
        options.startDelayMs = 10;
        options.workerCount = 1;
        return options;
    }

    // Uses the default worker count and keeps the run's logs in a data folder inside the temporary
    // folder.
    gui::ProcessWindow::Options quickOptions()
    {
        gui::ProcessWindow::Options options;
        options.startDelayMs = 10;
        options.logFolder = m_dir.filePath(QStringLiteral("data"));
        return options;
    }

    // Reads the text of one of the window's labels, found by its object name.
    static QString text(QWidget& w, const char* name)
    {
        return w.findChild<QLabel*>(QLatin1String(name))->text();
    }

private Q_SLOTS:
    // The window words the outcome itself, for its translation; untranslated
    // it is the run's English line, word for word.
    void outcomeCaptionIsTheRunsLine_data()
    {
        // Each row holds the counts and flags of one kind of ending; the test only checks that the
        // two wordings agree, whatever the text is.
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("upToDate");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("aborted");
        QTest::newRow("completed") << 7 << 1 << 0 << 2 << false << false;
        QTest::newRow("up to date") << 3 << 995 << 990 << 0 << false << false;
        QTest::newRow("nothing saved") << 0 << 0 << 0 << 4 << false << false;
        QTest::newRow("cancelled") << 2 << 0 << 0 << 0 << true << false;
        // An aborted run also sets cancelled, as an abort does in overwriteAnswers.
        QTest::newRow("aborted") << 2 << 1 << 0 << 0 << true << true;
    }
    void outcomeCaptionIsTheRunsLine()
    {
        QFETCH(int, saved);
        QFETCH(int, skipped);
        QFETCH(int, upToDate);
        QFETCH(int, failed);
        QFETCH(bool, cancelled);
        QFETCH(bool, aborted);
        kelbrin::RunSummary summary;
        summary.saved = saved;
        summary.skipped = skipped;
        summary.upToDate = upToDate;
        summary.failed = failed;
        summary.cancelled = cancelled;
        summary.aborted = aborted;
        // The GUI's own caption must match the core's English text exactly, and the Finished
        // step's caption is that text with "Status: " in front of it.
        QCOMPARE(gui::runOutcomeCaption(summary), kelbrin::runOutcomeText(summary));
        QCOMPARE(gui::runStepCaption(kelbrin::RunStep::Finished, QString(), &summary),
            QStringLiteral("Status: ") + kelbrin::runOutcomeText(summary));
    }

    // Runs three photos through one active filter and checks every label, signal and output once
    // the run ends.
    void threePhotosThenDone()
    {
        const QString out = m_dir.filePath(QStringLiteral("three"));
        Job job = jobOf({ "a.png", "b.png", "c.png" }, out);
        // The Blur entry is disabled, which is why the filter count reads 1 and not 2.
        job.chain << FilterEntry { "Sepia", "0", true } << FilterEntry { "Blur", "1", false };
        gui::ProcessWindow::Options options;
        options.startDelayMs = 10;
        options.logFolder = m_dir.filePath(QStringLiteral("data"));
        options.workerCount = 1; // photos finish in list order
        // The labels are checked before show(), so the window fills them in when it is built,
        // before its run starts.
        gui::ProcessWindow window(job, options);
        QCOMPARE(window.windowTitle(), QStringLiteral("Processing..."));
        // Each progressShown signal carries the percentage text and the count text of one step.
        QSignalSpy progress(&window, &gui::ProcessWindow::progressShown);
        // what the run will do shows before it starts, never placeholder counts
        QCOMPARE(text(window, "lbImage"), QStringLiteral("Processing Image: a.png"));
        QCOMPARE(text(window, "lblTotalProcess"), QStringLiteral("0 / 3"));
        QCOMPARE(text(window, "lblTotalFilter"), QStringLiteral("Total Filters: 1"));
        QCOMPARE(text(window, "lblOutput"), QStringLiteral("Output Folder: ") + out);
        QSignalSpy rows(&window, &gui::ProcessWindow::rowStatusChanged);
        QSignalSpy actions(&window, &gui::ProcessWindow::completionAction);
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        // Waits up to 30 seconds for the run to end.
        QVERIFY(finished.wait(30000));
        // One status change per photo: three photos give three rows.
        QCOMPARE(rows.count(), 3);
        QVERIFY(progress.count() >= 2);
        // The second progress signal comes after the second photo: 2 of 3 is 66.7 %, shown rounded
        // as "67 %".
        QCOMPARE(progress.at(1).at(0).toString(), QStringLiteral("67 %"));
        QCOMPARE(progress.at(1).at(1).toString(), QStringLiteral("2 / 3"));
        // The status argument of every row is its final status, and with nothing failing that is
        // "100 %".
        for (const QList<QVariant>& r : rows)
            QCOMPARE(r.at(1).toString(), QStringLiteral("100 %"));
        QCOMPARE(text(window, "lblStatus"),
            QStringLiteral("Status: Completed: 3 saved, 0 skipped, 0 failed."));
        QCOMPARE(text(window, "lblPercentage"), QStringLiteral("100 %"));
        QCOMPARE(text(window, "lblTotalProcess"), QStringLiteral("3 / 3"));
        QCOMPARE(text(window, "lblTotalFilter"), QStringLiteral("Total Filters: 1"));
        // The startup defaults save as JPG, which is why the outputs elsewhere in this file are
        // .jpg files.
        QCOMPARE(text(window, "lblOutputFormat"),
            QStringLiteral("Output Format: JPG - Joint Photographic Expert Group"));
        QCOMPARE(text(window, "lbImage"), QStringLiteral("Processing finished."));
        // The failure list stays hidden when no photo failed.
        QVERIFY(!window.findChild<QPlainTextEdit*>(QStringLiteral("txtFailures"))->isVisible());
        QCOMPARE(actions.count(), 1); // the sound; it is silent when not installed
        // Each of the three photos has one output file in the folder.
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
        // Once the run ends the cancel button reads Done, and clicking it closes the window.
        auto* button = window.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        QCOMPARE(button->text(), QStringLiteral("Done"));
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(!window.isVisible());
    }

    // A run tells the desktop its progress (the launcher entry) and its end
    // (a notification), over a session bus of the test's own; without a
    // listener nothing waits or fails.
    void theDesktopHearsOfTheRun()
    {
        // Starts a private session bus; --nofork keeps the daemon as this child process so that
        // terminate() stops it, and --print-address=1 writes the bus address to stdout.
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        // The test is skipped where dbus-daemon cannot start or prints no address within 10
        // seconds.
        if (!daemon.waitForStarted() || !daemon.waitForReadyRead(10000))
            QSKIP("no dbus-daemon here");
        // The first line the daemon prints is the bus address.
        const QByteArray address = daemon.readLine().trimmed();
        const QString name = QStringLiteral("desktop-test-bus");
        // The connection is named so that it can be closed by that name at the end.
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), name);
        QVERIFY(bus.isConnected());
        // Points the session bus address at the private daemon before any window is built in this
        // test.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // Sets the desktop file name so that the launcher updates name the entry FakeDesktop
        // listens for.
        QGuiApplication::setDesktopFileName(QStringLiteral("kelbrin"));
        FakeDesktop desktop;
        // Claims the notification service name on the private bus, so Notify calls sent to it
        // reach desktop.
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &desktop,
            QDBusConnection::ExportAllSlots));
        // An empty service and path match the Update signal from any sender on any object.
        QVERIFY(
            bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                QStringLiteral("Update"), &desktop, SLOT(launcherUpdate(QString, QVariantMap))));

        const QString out = m_dir.filePath(QStringLiteral("desktop"));
        Job job = jobOf({ "a.png", "b.png", "c.png", "d.png" }, out);
        job.settings.askBeforeReplacing = false; // run twice into one folder
        gui::ProcessWindow window(job, quickOptions());
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        QVERIFY(finished.wait(30000));
        // The notification comes over the bus after runFinished, so the check retries for up to 10
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.notifications.size(), 1, 10000);
        QCOMPARE(desktop.notifications.front().title, QStringLiteral("Processing finished"));
        QCOMPARE(desktop.notifications.front().text,
            QStringLiteral("Completed: 4 saved, 0 skipped, 0 failed."));
        // progress shown while it ran, hidden at the end
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.launcherUpdates.isEmpty()
                && !desktop.launcherUpdates.back()
                        .value(QStringLiteral("progress-visible"))
                        .toBool(),
            10000);
        // At least one update during the run showed the progress bar with a value above 0.2, so
        // progress was sent while photos were still being processed, not only at the end.
        QVERIFY(std::any_of(desktop.launcherUpdates.begin(), desktop.launcherUpdates.end(),
            [](const QVariantMap& update) {
                return update.value(QStringLiteral("progress-visible")).toBool()
                    && update.value(QStringLiteral("progress")).toDouble() > 0.2;
            }));

        // nobody listening: the run ends as before
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        // A second run of the same job with no notification service on the bus; it only has to
        // reach runFinished.
        gui::ProcessWindow again(job, quickOptions());
        QSignalSpy finishedAgain(&again, &gui::ProcessWindow::runFinished);
        again.show();
        QVERIFY(finishedAgain.wait(30000));
        // Closes the named connection and stops the daemon so that no bus outlives the test.
        QDBusConnection::disconnectFromBus(name);
        daemon.terminate();
        daemon.waitForFinished();
    }

    // The window's run has the command line's set-up: one engine thread per
    // photo pipeline while it runs (the cores go to photos, not to tiles),
    // and the previews get every core back afterwards.
    void runUsesTheBatchSetUp()
    {
        // Checks that the window runs with one engine thread per photo pipeline and that the
        // previews' count is the same afterwards.
        const QString out = m_dir.filePath(QStringLiteral("threads"));
        const Job job = jobOf({ "t1.png", "t2.png" }, out);
        // the previews' count, whatever the machine
        const int before = 3;
        // A fixed count of 3 that does not depend on the machine's cores, so the checks after the
        // run compare against a known value.
        engine::setConcurrency(before);
        test::ThreadProbe probe;
        gui::ProcessWindow::Options options;
        options.startDelayMs = 10;
        options.logFolder = m_dir.filePath(QStringLiteral("data"));
        {
            // Only the wrapped workers are kept past this block; the check after it shows that the
            // count is still 3 once the block has ended.
            imaging::BatchSetup batch; // the engine's own workers, wrapped
            RunServices services;
            useBatch(services, batch);
            // The probe records the engine thread count that each worker call sees.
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
        // One entry per photo and each is 1: both pipelines ran with a single engine thread.
        QCOMPARE(probe.threadsSeen, QList<int>({ 1, 1 }));
        // After the window is gone the previews' count is back to 3.
        QCOMPARE(imaging::threadsPerPipeline(), before);
    }

    // Escape while the run goes on asks first; No lets it go on, Yes cancels.
    void escapeAsksToCancel()
    {
        // The slow job with one worker leaves time to press Escape twice before the run ends.
        const QString out = m_dir.filePath(QStringLiteral("escape"));
        const Job job = slowJob(out);
        const gui::ProcessWindow::Options options = oneWorker();
        // Scripted answers are used in order: No for the first Escape, Yes for the second.
        ScriptedDialogs answers;
        // While seam exists, the questions the window asks go to the scripted answers.
        gui::ScopedDialogs seam(&answers);
        answers.answerButton(QMessageBox::No);
        answers.answerButton(QMessageBox::Yes);
        gui::ProcessWindow window(job, options);
        QSignalSpy rows(&window, &gui::ProcessWindow::rowStatusChanged);
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        // Waits for the first photo to finish, so the run is underway when Escape is pressed.
        QVERIFY(rows.wait(30000));
        QTest::keyClick(&window, Qt::Key_Escape);
        // After No the window is still open and the run can still be cancelled.
        QVERIFY(window.isVisible());
        QVERIFY(window.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isEnabled());
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(finished.wait(30000));
        // The first argument of runFinished is true for a run that was cancelled.
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(answers.questions().size(), 2);
        // Both scripted answers were used, and there were exactly two questions.
        QVERIFY(answers.scriptUsedUp());
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join('\n')));
    }

    void cancelEndsTheRun()
    {
        // One worker and thirty slow photos, so the click comes while most photos are still
        // pending.
        const QString out = m_dir.filePath(QStringLiteral("cancel"));
        const Job job = slowJob(out);
        const gui::ProcessWindow::Options options = oneWorker();
        gui::ProcessWindow window(job, options);
        QSignalSpy rows(&window, &gui::ProcessWindow::rowStatusChanged);
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        QVERIFY(rows.wait(30000));
        auto* button = window.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        button->click();
        // The button stays disabled from the click until the run has ended.
        QVERIFY(!button->isEnabled());
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QVERIFY(text(window, "lblStatus").startsWith(QStringLiteral("Status: Cancelled: ")));
        QCOMPARE(button->text(), QStringLiteral("Done"));
        QVERIFY(button->isEnabled());
        // the window shows what was finished, not the whole list
        const int done = window.summary().photosFinished;
        QVERIFY(done < 30);
        QCOMPARE(rows.count(), done);
        // For example, with 4 photos finished the label must read progressCountText(4, 30), not a
        // count out of the whole list.
        QCOMPARE(text(window, "lblTotalProcess"), progressCountText(done, 30));
        QCOMPARE(text(window, "lblPercentage"), progressPercentText(done, 30));
        // Hidden files are counted as well, so the folder holds exactly one file per finished
        // photo.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), done);
    }

    // A run whose every save fails says so at the end, with nothing saved.
    void readOnlyFolderFails()
    {
        // The test is skipped where no read-only folder can be made.
        const test::ReadOnlyFolder folder(m_dir.filePath(QStringLiteral("readonly")));
        if (!folder.ok())
            QSKIP("no read-only folder can be made here");
        Job job = jobOf({ "r1.png", "r2.png" }, folder.path());
        gui::ProcessWindow window(job, quickOptions());
        QSignalSpy rows(&window, &gui::ProcessWindow::rowStatusChanged);
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        QVERIFY(finished.wait(30000));
        // Every save fails, so the status says that no photo was saved instead of giving the three
        // counts.
        QCOMPARE(text(window, "lblStatus"), QStringLiteral("Status: Failed: no photo was saved."));
        QCOMPARE(window.summary().saved, 0);
        QCOMPARE(rows.count(), 2);
        // Each row ends as "fail", and its reason starts with "cannot write in".
        for (const QList<QVariant>& r : rows) {
            QCOMPARE(r.at(1).toString(), QStringLiteral("fail"));
            QVERIFY(r.at(2).toString().startsWith(QStringLiteral("cannot write in")));
        }
    }

    // A run with a saved, a skipped and a failed photo counts each.
    void mixedRunCountsEach()
    {
        // m1 is saved, m2 is skipped through the overwrite question, and m3 fails to load.
        const QString out = m_dir.filePath(QStringLiteral("mixed"));
        Job job = jobOf({ "m1.png", "m2.png" }, out);
        const QString broken = m_dir.filePath(QStringLiteral("src/m3.png"));
        // m3 is not an image, so processing it fails.
        test::writeFile(broken, "not a png");
        job.photos << PhotoEntry::fromPath(broken);
        // An existing m2.jpg in the output folder makes the run ask about overwriting it, and the
        // scripted answer is Skip.
        test::writeTestImage(out + QStringLiteral("/m2.jpg"), QSize(10, 10));
        ScriptedDialogs answers;
        answers.answerOverwrite(OverwriteAnswer::Skip);
        gui::ScopedDialogs seam(&answers);
        gui::ProcessWindow window(job, quickOptions());
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        QVERIFY(finished.wait(30000));
        QCOMPARE(text(window, "lblStatus"),
            QStringLiteral("Status: Completed: 1 saved, 1 skipped, 1 failed."));
        QCOMPARE(text(window, "lblTotalProcess"), QStringLiteral("3 / 3"));
        // the failed photo is listed with its reason once the run ends
        auto* failures = window.findChild<QPlainTextEdit*>(QStringLiteral("txtFailures"));
        QVERIFY(failures->isVisible());
        const QStringList lines = failures->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 2);
        // "m3.png: " is 8 characters long, so a line longer than 8 characters carries a reason
        // after the name.
        QVERIFY2(lines[1].startsWith(QStringLiteral("m3.png: ")) && lines[1].size() > 8,
            qPrintable(lines[1]));
    }

    // Outputs that are their own source photos: asked about with their own
    // question while the run prompts, or once before a run that does not.
    void sourcePhotoQuestions_data()
    {
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<int>("answer"); // OverwriteAnswer, or SourceReplacement without the prompt
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("status");
        QTest::newRow("prompt, yes") << true << int(OverwriteAnswer::Yes) << true
                                     << "Status: Completed: 2 saved, 0 skipped, 0 failed.";
        QTest::newRow("prompt, skip all") << true << int(OverwriteAnswer::SkipAll) << false
                                          << "Status: Completed: 0 saved, 2 skipped, 0 failed.";
        QTest::newRow("no prompt, replace") << false << int(SourceReplacement::Replace) << true
                                            << "Status: Completed: 2 saved, 0 skipped, 0 failed.";
        QTest::newRow("no prompt, skip them") << false << int(SourceReplacement::Skip) << false
                                              << "Status: Completed: 0 saved, 2 skipped, 0 failed.";
        QTest::newRow("no prompt, cancel") << false << int(SourceReplacement::Cancel) << false
                                           << "Status: Cancelled: 0 saved, 0 skipped, 0 failed.";
    }
    void sourcePhotoQuestions()
    {
        QFETCH(bool, prompt);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        QFETCH(QString, status);
        // A folder per data row keeps each row's photos apart; the data tags are plain ASCII.
        const QString folder
            = QStringLiteral("own-") + QString::fromLatin1(QTest::currentDataTag());
        // The names carry the subfolder, so the photos are written under src/own-<tag>/.
        Job job = jobOf({ folder + QStringLiteral("/a.jpg"), folder + QStringLiteral("/b.jpg") },
            m_dir.filePath(QStringLiteral("unused")));
        // Outputs go next to their sources, and since the format is JPG, the output of a.jpg is
        // a.jpg itself.
        job.settings.output.folder.besideSource = true;
        job.settings.askBeforeReplacing = prompt;
        // Rotating by 90 degrees turns 120 x 80 into 80 x 120, which shows afterwards whether a
        // was replaced.
        job.chain << FilterEntry { "Rotate", "90", true };
        const QString a
            = m_dir.filePath(QStringLiteral("src/") + folder + QStringLiteral("/a.jpg"));
        ScriptedDialogs answers;
        // With the prompt, Yes answers one photo at a time, so it is scripted twice, while Skip
        // All covers both photos with one answer.
        if (prompt) {
            answers.answerOverwrite(OverwriteAnswer(answer));
            if (answer == int(OverwriteAnswer::Yes))
                answers.answerOverwrite(OverwriteAnswer::Yes);
        } else {
            // Without the prompt, one answer covering all the photos is given before the run.
            answers.answerSources(SourceReplacement(answer));
        }
        gui::ScopedDialogs seam(&answers);
        gui::ProcessWindow window(job, quickOptions());
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        QVERIFY(finished.wait(30000));
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join('\n')));
        QVERIFY(answers.scriptUsedUp());
        // The first question is checked: one per photo while the run prompts, or a single count
        // question when it does not.
        const QString question = answers.questions().first().text;
        if (prompt)
            QCOMPARE(question, sourceOverwriteMessage(a));
        else
            QCOMPARE(question,
                QStringLiteral("2 photos of the list would be replaced by outputs. Replace them?"));
        QCOMPARE(text(window, "lblStatus"), status);
        // the photo was 120 x 80: turned when it was replaced
        QCOMPARE(QImageReader(a).size(), replaced ? QSize(80, 120) : QSize(120, 80));
    }

    void overwriteAnswers_data()
    {
        // Rows give the final status of each photo in list order; x and y already exist as outputs
        // and z does not.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("skip all") << int(OverwriteAnswer::SkipAll)
                                  << QStringList { "skip", "skip", "100 %" } << false;
        QTest::newRow("yes to all")
            << int(OverwriteAnswer::YesAll) << QStringList { "100 %", "100 %", "100 %" } << false;
        // Abort at x ends the run, so only x reports a status and the run counts as cancelled.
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
        // Default worker count: rows can arrive out of order, so they are collected by row index.
        gui::ProcessWindow::Options options;
        options.startDelayMs = 10;
        gui::ProcessWindow window(job, options);
        QSignalSpy rows(&window, &gui::ProcessWindow::rowStatusChanged);
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        QVERIFY(finished.wait(30000));
        QMap<int, QString> byRow;
        // A QMap returns its values in ascending key order, which puts the statuses in list order.
        for (const QList<QVariant>& r : rows)
            byRow[r.at(0).toInt()] = r.at(1).toString();
        QCOMPARE(QStringList(byRow.values()), statuses);
        // One question only: the first answer either covers all later outputs or ends the run.
        QCOMPARE(answers.questions().size(), 1);
        QCOMPARE(answers.questions().first().text,
            QStringLiteral("Image ") + out
                + QStringLiteral("/x.jpg already exists.\nDo you want to overwrite it?"));
        QVERIFY(answers.failures().isEmpty());
        QCOMPARE(finished.first().at(0).toBool(), cancelled);
    }

    void overwritePromptLooksRight()
    {
        // Checks the overwrite dialog's title, buttons, captions, tooltips and keyboard answers,
        // without any run.
        gui::OverwriteDialog dialog(overwriteMessage(QStringLiteral("/o/doc-2.jpg")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Overwrite existing file?"));
        const QStringList names { "cmdYes", "cmdYesAll", "cmdSkip", "cmdSkipAll", "cmdAbort" };
        // one mnemonic each
        const QStringList captions { "&Yes", "Yes to &All", "&Skip", "Skip A&ll", "A&bort" };
        const QStringList tips { "Yes", "Yes to All", "Skip File", "Skip All", "Abort" };
        for (int i = 0; i < names.size(); ++i) {
            auto* b = dialog.findChild<QPushButton*>(names[i]);
            QVERIFY(b);
            QCOMPARE(b->text(), captions[i]);
            QCOMPARE(b->toolTip(), tips[i]);
        }
        // The dialog has no close button, so an answer comes from a button or a key.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        dialog.findChild<QPushButton*>(QStringLiteral("cmdSkipAll"))->click();
        // Clicking a button records its answer.
        QCOMPARE(dialog.answer(), OverwriteAnswer::SkipAll);

        // Return answers Yes, Escape Abort
        gui::OverwriteDialog keys(overwriteMessage(QStringLiteral("/o/doc-3.jpg")));
        keys.show();
        QTest::keyClick(&keys, Qt::Key_Return);
        // Return answers Yes.
        QCOMPARE(keys.answer(), OverwriteAnswer::Yes);
        gui::OverwriteDialog escaped(overwriteMessage(QStringLiteral("/o/doc-4.jpg")));
        escaped.show();
        QTest::keyClick(&escaped, Qt::Key_Escape);
        // Escape answers Abort and rejects the dialog.
        QCOMPARE(escaped.answer(), OverwriteAnswer::Abort);
        QCOMPARE(escaped.result(), int(QDialog::Rejected));
    }

    void emptyListIsRefused()
    {
        // The only question expected is the empty-list message, answered Ok.
        ScriptedDialogs answers;
        answers.answerButton(QMessageBox::Ok);
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow window(gui::MainWindow::Options { m_dir.path() });
        window.showOutputPage();
        // The photo list is empty, so the run is refused with the message.
        window.processPhotos();
        QCOMPARE(answers.questions().size(), 1);
        QCOMPARE(
            answers.questions().first().text, QStringLiteral("Please add photo for processing!"));
        // After the refusal the window is at step 1, even though the output page was shown before.
        QCOMPARE(window.currentStep(), 1);
    }

    void processCommandRunsTheJobAndFillsTheGrid()
    {
        // Runs from the main window with one good photo and one broken one, then checks the grid
        // and the status line.
        gui::MainWindow window(gui::MainWindow::Options { m_dir.path() });
        const QString out = m_dir.filePath(QStringLiteral("fromwindow"));
        window.outputFolderEdit()->setText(out);
        // No file manager and no desktop notification from this run.
        window.jobSettings().openFolderAfterRun = false;
        window.jobSettings().notifyWhenDone = false;
        window.photoPage()->addRecord(QStringLiteral("ok"), QStringLiteral("PNG"),
            QStringLiteral("0 %"), photo(QStringLiteral("ok.png")));
        const QString broken = m_dir.filePath(QStringLiteral("src/broken.png"));
        test::writeFile(broken, "not a png");
        window.photoPage()->addRecord(
            QStringLiteral("broken"), QStringLiteral("PNG"), QStringLiteral("0 %"), broken);
        // processWindowOpened hands over the process window; pressCancel is queued so it runs
        // after runFinished has been delivered, when the button reads Done and closes the window.
        connect(&window, &gui::MainWindow::processWindowOpened, this, [](QDialog* dialog) {
            auto* process = static_cast<gui::ProcessWindow*>(dialog);
            connect(
                process, &gui::ProcessWindow::runFinished, process,
                [process] { process->pressCancel(); }, Qt::QueuedConnection);
        });
        window.processPhotos(); // returns when Done closed the window
        // The grid takes each photo's final status from the run, and the failed one also keeps a
        // reason.
        QCOMPARE(window.photoModel()->entry(0).status, QStringLiteral("100 %"));
        QCOMPARE(window.photoModel()->entry(1).status, QStringLiteral("fail"));
        QVERIFY(!window.photoModel()->entry(1).statusReason.isEmpty());
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/ok.jpg")));
        // After the run the main window is at step 4.
        QCOMPARE(window.currentStep(), 4);
        // The main window's status line has the outcome text without the "Status: " prefix.
        QCOMPARE(window.statusLabel()->text(),
            QStringLiteral("Completed: 1 saved, 0 skipped, 1 failed."));
    }

    // A new run starts with an empty Status column (a row it does not reach
    // keeps nothing of the run before), and the photo shown on the photo
    // page is read again when the run wrote over it.
    void rerunClearsStatusesAndRefreshesTheShownPhoto()
    {
        gui::MainWindow window(gui::MainWindow::Options { m_dir.path() });
        const QString a = photo(QStringLiteral("rerun/a.jpg"));
        const QString b = photo(QStringLiteral("rerun/b.jpg"));
        const QString c = photo(QStringLiteral("rerun/c.jpg"));
        // The rows are added with the fields read from each photo, so a row starts with the status
        // PhotoEntry gives it.
        for (const QString& p : { a, b, c }) {
            const PhotoEntry e = PhotoEntry::fromPath(p);
            window.photoPage()->addRecord(e.name, e.format, e.status, e.path);
        }
        window.outputFolderEdit()->setText(m_dir.filePath(QStringLiteral("unused")));
        // The outputs go next to the sources and replace them, so with askBeforeReplacing on, each
        // photo raises a question.
        window.jobSettings().output.folder.besideSource = true;
        window.jobSettings().askBeforeReplacing = true;
        window.jobSettings().openFolderAfterRun = false;
        window.jobSettings().notifyWhenDone = false;
        window.chain() << FilterEntry { "Rotate", "90", true };
        // statuses of an earlier run
        window.photoModel()->setStatus(1, QStringLiteral("100 %"));
        window.photoModel()->setStatus(2, QStringLiteral("100 %"));
        auto* grid = window.findChild<QTableView*>(QStringLiteral("lvPhoto"));
        // Selects row 0 and shows its details; the preview loads in the background, so the test
        // waits until loading ends.
        grid->selectionModel()->setCurrentIndex(window.photoModel()->index(0, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        window.photoPage()->setSelectedPhotoDetails();
        const auto dimensions
            = [&] { return window.findChild<QLabel*>(QStringLiteral("lblDimension"))->text(); };
        QVERIFY(QTest::qWaitFor([&] { return !window.photoPage()->isPreviewLoading(); }, 20000));
        QCOMPARE(dimensions(), QStringLiteral("Dimensions: 120 x 80"));

        // a is replaced, then Abort at b: c is not reached
        ScriptedDialogs answers;
        // Yes replaces a, and Abort at b ends the run before c.
        answers.answerOverwrite(OverwriteAnswer::Yes);
        answers.answerOverwrite(OverwriteAnswer::Abort);
        gui::ScopedDialogs seam(&answers);
        connect(&window, &gui::MainWindow::processWindowOpened, this, [](QDialog* dialog) {
            auto* process = static_cast<gui::ProcessWindow*>(dialog);
            connect(
                process, &gui::ProcessWindow::runFinished, process,
                [process] { process->pressCancel(); }, Qt::QueuedConnection);
        });
        window.processPhotos();
        QVERIFY(answers.failures().isEmpty());
        QCOMPARE(window.photoModel()->entry(0).status, QStringLiteral("100 %"));
        // b was asked about and not written, so it reads "skip".
        QCOMPARE(window.photoModel()->entry(1).status, QStringLiteral("skip"));
        // c was not reached, and its status from the earlier run is cleared to empty.
        QCOMPARE(window.photoModel()->entry(2).status, QString());
        QVERIFY(QTest::qWaitFor([&] { return !window.photoPage()->isPreviewLoading(); }, 20000));
        // a was rotated in place, and the details show the new dimensions once they have been read
        // again.
        QCOMPARE(dimensions(), QStringLiteral("Dimensions: 80 x 120"));
    }
};

// Runs the test class through the project's GUI test entry macro.
KELBRIN_GUI_TEST_MAIN(TestProcessWindow)
#include "tst_processwindow.moc"
