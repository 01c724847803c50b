// The main window: start-up state, the wizard and its commands, the help,
// output folder and About commands, the save prompt on closing, and the
// window in German.
#include "core/filters/catalogue.h"
#include "core/project/projectfile.h"
#include "gui/app/aboutdialog.h"
#include "gui/app/jobhistory.h"
#include "gui/app/mainwindow.h"
#include "gui/app/translations.h"
#include "gui/filters/filterpage.h"
#include "gui/output/namepreview.h"
#include "gui/photos/photolistmodel.h"
#include "gui/photos/photopage.h"
#include "gui/process/overwritedialog.h"
#include "gui/process/processwindow.h"
#include "gui/project/openprogress.h"
#include "support/fixtureimages.h"
#include "support/guitestsupport.h"
#include "support/recordingwindow.h"
#include "support/scripteddialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <memory>

using kelbrin::test::RecordingWindow;
using kelbrin::test::ScriptedDialogs;
namespace gui = kelbrin::gui;

// Catches what the window hands to the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Each URL passed to open, in order; tests clear it between steps.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices::setUrlHandler calls this slot by the name "open", so renaming it breaks
    // the handler.
    void open(const QUrl& url) { urls << url; }
};

// Most tests use RecordingWindow, whose calls list records entry points such as ProcessPhotos
// instead of running them; the undo test uses a real MainWindow.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Serves as the program folder of every window made through options(); it lives as long as the
    // test object, so the undo test's photos written there stay valid for the whole run.
    QTemporaryDir m_program;

    // Only the program folder is set; everything else takes the defaults of MainWindow::Options.
    gui::MainWindow::Options options() const { return { m_program.path() }; }
    // The window's texts in German while the object lives (none when
    // `german` is false).
    static std::unique_ptr<gui::Translations> inGerman(bool german)
    {
        // Tests create this before any window they check, so the window's texts are built in
        // German; false gives a null pointer and the texts stay in English.
        return german ? std::make_unique<gui::Translations>(QLocale(QLocale::German)) : nullptr;
    }
    // Shared data for the tests that run once in English and once in German.
    static void addLanguageRows()
    {
        QTest::addColumn<bool>("german");
        QTest::newRow("English") << false;
        QTest::newRow("German") << true;
    }

    // A missing or renamed child is logged by name before the test uses the null pointer, so the
    // log says which name no longer matches.
    template<class T> static T* child(QObject* window, const char* name)
    {
        T* found = window->findChild<T*>(QLatin1String(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }

    // A command of the menus and the tool bar, by its action's object name.
    static QAction* command(QObject* window, const QString& name)
    {
        // The buffer that qPrintable returns lives until the end of this statement, which covers
        // the whole lookup.
        return child<QAction>(window, qPrintable(name));
    }

    // Every object name of the window and its children, sorted.
    static QStringList objectNames(QObject* window)
    {
        // findChildren searches all descendants; unnamed objects are skipped, and sorting makes
        // the comparison independent of creation order.
        QStringList names;
        for (QObject* object : window->findChildren<QObject*>())
            if (!object->objectName().isEmpty())
                names << object->objectName();
        names.sort();
        return names;
    }

    // The mnemonic letters of the captions ("&&" is an ampersand) are unique.
    static void checkUnique(const QString& where, const QStringList& captions)
    {
        // Maps each lower-cased mnemonic letter to the first caption that claimed it, so a clash
        // message names both captions.
        QMap<QChar, QString> owner;
        for (const QString& caption : captions) {
            // Only the first real mnemonic of a caption counts. For "Fish && &Chips", the '&' at
            // index 5 is followed by another '&', so the search resumes at index 7, finds index 8
            // and claims 'c'. A lone '&' at the end is ignored.
            for (qsizetype i = caption.indexOf(u'&'); i >= 0 && i + 1 < caption.size();
                 i = caption.indexOf(u'&', i + 2)) {
                if (caption[i + 1] == u'&')
                    continue;
                const QChar key = caption[i + 1].toLower();
                // On failure QVERIFY2 returns from this helper only; the calling test goes on to
                // its next check.
                QVERIFY2(!owner.contains(key),
                    qPrintable(QStringLiteral("%1: \"%2\" and \"%3\"")
                                   .arg(where, owner.value(key), caption)));
                owner.insert(key, caption);
                break;
            }
        }
    }

private Q_SLOTS:
    void startUpState()
    {
        RecordingWindow window(options());
        QCOMPARE(window.objectName(), QStringLiteral("frmMain"));
        QCOMPARE(window.windowTitle(), QStringLiteral("[*]Kelbrin Pro"));
        QCOMPARE(window.minimumSize(), QSize(800, 563));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // At start only the photo page is visible; the filter and output pages stay hidden until
        // their step is chosen.
        QVERIFY(child<QGroupBox>(&window, "gbPhoto")->isVisible());
        QVERIFY(!child<QGroupBox>(&window, "gbFilters")->isVisible());
        QVERIFY(!child<QGroupBox>(&window, "gbOutput")->isVisible());
        QCOMPARE(child<QLabel>(&window, "lblStatus")->text(),
            QStringLiteral("Step 1. Add Photo for batch processing"));
        QCOMPARE(child<QLabel>(&window, "lblHelp")->text(), QStringLiteral("F1 Help"));
        QVERIFY(!child<QProgressBar>(&window, "ProgressBar1")->isVisible());
        QCOMPARE(child<QLabel>(&window, "lblTotal")->text(), QStringLiteral("Total: 0"));
        const QList<std::pair<const char*, const char*>> captions = {
            { "lblName", "Name:" },
            { "lblFormat", "Format:" },
            { "lblSize", "Size:" },
            { "lblDimension", "Dimensions:" },
            { "lblLastModified", "Last Modified:" },
        };
        for (const auto& [name, text] : captions)
            QCOMPARE(child<QLabel>(&window, name)->text(), QString::fromLatin1(text));

        QVERIFY(child<QPushButton>(&window, "cmdPhoto")->isChecked());
        QVERIFY(command(&window, "cmdStep1")->isChecked());
        QCOMPARE(command(&window, "cmdAbout")->text(), QStringLiteral("&About Kelbrin Pro..."));
        QCOMPARE(command(&window, "cmdHelp")->shortcut(), QKeySequence(Qt::Key_F1));

        QCOMPARE(window.projectPath(), QStringLiteral("Untitled.kbpj"));
        QVERIFY(!window.isModified());
        // The data folder is created while the window is built, so it exists as soon as the
        // constructor returns.
        QVERIFY(QFileInfo(window.strLogFolder()).isDir());
        QVERIFY(window.strLogFolder().endsWith(QLatin1String("/Kelbrin")));
        // The default output folder is shown with the platform's separators, so on Windows the
        // expected text has backslashes.
        QCOMPARE(child<QLineEdit>(&window, "txtOutputFolder")->text(),
            QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/Kelbrin")));

        // Starting again with the data folder in place is just as quiet.
        RecordingWindow second(options());
        QCOMPARE(second.strLogFolder(), window.strLogFolder());
    }

    void gridTakesTheExtraRoom()
    {
        RecordingWindow window(options());
        window.resize(800, 563);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Sizes are only measured once the layout has settled at 800 x 563, so the first
        // measurement is not taken mid-layout.
        QVERIFY(kelbrin::test::waitForLayout(&window, QSize(800, 563)));
        auto* grid = child<QWidget>(&window, "lvPhoto");
        auto* side = child<QWidget>(&window, "PhotoSide");
        auto* wizard = child<QWidget>(&window, "PicWizard");
        auto* add = child<QWidget>(&window, "cmdAdd");
        auto* page = child<QWidget>(&window, "gbPhoto");
        const QSize gridBefore = grid->size();
        const int sideWidth = side->width();
        const int wizardWidth = wizard->width();
        // Only distances to the page's bottom and right edges are kept, so bottom()'s off-by-one
        // (y + height - 1) cancels in the comparison.
        const int addToBottom = page->height() - add->geometry().bottom();
        const int sideToRight = page->width() - side->geometry().right();

        window.resize(1200, 863);
        // QTRY_COMPARE waits for the resize to lay out; once the grid has grown, the remaining
        // checks compare directly. The grid takes all 400 x 300 of the extra room, and the side
        // column, the wizard and the Add button keep their size and distance to the edges.
        QTRY_COMPARE(grid->width(), gridBefore.width() + 400);
        QCOMPARE(grid->height(), gridBefore.height() + 300);
        QCOMPARE(side->width(), sideWidth);
        QCOMPARE(wizard->width(), wizardWidth);
        QCOMPARE(page->height() - add->geometry().bottom(), addToBottom);
        // The preview column stays at the page's right edge.
        QCOMPARE(page->width() - side->geometry().right(), sideToRight);
        QVERIFY(side->geometry().left() > grid->geometry().right());
    }

    // What the window's contents need fits a 1920 x 1080 screen at scale 2
    // (960 x 540 in the window's own units, less a title bar and a panel) on
    // every page, and so a 1366 x 768 screen at scale 1: what does not fit
    // scrolls or gives way. (The designed least size gives way to a smaller
    // screen when the window opens.)
    void fitsASmallScreenOnEveryPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("german");
        QTest::newRow("photos") << 0 << false;
        QTest::newRow("filters") << 1 << false;
        QTest::newRow("output") << 2 << false;
        // German captions are longer
        QTest::newRow("photos, German") << 0 << true;
        QTest::newRow("filters, German") << 1 << true;
        QTest::newRow("output, German") << 2 << true;
    }
    void fitsASmallScreenOnEveryPage()
    {
        QFETCH(int, page);
        QFETCH(bool, german);
        const std::unique_ptr<gui::Translations> translations = inGerman(german);
        // Without a loaded translation the German rows would quietly measure the English captions
        // and pass.
        if (german)
            QVERIFY(translations->programTranslated());
        RecordingWindow window(options());
        window.show();
        // 540 less 60 for the title bar and panel leaves a room of 960 x 480.
        const QSize room(960, 540 - 60);
        if (page == 0)
            window.showPhotoPage();
        else if (page == 1)
            window.showFilterPage();
        else
            window.showOutputPage();
        // The page switch is laid out in posted events, so they are handled before the hint is
        // read.
        QCoreApplication::processEvents();
        const QSize needed = window.minimumSizeHint();
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
            qPrintable(QStringLiteral("%1 x %2").arg(needed.width()).arg(needed.height())));
    }

    // Every dialog's least size fits the same small screen: the token
    // windows of the output page, the processing window, the overwrite
    // prompt, the project's opening progress, About and the names preview.
    void everyDialogFitsASmallScreen_data() { addLanguageRows(); }
    void everyDialogFitsASmallScreen()
    {
        QFETCH(bool, german);
        const std::unique_ptr<gui::Translations> translations = inGerman(german);
        RecordingWindow window(options());
        // The token dialogs are children of the window and exist before anything is shown.
        QList<QDialog*> dialogs = window.findChildren<QDialog*>();
        QVERIFY(dialogs.size() >= 3); // the counter, date and time windows
        // Declared after window, so these are destroyed first, and the preview dialog, whose
        // parent is the window, is deleted while its parent still exists.
        std::vector<std::unique_ptr<QDialog>> own;
        own.emplace_back(new gui::ProcessWindow(kelbrin::Job {}, gui::ProcessWindow::Options {}));
        // A long message with a long path checks that the prompt wraps instead of widening past
        // the room.
        own.emplace_back(new gui::OverwriteDialog(
            QStringLiteral("The file /home/someone/Pictures/Holiday 2026/IMG_0001.jpg already "
                           "exists. Do you want to replace it?")));
        own.emplace_back(new gui::OpenProgress());
        own.emplace_back(new gui::AboutDialog());
        own.emplace_back(
            new gui::NamePreviewDialog(window.currentJob(), kelbrin::RunServices {}, &window));
        for (const auto& dialog : own)
            dialogs << dialog.get();
        const QSize room(960, 540 - 60);
        for (QDialog* dialog : std::as_const(dialogs)) {
            // Polishing and activating the layout make minimumSizeHint reflect the style and the
            // layout without showing the dialog.
            dialog->ensurePolished();
            if (dialog->layout())
                dialog->layout()->activate();
            // Takes the larger of the fixed minimum and the layout's hint in each dimension; a
            // dialog fails if either exceeds 960 x 480.
            const QSize needed = dialog->minimumSize().expandedTo(dialog->minimumSizeHint());
            QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                qPrintable(QStringLiteral("%1: %2 x %3")
                               .arg(dialog->objectName())
                               .arg(needed.width())
                               .arg(needed.height())));
        }
    }

    // With LANGUAGE=de the window speaks German: its page buttons, menus,
    // pages, the filter menu from the catalogue and Qt's own buttons; the
    // object names tests and project files rely on are the same as in English.
    void germanWindow()
    {
        // The English window is built and destroyed within its own scope, before the German
        // translations are installed.
        QStringList englishNames;
        {
            RecordingWindow english(options());
            englishNames = objectNames(&english);
        }
        gui::Translations translations(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(translations.programTranslated());
        QVERIFY(translations.qtTranslated());
        RecordingWindow window(options());
        // Object names do not change with the language, so tests and project files that find
        // widgets by name work in both.
        QCOMPARE(objectNames(&window), englishNames);

        const struct {
            const char* button;
            const char* caption;
        } buttons[] = {
            { "cmdPhoto", "&Fotos" },
            { "cmdFilter", "Fil&ter" },
            { "cmdOutput", "A&usgabe" },
            { "cmdProcess", "&Verarbeiten" },
        };
        for (const auto& [name, caption] : buttons)
            QCOMPARE(child<QPushButton>(&window, name)->text(), QString::fromUtf8(caption));
        QCOMPARE(child<QMenu>(&window, "mnuFile")->title(), QStringLiteral("&Datei"));
        QCOMPARE(child<QMenu>(&window, "mnuWizard")->title(), QStringLiteral("&Assistent"));
        QCOMPARE(
            command(&window, "cmdSaveAs")->text(), QStringLiteral("Projekt speichern &unter…"));
        QCOMPARE(child<QLabel>(&window, "lblStatus")->text(),
            QStringLiteral("Schritt 1: Fotos zur Stapelverarbeitung hinzufügen"));
        // the three pages
        QCOMPARE(child<QGroupBox>(&window, "gbPhoto")->title(), QStringLiteral("Fotos"));
        QCOMPARE(child<QLabel>(&window, "lblTotal")->text(), QStringLiteral("Gesamt: 0"));
        QCOMPARE(
            child<QGroupBox>(&window, "gbFilterSettings")->title(), QStringLiteral("Filterkette"));
        QCOMPARE(child<QCheckBox>(&window, "chkAspectRatio")->text(),
            QStringLiteral("Seitenverhältnis beibehalten"));
        QCOMPARE(child<QGroupBox>(&window, "gbOutput")->title(), QStringLiteral("Ausgabe"));
        QCOMPARE(child<QCheckBox>(&window, "chkOpenFolder")->text(),
            QStringLiteral("Ausgabeordner nach der Verarbeitung öffnen"));
        // the catalogue's names in the filter menu
        QCOMPARE(child<QMenu>(&window, "mnuFilter_Effects")->title(), QStringLiteral("Effekte"));
        QCOMPARE(command(&window, "mnuFilter_Blur")->text(), QStringLiteral("Weichzeichnen"));
        // Qt's own
        QCOMPARE(
            QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    }

    // In German as in English, a mnemonic (Alt + letter) belongs to one entry
    // of a menu, and to one control of the window (its menu titles included).
    void mnemonicsAreUnique_data() { addLanguageRows(); }
    void mnemonicsAreUnique()
    {
        QFETCH(bool, german);
        const std::unique_ptr<gui::Translations> translations = inGerman(german);
        RecordingWindow window(options());
        // Each menu is checked on its own, since a letter need only be unique among the entries
        // shown together.
        for (QMenu* menu : window.findChildren<QMenu*>()) {
            QStringList captions;
            for (QAction* action : menu->actions())
                captions << action->text();
            checkUnique(menu->objectName(), captions);
        }
        QStringList captions;
        for (QAction* action : window.menuBar()->actions())
            captions << action->text();
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
            captions << button->text();
        // Only labels with a buddy take part: a label without one has no mnemonic shortcut in Qt.
        for (QLabel* label : window.findChildren<QLabel*>())
            if (label->buddy())
                captions << label->text();
        for (QGroupBox* box : window.findChildren<QGroupBox*>())
            captions << box->title();
        // One check for the whole window: menu bar titles, all buttons, buddied labels and group
        // box titles share the Alt key space.
        checkUnique(window.objectName(), captions);
    }

    // English plural forms come from the plural-only English translation,
    // found by the context tr() gives (the class with its namespaces).
    void englishPlurals()
    {
        gui::Translations translations(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(translations.programTranslated());
        const char* const text = "%n preset file(s) cannot be used";
        // Passing n picks the plural form; the context must be the class name with its namespaces,
        // the one tr() uses there.
        QCOMPARE(QCoreApplication::translate("kelbrin::gui::PresetMenu", text, nullptr, 1),
            QStringLiteral("1 preset file cannot be used"));
        QCOMPARE(QCoreApplication::translate("kelbrin::gui::PresetMenu", text, nullptr, 3),
            QStringLiteral("3 preset files cannot be used"));
        // English has no translation of Qt's own: none is installed
        QVERIFY(!translations.qtTranslated());
    }

    void wizardButtonCaptions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("photo") << "cmdPhoto"
                               << "Add &Photos"
                               << "Step 1. Add Photo for batch processing";
        QTest::newRow("filter") << "cmdFilter"
                                << "Add Fil&ters"
                                << "Step 2. Add Filters";
        QTest::newRow("output") << "cmdOutput"
                                << "&Output"
                                << "Step 3. Set Output Settings";
        QTest::newRow("process") << "cmdProcess"
                                 << "P&rocess"
                                 << "Process Photos";
    }
    void wizardButtonCaptions()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, toolTip);
        RecordingWindow window(options());
        auto* b = window.findChild<QPushButton*>(button);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->toolTip(), toolTip);
        // Each wizard button is checkable with an icon, so it can show which step is current.
        QVERIFY(b->isCheckable());
        QVERIFY(!b->icon().isNull());
    }

    void vistaFlag_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("minimumHeight");
        // A null QByteArray means no settings.ini is written at all, unlike an empty file.
        QTest::newRow("missing file") << QByteArray() << 563;
        QTest::newRow("isVista=1") << QByteArray("[WinVista]\nisVista=1\n") << 592;
        // The section and key match ignoring case and blanks, and the value must be exactly 1;
        // only then does the least height become 592 instead of 563.
        QTest::newRow("blanks and case") << QByteArray("[winvista]\r\n  ISVISTA =  1  \r\n") << 592;
        QTest::newRow("isVista=0") << QByteArray("[WinVista]\nisVista=0\n") << 563;
        QTest::newRow("not exactly 1") << QByteArray("[WinVista]\nisVista=yes\n") << 563;
        QTest::newRow("other section") << QByteArray("[Other]\nisVista=1\n") << 563;
    }
    void vistaFlag()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, minimumHeight);
        QTemporaryDir program;
        if (!settings.isNull())
            QVERIFY(kelbrin::test::writeFile(program.filePath("settings.ini"), settings));
        RecordingWindow window(gui::MainWindow::Options { program.path() });
        QCOMPARE(window.minimumSize(), QSize(800, minimumHeight));
        QCOMPARE(window.isVista(), minimumHeight == 592);
    }

    void pageCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("status");
        QTest::newRow("filters") << "cmdStep2"
                                 << "cmdFilter"
                                 << "gbFilters"
                                 << "Step 2. Add Filters";
        QTest::newRow("output") << "cmdStep3"
                                << "cmdOutput"
                                << "gbOutput"
                                << "Step 3. Set Output Settings";
        QTest::newRow("photos") << "cmdStep1"
                                << "cmdPhoto"
                                << "gbPhoto"
                                << "Step 1. Add Photo for batch processing";
    }
    void pageCommands()
    {
        QFETCH(QString, action);
        QFETCH(QString, button);
        QFETCH(QString, page);
        QFETCH(QString, status);
        const QStringList buttons = { "cmdPhoto", "cmdFilter", "cmdOutput", "cmdProcess" };
        const QStringList pages = { "gbPhoto", "gbFilters", "gbOutput" };
        const QStringList stepActions = { "cmdStep1", "cmdStep2", "cmdStep3", "cmdProcessStep" };

        // Once through the command, once through the wizard button, each time
        // starting from another page.
        for (int way = 0; way < 2; ++way) {
            RecordingWindow window(options());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The test first moves to a page other than the target (step 2 if the target is step
            // 3, otherwise step 3), so the check sees a real switch rather than the starting
            // state.
            command(&window, action == "cmdStep3" ? "cmdStep2" : "cmdStep3")->trigger();
            // Way 0 goes through the menu command and way 1 clicks the wizard button; both must
            // leave exactly one button, one page and one step action selected.
            if (way == 0)
                command(&window, action)->trigger();
            else
                QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);

            QCOMPARE(window.findChild<QLabel*>("lblStatus")->text(), status);
            for (const QString& b : buttons)
                QCOMPARE(window.findChild<QPushButton*>(b)->isChecked(), b == button);
            for (const QString& p : pages)
                QCOMPARE(window.findChild<QGroupBox*>(p)->isVisible(), p == page);
            for (const QString& a : stepActions)
                QCOMPARE(command(&window, a)->isChecked(), a == action);
        }
    }

    void commandsReachTheirEntryPoints_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("projectPath");
        QTest::addColumn<QString>("call");
        QTest::newRow("process (menu)") << "cmdProcessStep"
                                        << ""
                                        << "ProcessPhotos";
        QTest::newRow("process (tool bar)") << "cmdProcessTool"
                                            << ""
                                            << "ProcessPhotos";
        QTest::newRow("new") << "cmdNew"
                             << ""
                             << "NewProject";
        QTest::newRow("open") << "cmdOpen"
                              << ""
                              << "OpenProject";
        QTest::newRow("save as") << "cmdSaveAs"
                                 << ""
                                 << "SaveProjectAs";
        QTest::newRow("save untitled") << "cmdSave"
                                       << ""
                                       << "SaveProjectAs";
        QTest::newRow("save named") << "cmdSave"
                                    << "/tmp/job.kbpj"
                                    << "writeProject /tmp/job.kbpj";
    }
    void commandsReachTheirEntryPoints()
    {
        QFETCH(QString, action);
        QFETCH(QString, projectPath);
        QFETCH(QString, call);
        ScriptedDialogs answers;
        // While this scope lives, dialogs are answered from answers' script and their questions
        // recorded instead of being shown.
        gui::ScopedDialogs seam(&answers);
        RecordingWindow window(options());
        // A named project saves straight to its path; an untitled one goes through SaveProjectAs
        // instead.
        if (!projectPath.isEmpty())
            window.setProjectPath(projectPath);
        command(&window, action)->trigger();
        // Exactly one entry point is recorded per command, with nothing extra.
        QCOMPARE(window.calls, QStringList { call });
        // The process stub started nothing: the wizard still shows step 1.
        QVERIFY(window.findChild<QPushButton*>("cmdPhoto")->isChecked());
        QVERIFY(!window.findChild<QPushButton*>("cmdProcess")->isChecked());
        // None of these commands asks a question on the way.
        QVERIFY(answers.questions().isEmpty());
    }

    void processButtonsCallTheProcessCommand()
    {
        RecordingWindow window(options());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.findChild<QPushButton*>("cmdProcess"), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QPushButton*>("cmdProcessNow"), Qt::LeftButton);
        window.findChild<QAction*>("mnuRightProcess")->trigger();
        // The wizard's Process button, the Process Now button and the context menu entry each
        // record one ProcessPhotos call.
        QCOMPARE(window.calls, QStringList(3, QStringLiteral("ProcessPhotos")));

        window.showProcessStep();
        QVERIFY(window.findChild<QPushButton*>("cmdProcess")->isChecked());
        QVERIFY(!window.findChild<QPushButton*>("cmdPhoto")->isChecked());
        QVERIFY(command(&window, "cmdProcessStep")->isChecked());
        QVERIFY(!command(&window, "cmdStep1")->isChecked());
        // Only showProcessStep, not the process command itself, moves the wizard to the process
        // step.
        QCOMPARE(window.findChild<QLabel*>("lblStatus")->text(), QStringLiteral("Process Now"));
    }

    void openOutputFolderCreatesIt()
    {
        UrlCatcher catcher;
        // From here until unsetUrlHandler, QDesktopServices::openUrl hands file URLs to
        // catcher.open instead of the desktop.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QTemporaryDir root;
        const QString folder = root.filePath("out");
        RecordingWindow window(options());
        window.findChild<QLineEdit*>("txtOutputFolder")->setText(folder);
        command(&window, "cmdOpenOutputFolder")->trigger();
        // A missing folder whose parent exists is created before it is opened.
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(catcher.urls, QList<QUrl> { QUrl::fromLocalFile(folder) });

        // A folder whose parent is missing is not made, and nothing opens.
        catcher.urls.clear();
        // Here the parent "a" is missing too, and neither level is created.
        window.findChild<QLineEdit*>("txtOutputFolder")->setText(root.filePath("a/b"));
        command(&window, "cmdOpenOutputFolder")->trigger();
        QVERIFY(!QFileInfo::exists(root.filePath("a")));
        QVERIFY(catcher.urls.isEmpty());
        // With the handler removed, the open goes to the platform, which has nothing to open it
        // with.
        QDesktopServices::unsetUrlHandler("file");

        // No application opens folders (the test platform has none): a
        // message names the folder instead of nothing visible happening.
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        answers.answerButton(QMessageBox::Ok);
        window.findChild<QLineEdit*>("txtOutputFolder")->setText(folder);
        command(&window, "cmdOpenOutputFolder")->trigger();
        QCOMPARE(answers.questions().size(), 1);
        QVERIFY(answers.questions().first().text.startsWith(
            QStringLiteral("No file manager is installed")));
        // The message starts with the known text and ends with the folder's path, so the user
        // still learns where the files are.
        QVERIFY(answers.questions().first().text.endsWith(folder));
    }

    void helpOpensTheHelpPage()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QTemporaryDir program;
        {
            // no help page: a message says so, nothing opens
            ScriptedDialogs answers;
            gui::ScopedDialogs seam(&answers);
            answers.answerButton(QMessageBox::Ok);
            RecordingWindow window(gui::MainWindow::Options { program.path() });
            command(&window, "cmdHelp")->trigger();
            // With no help.html in the program folder, nothing is handed to the desktop and
            // exactly one message is shown.
            QVERIFY(catcher.urls.isEmpty());
            QCOMPARE(answers.questions().size(), 1);
            QCOMPARE(answers.questions().first().text,
                QStringLiteral("The help pages are not installed."));
        }
        // A page next to the program is found and opened.
        QVERIFY(kelbrin::test::writeFile(program.filePath("help.html"), "<html></html>"));
        RecordingWindow window(gui::MainWindow::Options { program.path() });
        command(&window, "cmdHelp")->trigger();
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(
            QFileInfo(catcher.urls.first().toLocalFile()).fileName(), QStringLiteral("help.html"));

        // Installed: the program in bin/, the page in share/kelbrin/help/.
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath("bin"));
        const QString page = prefix.filePath("share/kelbrin/help/help.html");
        QVERIFY(kelbrin::test::writeFile(page, "<html></html>"));
        // The program folder is prefix/bin, so the page is looked for at
        // ../share/kelbrin/help/help.html.
        RecordingWindow installed(gui::MainWindow::Options { prefix.filePath("bin") });
        command(&installed, "cmdHelp")->trigger();
        QCOMPARE(catcher.urls.size(), 2);
        // Compared with the canonical path, since the folders may be reached through symbolic
        // links.
        QCOMPARE(catcher.urls.last().toLocalFile(), QFileInfo(page).canonicalFilePath());
        QDesktopServices::unsetUrlHandler("file");
    }

    void aboutWindow()
    {
        RecordingWindow window(options());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString caption;
        bool modal = false;
        // The zero timer runs on the next event loop pass, while the About dialog is open; it
        // records the dialog's title and modality, then accepts it so that trigger() can return.
        QTimer::singleShot(0, this, [&] {
            auto* about = window.findChild<QDialog*>("frmAbout");
            if (about) {
                caption = about->windowTitle();
                modal = about->isModal();
                about->accept();
            }
        });
        command(&window, "cmdAbout")->trigger();
        QCOMPARE(caption, QStringLiteral("About Kelbrin Pro..."));
        QVERIFY(modal);
    }

    void closing_data()
    {
        QTest::addColumn<QString>("projectPath");
        QTest::addColumn<bool>("modified");
        // A zero answer means no scripted answer and no question expected.
        QTest::addColumn<int>("answer"); // 0: no question expected
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("closed");

        const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
        const QString named = QStringLiteral("/tmp/holiday.kbpj");
        QTest::newRow("unmodified") << named << false << 0 << true << "" << QStringList() << true;
        QTest::newRow("named, No") << named << true << no << true << "Save changes to holiday.kbpj?"
                                   << QStringList() << true;
        QTest::newRow("named, Cancel") << named << true << cancel << true
                                       << "Save changes to holiday.kbpj?" << QStringList() << false;
        QTest::newRow("named, Yes")
            << named << true << yes << true << "Save changes to holiday.kbpj?"
            << QStringList { "writeProject " + named } << true;
        // A failing write keeps the window open, so the unsaved changes are not lost.
        QTest::newRow("named, Yes, write fails")
            << named << true << yes << false << "Save changes to holiday.kbpj?"
            << QStringList { "writeProject " + named } << false;
        QTest::newRow("untitled, Yes")
            << "" << true << yes << true << "Save changes to Untitled.kbpj?"
            << QStringList { "SaveProjectAs" } << true;
        // Cancelling Save As also keeps the window open.
        QTest::newRow("untitled, Yes, Save As cancelled")
            << "" << true << yes << false << "Save changes to Untitled.kbpj?"
            << QStringList { "SaveProjectAs" } << false;
        QTest::newRow("untitled, No") << "" << true << no << true
                                      << "Save changes to Untitled.kbpj?" << QStringList() << true;
    }
    void closing()
    {
        QFETCH(QString, projectPath);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, saveSucceeds);
        QFETCH(QString, question);
        QFETCH(QStringList, calls);
        QFETCH(bool, closed);

        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        if (answer)
            answers.answerButton(QMessageBox::StandardButton(answer));
        RecordingWindow window(options());
        // Sets whether the recording window's save succeeds, for the write-fails and cancelled
        // rows.
        window.saveSucceeds = saveSucceeds;
        if (!projectPath.isEmpty())
            window.setProjectPath(projectPath);
        // A real change to the job goes with the modified flag, so the window state matches what
        // the flag says.
        if (modified) // a change of the job
            window.chain() << kelbrin::FilterEntry { QStringLiteral("Negative"),
                QStringLiteral("0"), true };
        window.setModified(modified);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The Exit command closes like the close box.
        command(&window, "cmdExit")->trigger();
        // The window counts as closed when it is no longer visible.
        QCOMPARE(!window.isVisible(), closed);
        QCOMPARE(window.calls, calls);
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join('\n')));
        // Every scripted answer must have been used; a question left unasked fails here.
        QVERIFY(answers.scriptUsedUp());
        if (question.isEmpty()) {
            QVERIFY(answers.questions().isEmpty());
        } else {
            QCOMPARE(answers.questions().size(), 1);
            QCOMPARE(answers.questions().first().text, question);
            // The question always offers exactly Yes, No and Cancel.
            QCOMPARE(answers.questions().first().buttons,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        }
        // Once closed, the window is not asked about again.
        if (closed)
            QVERIFY(window.close());
    }

    // Undo and Redo walk the job back and forth through every change made to
    // it, each state byte for byte as a project would hold it; typing in one
    // box is one step; the modified mark follows the state last saved; the
    // statuses of the last run stay with the photos still listed.
    void undoAndRedoWalkTheJob()
    {
        using namespace kelbrin;
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        // A real MainWindow, so edits actually change the job and land on the undo stack.
        gui::MainWindow w(options());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        gui::FilterPage* filters = w.filterPage();
        // The filter editor is replaced by a function that always returns "2", so adding a filter
        // opens no dialog.
        filters->setFilterEditor([](FilterKind, bool, const QString&, const QString&) {
            return std::optional<QString>(QStringLiteral("2"));
        });
        QStringList photos;
        // Three 64 x 48 images; the edits add them all and later remove the middle one.
        for (int i = 0; i < 3; ++i) {
            photos << m_program.filePath(QStringLiteral("undo%1.png").arg(i));
            QVERIFY(test::writeTestImage(photos.last(), QSize(64, 48)));
        }
        // the end of the event a change came in (the history looks again then)
        const auto endOfEvent = [] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        };
        // The job serialised as a project file; states compare byte for byte.
        const auto projectText = [&w] { return projectFileText(w.currentJob()).value(); };
        auto* table = child<QTableView>(&w, "lvPhoto");
        auto* chainList = child<QListWidget>(&w, "lstFilter");
        // Nine edits, each expected to be exactly one undo step: adding photos, a blur, a format,
        // typing a folder, removing a photo, a negative, unchecking the first filter, a resize
        // choice and a second output.
        const QList<std::function<void()>> edits {
            [&] { w.photoPage()->addDroppedFiles(photos); },
            [&] { filters->addFilter(FilterKind::Blur); },
            [&] { child<QComboBox>(&w, "cboPhotoFormat")->setCurrentIndex(2); },
            [&] {
                auto* folder = child<QLineEdit>(&w, "txtOutputFolder");
                folder->setFocus();
                folder->selectAll();
                // Each key ends its own event, yet the typing must still end up as a single undo
                // step.
                for (const char key : QByteArray("/tmp/trips")) {
                    QTest::keyClick(folder, key);
                    endOfEvent();
                }
            },
            [&] {
                // Row 1 is the middle photo, so after the removal rows 0 and 2 remain.
                table->selectionModel()->select(w.photoModel()->index(1, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                child<QAction>(&w, "mnuRemoveSelected")->trigger();
            },
            [&] { filters->addFilter(FilterKind::Negative); },
            [&] { chainList->item(0)->setCheckState(Qt::Unchecked); },
            [&] { child<QComboBox>(&w, "cboResize")->setCurrentIndex(3); },
            [&] { w.addOutput(w.jobSettings().output); },
        };
        // states[0] is the job as the window opened it; each edit must change the text, or the
        // step could not be seen.
        QList<QByteArray> states { projectText() };
        for (const auto& edit : edits) {
            edit();
            endOfEvent();
            states << projectText();
            QVERIFY(states.last() != states[states.size() - 2]);
        }
        QUndoStack* stack = w.history()->stack();
        QCOMPARE(stack->count(), edits.size());
        QVERIFY(w.isModified());
        // a dialog cancelled: no step
        answers.answerFolder(QString());
        child<QAction>(&w, "mnuAddFolder")->trigger();
        endOfEvent();
        QCOMPARE(stack->count(), edits.size());

        // the run's statuses
        for (int row = 0; row < w.photoModel()->rowCount(); ++row)
            w.photoModel()->setStatus(row, QStringLiteral("100 %"));
        auto* undo = child<QAction>(&w, "cmdUndo");
        auto* redo = child<QAction>(&w, "cmdRedo");
        for (qsizetype i = states.size() - 1; i > 0; --i) {
            QVERIFY(undo->isEnabled());
            undo->trigger();
            QCOMPARE(projectText(), states[i - 1]);
            // Undoing from states[5] to states[4] reverses the removal: the middle photo comes
            // back without a status, and rows 0 and 2 keep "100 %".
            if (i == 5) { // the photo removed is back; the others keep their status
                QCOMPARE(w.photoModel()->rowCount(), 3);
                QCOMPARE(w.photoModel()->entry(0).status, QStringLiteral("100 %"));
                QVERIFY(w.photoModel()->entry(1).status != QStringLiteral("100 %"));
                QCOMPARE(w.photoModel()->entry(2).status, QStringLiteral("100 %"));
            }
        }
        QVERIFY(!undo->isEnabled());
        // Back at the opening state, the window is unmodified again, with no photos and no
        // filters.
        QVERIFY(!w.isModified()); // the job as the window opened it
        QCOMPARE(w.photoModel()->rowCount(), 0);
        QCOMPARE(chainList->count(), 0);
        for (qsizetype i = 1; i < states.size(); ++i) {
            redo->trigger();
            QCOMPARE(projectText(), states[i]);
        }
        QVERIFY(!redo->isEnabled());
        // Redoing everything gives the two filters, blur and negative, and the two outputs.
        QCOMPARE(chainList->count(), 2);
        QCOMPARE(w.outputs().size(), 2);

        // saved here: one step back is modified, forward again is not
        w.setModified(false);
        undo->trigger();
        QVERIFY(w.isModified());
        redo->trigger();
        QVERIFY(!w.isModified());
        QVERIFY(!w.isWindowModified());

        // a change after an undo drops the steps that were undone
        undo->trigger();
        undo->trigger();
        filters->addFilter(FilterKind::Sepia);
        endOfEvent();
        QVERIFY(!redo->isEnabled());
        undo->trigger();
        // Undoing the sepia returns to states[7], which is states[size - 3] with ten states.
        QCOMPARE(projectText(), states[states.size() - 3]);
        QVERIFY(answers.failures().isEmpty());
    }
};

KELBRIN_GUI_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
