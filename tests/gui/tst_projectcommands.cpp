// New, Open, Save and Save As of the main window, with every question
// answered through the dialog seam.
#include "core/project/projectfile.h"
#include "gui/app/lastfolders.h"
#include "gui/app/mainwindow.h"
#include "gui/dialogs/dialogs.h"
#include "gui/photos/photolistmodel.h"
#include "gui/photos/photopage.h"
#include "gui/project/projectcommands.h"
#include "support/guitestsupport.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kelbrin;
using kelbrin::test::ScriptedDialogs;

// Windows built here get options() and so share one temporary directory, m_dir, that holds the
// photos, the project files and the output folder and lasts as long as the test object.
class TestProjectCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Brace-initialises the options with m_dir's path as their first member.
    gui::MainWindow::Options options() const { return { m_dir.path() }; }

    QString photo(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        // A real 40 x 30 image is written on each call, so a project can list the path, and a test
        // can delete the file afterwards to leave a missing photo behind.
        test::writeTestImage(path, QSize(40, 30));
        return path;
    }

    // Puts a value that is not a default into each part of the job: one photo, two filters, PNG
    // output at ARGB32, custom naming and an output folder. Comparing currentJob() before and
    // after a command then shows whether the job was kept, replaced or restored.
    void fill(gui::MainWindow& w)
    {
        w.photoPage()->addRecord(QStringLiteral("one"), QStringLiteral("PNG"),
            QStringLiteral("0 %"), photo(QStringLiteral("one.png")));
        // The second entry is unticked and its value holds semicolons and a backslash, so a round
        // trip has to keep both the flag and the raw text.
        w.chain() << FilterEntry { "Blur", "2", true }
                  << FilterEntry { "Watermark Image", "C:\\logo.png;50;RightBottom", false };
        w.jobSettings().output.format = OutputFormat::Png;
        w.jobSettings().output.options.png.depth = PngDepth::Argb32;
        w.jobSettings().output.naming.customName = QStringLiteral("Trip_[Counter]");
        w.jobSettings().output.naming.mode = RenameMode::CustomName;
        w.outputFolderEdit()->setText(m_dir.filePath(QStringLiteral("out")));
        // Set at the end so that every test starts with unsaved work, whether or not the edits
        // above already set the flag.
        w.setModified(true);
    }

    // A project file of the job fill() makes, written by the project writer.
    bool writeFilledProject(const QString& path)
    {
        // A separate window builds the job, so the caller's window is left as it was and no save
        // dialog is asked; the file is written by the project writer directly, not through the
        // Save command.
        gui::MainWindow source(options());
        fill(source);
        return kelbrin::writeProject(path, source.currentJob()).ok();
    }

private Q_SLOTS:
    // New offers to save a modified project: Cancel changes nothing, No
    // drops the changes; an unmodified project is replaced without a question.
    void newOffersToSaveChanges()
    {
        ScriptedDialogs answers;
        // Answers are queued before the commands run; the first newProject() takes this Cancel.
        answers.answerButton(QMessageBox::Cancel);
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        fill(w);
        w.projectCommands()->newProject();
        // An unsaved project is called Untitled.kbpj, and the question names it.
        QCOMPARE(
            answers.questions().first().text, QStringLiteral("Save changes to Untitled.kbpj?"));
        QCOMPARE(answers.questions().first().buttons,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel keeps the photo, both filters and the modified flag.
        QCOMPARE(w.photoModel()->rowCount(), 1);
        QCOMPARE(w.chain().size(), 2);
        QVERIFY(w.isModified());

        answers.answerButton(QMessageBox::No);
        w.projectCommands()->newProject();
        QCOMPARE(w.photoModel()->rowCount(), 0);
        QVERIFY(w.chain().isEmpty());
        // The settings go back to the new-project defaults built from the default output folder,
        // not from m_dir.
        QCOMPARE(w.jobSettings(),
            JobSettings::newProjectDefaults(gui::MainWindow::defaultOutputFolder()));
        QVERIFY(!w.isModified());
        // Without a project name the title is just the application name behind Qt's [*]
        // placeholder for the modified mark.
        QCOMPARE(w.windowTitle(), QStringLiteral("[*]Kelbrin Pro"));

        fill(w);
        w.setModified(false);
        w.projectCommands()->newProject(); // nothing to lose: no question
        // Still the two earlier questions: an unmodified project adds none.
        QCOMPARE(answers.questions().size(), 2);
        QCOMPARE(w.photoModel()->rowCount(), 0);
        QVERIFY(answers.failures().isEmpty());
    }

    // Saves fill()'s job, changes it and saves again, then starts a new project and opens the
    // file; the opened job must equal the second save, not the first.
    void saveNewOpenRoundTrip()
    {
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        fill(w);
        const Job before = w.currentJob();

        // an unnamed project goes to Save As; a name typed without the
        // extension gets it
        answers.answerSaveFile(m_dir.filePath(QStringLiteral("trip")));
        QVERIFY(w.projectCommands()->saveProject());
        // The typed name "trip" was saved as trip.kbpj.
        const QString path = m_dir.filePath(QStringLiteral("trip.kbpj"));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(w.projectPath(), path);
        // With a project name the title has the form "name[*] — Kelbrin Pro".
        QCOMPARE(w.windowTitle(), QString::fromUtf8("trip.kbpj[*] — Kelbrin Pro"));
        QVERIFY(!w.isModified());

        // Save on a named project: no dialog, same caption
        w.chain() << FilterEntry { QStringLiteral("Negative"), QStringLiteral("0"), true };
        w.setModified(true);
        // Captured after the Negative filter was added, which makes it the job the second save
        // writes.
        const Job saved = w.currentJob();
        QVERIFY(w.isWindowModified()); // the title's mark
        // No answer is scripted for this save; scriptUsedUp() at 131 and an empty failures()
        // together show that no dialog was asked.
        QVERIFY(w.projectCommands()->saveProject());
        QCOMPARE(w.windowTitle(), QString::fromUtf8("trip.kbpj[*] — Kelbrin Pro"));

        w.projectCommands()->newProject(); // saved: nothing to ask
        answers.answerFile(path);
        w.projectCommands()->openProject();
        QCOMPARE(w.currentJob(), saved);
        QVERIFY(saved != before);
        QCOMPARE(w.projectPath(), path);
        QVERIFY(!w.isModified());
        QVERIFY(answers.failures().isEmpty());
        // Both queued answers, the save name and the open path, were used.
        QVERIFY(answers.scriptUsedUp());
    }

    // Projects saved or opened come back under File > Open Recent, the
    // latest first; one that is gone is left out of the list.
    void recentProjects()
    {
        // The recent list is stored outside the window, so it is cleared at the start and again at
        // the end to keep runs of this test from seeing each other's entries.
        gui::forgetRecentProjects();
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        fill(w);
        const QString first = m_dir.filePath(QStringLiteral("first.kbpj"));
        const QString second = m_dir.filePath(QStringLiteral("second.kbpj"));
        const QString gone = m_dir.filePath(QStringLiteral("gone.kbpj"));
        // Written directly so that both files exist when they are opened below.
        QVERIFY(writeFilledProject(second));
        QVERIFY(writeFilledProject(gone));
        answers.answerSaveFile(first);
        // The order of use is first, gone, then second, so the latest-first list is second, gone,
        // first before gone is deleted.
        QVERIFY(w.projectCommands()->saveProjectAs());
        answers.answerFile(gone);
        w.projectCommands()->openProject();
        answers.answerFile(second);
        w.projectCommands()->openProject();
        // Deleted only after it was opened, so it must be dropped when the list is read, not when
        // it is recorded.
        QVERIFY(QFile::remove(gone));
        QCOMPARE(gui::recentProjects(), (QStringList { second, first }));

        auto* recent = w.findChild<QMenu*>(QStringLiteral("mnuRecent"));
        QVERIFY(recent);
        // Emitting aboutToShow by hand makes the menu build its entries as it would on opening,
        // without showing it.
        QMetaObject::invokeMethod(recent, "aboutToShow");
        // An entry shows an &-mnemonic number and only the file name.
        QCOMPARE(recent->actions().at(0)->text(), QStringLiteral("&1 second.kbpj"));
        // Index 1 is first.kbpj because the deleted project has no entry; the window is unmodified
        // after the last open, so no question is asked.
        recent->actions().at(1)->trigger(); // first.kbpj
        QCOMPARE(w.projectPath(), first);
        // Opening from the menu moves the project back to the top of the list.
        QCOMPARE(gui::recentProjects().first(), first);
        QVERIFY(answers.failures().isEmpty());
        gui::forgetRecentProjects();
    }

    void openAsksAboutUnsavedWork()
    {
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        fill(w);
        // Yes, then the save dialog is cancelled: nothing is opened
        answers.answerButton(QMessageBox::Yes);
        answers.answerSaveFile(QString());
        w.projectCommands()->openProject();
        QCOMPARE(
            answers.questions().first().text, QStringLiteral("Save changes to Untitled.kbpj?"));
        // questions() records file dialogs as well: the save-changes question and the save dialog
        // make two.
        QCOMPARE(answers.questions().size(), 2);
        // The photo is still listed, which shows that no project was opened.
        QCOMPARE(w.photoModel()->rowCount(), 1);
        // Cancel ends the command at once
        answers.answerButton(QMessageBox::Cancel);
        w.projectCommands()->openProject();
        // Only one more question: after Cancel no file dialog follows.
        QCOMPARE(answers.questions().size(), 3);
        QVERIFY(answers.failures().isEmpty());
    }

    void failedSaveIsReported()
    {
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        fill(w);
        // The folder does not exist, so writing fails; the Ok answers the error message.
        answers.answerSaveFile(m_dir.filePath(QStringLiteral("no/such/folder/x.kbpj")));
        answers.answerButton(QMessageBox::Ok);
        QVERIFY(!w.projectCommands()->saveProjectAs());
        QVERIFY(w.isModified());
        // A failed Save As keeps the old name and the modified flag.
        QCOMPARE(w.projectPath(), QStringLiteral("Untitled.kbpj"));
        QCOMPARE(answers.questions().size(), 2);
        QVERIFY(answers.questions().last().text.contains(QStringLiteral("could not be written")));
    }

    // From an empty job, Ctrl+O opens a project through the loading window;
    // the keyboard must work at once, without a click into the window.
    void keyboardWorksRightAfterOpen()
    {
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        const QString path = m_dir.filePath(QStringLiteral("keys.kbpj"));
        QVERIFY(writeFilledProject(path));

        // Counts runs instead of processing photos, so pressing F5 can be checked without doing
        // any work.
        struct Window : gui::MainWindow {
            using MainWindow::MainWindow;
            int runs = 0;
            void processPhotos() override { ++runs; }
        } w(options());
        w.show();
        // Key clicks go to the focus widget, so the window has to be active first.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const auto press = [](int key, Qt::KeyboardModifiers modifiers) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus, "no widget has the keyboard");
            QTest::keyClick(focus, Qt::Key(key), modifiers);
        };
        answers.answerFile(path);
        // The window holds an empty, unmodified job, so Ctrl+O goes straight to the file dialog
        // without asking about unsaved work.
        press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w.photoModel()->rowCount(), 1);
        // (activation comes through the event loop, before any next key)
        QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, 2000));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lvPhoto"));
        // Ctrl+2 switches to step 2 and moves the focus to the filter list.
        press(Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(w.currentStep(), 2);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lstFilter"));
        press(Qt::Key_F5, Qt::NoModifier);
        QCOMPARE(w.runs, 1);
        QVERIFY(answers.failures().isEmpty());
    }

    // Each kind of dialog starts where that kind was last chosen, also in
    // the next run of the application (a new window reads what the last
    // one remembered).
    void dialogsStartInTheFolderLastUsed()
    {
        // Removing the stored configuration file means that no folder remembered by an earlier run
        // affects this one.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
            + QStringLiteral("/kelbrin.conf"));
        // Creates the folder, with any missing parents, and returns its path.
        const auto folder = [this](const char* name) {
            const QString path = m_dir.filePath(QLatin1String(name));
            QDir().mkpath(path);
            return path;
        };
        const QString photos = folder("remembered/photos");
        const QString more = folder("remembered/more photos");
        const QString output = folder("remembered/output");
        const QString projects = folder("remembered/projects");
        const QString project = projects + QStringLiteral("/kept.kbpj");
        QVERIFY(writeFilledProject(project));
        test::writeTestImage(photos + QStringLiteral("/a.png"), QSize(20, 20));

        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        {
            gui::MainWindow first(options());
            answers.answerFiles({ photos + QStringLiteral("/a.png") });
            first.photoPage()->addPhotosByDialog();
            answers.answerFolder(more); // Add Folder: a photo folder too
            first.photoPage()->addFolder();
            answers.answerFolder(output);
            first.findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->click();
            // Clears the flag that adding photos may have set, so that Open asks nothing before
            // its file dialog.
            first.setModified(false); // no question about unsaved work
            answers.answerFile(project);
            first.projectCommands()->openProject();
        }
        gui::MainWindow next(options());
        // Empty answers cancel each dialog, but each still records the folder it started in as the
        // question's text.
        answers.answerFiles({});
        next.photoPage()->addPhotosByDialog();
        answers.answerFolder(QString());
        next.findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->click();
        next.setModified(false);
        answers.answerFile(QString());
        next.projectCommands()->openProject();
        answers.answerSaveFile(QString());
        next.projectCommands()->saveProjectAs();
        const QList<ScriptedDialogs::Question>& asked = answers.questions();
        // The first window asked four times (Add Photos, Add Folder, Browse, Open) and the next
        // window four more, which gives indices 4 to 7 for the next run.
        QCOMPARE(asked.size(), 8);
        QCOMPARE(asked[1].text, photos); // Add Folder after Add Photos
        QCOMPARE(asked[4].text, more); // Add Photos, next run
        QCOMPARE(asked[5].text, output); // the output folder's Browse
        QCOMPARE(asked[6].text, projects); // Open Project
        QCOMPARE(asked[7].text, projects); // Save As of an untitled project
        QVERIFY(answers.failures().isEmpty());
    }

    void commandLine()
    {
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        // A blank in the name and an upper-case extension must both be accepted.
        const QString path = m_dir.filePath(QStringLiteral("with blank.KBPJ"));
        QVERIFY(writeFilledProject(path));

        gui::MainWindow w(options());
        // The quotes around the argument are stripped before the path is used.
        w.projectCommands()->openProjectFromCommandLine(
            QStringLiteral("\"") + path + QStringLiteral("\""));
        QCOMPARE(w.photoModel()->rowCount(), 1);
        QCOMPARE(w.windowTitle(), QString::fromUtf8("with blank.KBPJ[*] — Kelbrin Pro"));
        QVERIFY(!w.isModified());

        gui::MainWindow ignored(options());
        ignored.projectCommands()->openProjectFromCommandLine(
            m_dir.filePath(QStringLiteral("notes.txt")));
        // A .txt argument is not taken for a project: nothing is opened and the title stays
        // unnamed.
        QCOMPARE(ignored.windowTitle(), QStringLiteral("[*]Kelbrin Pro"));

        // a project that is gone: the reader's messages, and the caption names it
        gui::MainWindow missing(options());
        for (int i = 0; i < 3; ++i)
            answers.answerButton(QMessageBox::Ok);
        missing.projectCommands()->openProjectFromCommandLine(
            m_dir.filePath(QStringLiteral("gone.kbpj")));
        QCOMPARE(answers.questions().size(), 3);
        QCOMPARE(answers.questions().first().title, QStringLiteral("INI file not found"));
        // Even though loading failed, the caption names the project that was asked for.
        QCOMPARE(missing.windowTitle(), QString::fromUtf8("gone.kbpj[*] — Kelbrin Pro"));
    }

    // Photos of a project that are not there when it is opened are left out
    // of the list, and the window says which, once.
    void missingPhotosAreNamedOnce()
    {
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        // Built by hand so that the project lists three photos, two of which are deleted after it
        // is written.
        Job job;
        job.settings = JobSettings::newProjectDefaults(m_dir.filePath(QStringLiteral("out")));
        for (const char* name : { "here.png", "gone1.png", "gone2.png" })
            job.photos << PhotoEntry::fromPath(photo(QLatin1String(name)));
        const QString path = m_dir.filePath(QStringLiteral("partly.kbpj"));
        QVERIFY(writeProject(path, job));
        QFile::remove(m_dir.filePath(QStringLiteral("gone1.png")));
        QFile::remove(m_dir.filePath(QStringLiteral("gone2.png")));

        gui::MainWindow w(options());
        // A single Ok, because both missing photos are named in one message.
        answers.answerButton(QMessageBox::Ok);
        w.projectCommands()->openProjectFromCommandLine(path);
        QCOMPARE(w.photoModel()->rowCount(), 1);
        QCOMPARE(answers.questions().size(), 1);
        // The message gives the count and then each missing path on its own line, in the project's
        // order.
        QCOMPARE(answers.questions().first().text,
            QStringLiteral("2 photos of the project were not found:\n%1\n%2")
                .arg(m_dir.filePath(QStringLiteral("gone1.png")),
                    m_dir.filePath(QStringLiteral("gone2.png"))));
        // Dropping the missing photos does not mark the project as modified.
        QVERIFY(!w.isModified());
    }

    // Each row pairs a command-line argument with the project path expected from it; an empty
    // project means the argument is rejected.
    void commandLineRules_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("project");
        QTest::newRow("plain") << "/jobs/a.kbpj"
                               << "/jobs/a.kbpj";
        QTest::newRow("quoted with blanks") << "\"/my jobs/a.kbpj\""
                                            << "/my jobs/a.kbpj";
        QTest::newRow("upper case") << "/jobs/A.KBPJ"
                                    << "/jobs/A.KBPJ";
        QTest::newRow("other extension") << "/jobs/a.txt"
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
        // Once the quotes are stripped nothing is left, so this row is rejected like the empty
        // argument.
        QTest::newRow("only quotes") << "\"\""
                                     << "";
    }
    void commandLineRules()
    {
        QFETCH(QString, argument);
        QFETCH(QString, project);
        // value_or turns a rejected argument into an empty string, which matches the rows that
        // expect no project.
        QCOMPARE(projectFromCommandLine(argument).value_or(QString()), project);
    }
};

KELBRIN_GUI_TEST_MAIN(TestProjectCommands)
#include "tst_projectcommands.moc"
