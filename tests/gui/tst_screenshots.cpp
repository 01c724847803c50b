// Draws the main window's pages and the other windows offscreen and saves PNG
// pictures of them: into the folder KELBRIN_SCREENSHOT_DIR names when it is set
// (scripts/screenshots.sh sets it to docs/screenshots/ for the README),
// otherwise into a temporary folder. Every picture is read back and must have
// its window's size and more than one colour. KELBRIN_SCREENSHOT_PHOTOS may
// list photos to add, separated by ":"; generated images stand in otherwise.
#include "gui/app/aboutdialog.h"
#include "gui/app/mainwindow.h"
#include "gui/app/splashwindow.h"
#include "gui/filters/filterpage.h"
#include "gui/photos/photolistmodel.h"
#include "gui/photos/photopage.h"
#include "gui/process/overwritedialog.h"
#include "gui/process/processwindow.h"
#include "support/guitestsupport.h"
#include "support/scripteddialogs.h"
#include "support/widgetpicture.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace gui = kelbrin::gui;

namespace {

// The main window at the screenshots' usual size, shown, its dialogs
// answered by a script.
struct ShownWindow {
    // The members' order matters: C++ builds them top to bottom and destroys them in reverse. So
    // the script exists before the seam gets its address and outlives it, and the window is built
    // after the seam and destroyed before it.
    kelbrin::test::ScriptedDialogs answers;
    gui::ScopedDialogs seam { &answers };
    gui::MainWindow window;
    ShownWindow()
    {
        // 1100×720 is the size the pictures are taken at unless a test resizes the window.
        window.resize(1100, 720);
        window.show();
    }
};

// The first photo of the grid chosen, as a click would.
void selectFirstPhoto(gui::MainWindow& window)
{
    // The grid is found by its object name. The model needs at least one row, so this is called
    // only after photos have been added.
    auto* grid = window.findChild<QAbstractItemView*>(QStringLiteral("lvPhoto"));
    // ClearAndSelect with Rows makes row 0 current and the only selected row, as one click would.
    grid->selectionModel()->setCurrentIndex(window.photoModel()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

// Qt Test runs each private slot as a test in declaration order, after initTestCase.
class Screenshots : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_scratch; // the pictures' folder when none is named
    // Set once in initTestCase and read by save for every picture.
    QString m_folder;

    // The photos KELBRIN_SCREENSHOT_PHOTOS names, or generated stand-ins
    // with these names in `scratch`.
    static QStringList samplePhotos(const QTemporaryDir& scratch, const QStringList& standIns)
    {
        QStringList photos = qEnvironmentVariable("KELBRIN_SCREENSHOT_PHOTOS")
                                 .split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (photos.isEmpty()) {
            for (const QString& name : standIns) {
                const QString path = scratch.filePath(name);
                // qFatal ends the whole run rather than one test, since every later step needs the
                // files.
                if (!kelbrin::test::writeTestImage(path, QSize(1200, 800)))
                    qFatal("cannot write %s", qPrintable(path));
                photos << path;
            }
        }
        return photos;
    }

    void save(QWidget* widget, const QString& name)
    {
        // The file name may hold a subfolder, as "sizes/photos-800x563.png" does; that folder must
        // already exist.
        const QString path = QDir(m_folder).filePath(name);
        // An empty string means the picture was written and passed the helper's checks; anything
        // else is the reason it failed.
        const QString problem = kelbrin::test::saveWidgetPicture(widget, path);
        // QVERIFY2 returns only from save, so the calling test goes on, though it is already
        // marked failed.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        qInfo("wrote %s", qPrintable(path));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_folder = qEnvironmentVariable("KELBRIN_SCREENSHOT_DIR");
        // Only when no folder is named is the temporary one used, and only then must it be valid.
        if (m_folder.isEmpty()) {
            QVERIFY(m_scratch.isValid());
            m_folder = m_scratch.path();
        }
        // mkpath also succeeds when the folder already exists.
        QVERIFY(QDir().mkpath(m_folder));
    }

    void photoPage()
    {
        QTemporaryDir scratch;
        const QStringList photos = samplePhotos(scratch,
            { QStringLiteral("harbour.jpg"), QStringLiteral("meadow.png"),
                QStringLiteral("tower.tif") });

        ShownWindow shown;
        gui::MainWindow& window = shown.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Taken before any photo is added, to show the page empty.
        save(&window, QStringLiteral("photo-page-empty.png"));

        // The answer is queued first because addPhotosByDialog gets its files from the script.
        shown.answers.answerFiles(photos);
        window.photoPage()->addPhotosByDialog();
        selectFirstPhoto(window);
        // The picture must not catch the preview part-way; the wait gives up after 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(!window.photoPage()->isPreviewLoading(), 20000);
        QVERIFY(kelbrin::test::waitForLayout(&window, window.size()));
        save(&window, QStringLiteral("photo-page.png"));

        // The same smallest size that pagesAtEverySize starts with.
        window.resize(800, 563);
        QVERIFY(kelbrin::test::waitForLayout(&window, QSize(800, 563)));
        save(&window, QStringLiteral("photo-page-small.png"));
    }

    void outputPage()
    {
        ShownWindow shown;
        gui::MainWindow& window = shown.window;
        window.showOutputPage();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(kelbrin::test::waitForLayout(&window, window.size()));
        save(&window, QStringLiteral("output-page.png"));

        // a job of three outputs, the second one shown
        window.renameShownOutput(QStringLiteral("Web: 2048 px JPEG"));
        // Both new outputs start as copies of the first one. Thumbs keeps its format and folder
        // and changes only its name.
        kelbrin::OutputSpec social = window.outputs().at(0);
        social.name = QStringLiteral("Social: 1080 px WebP");
        social.format = kelbrin::OutputFormat::Webp;
        social.folder.path = QDir::homePath() + QStringLiteral("/Pictures/Social");
        kelbrin::OutputSpec thumbs = window.outputs().at(0);
        thumbs.name = QStringLiteral("Thumbnails: 320 px");
        window.addOutput(social);
        window.addOutput(thumbs);
        // Index 1 is the second of the three outputs, the one named "Social".
        window.showOutput(1);
        QVERIFY(kelbrin::test::waitForLayout(&window, window.size()));
        save(&window, QStringLiteral("output-list.png"));
    }

    void filterPage()
    {
        QTemporaryDir scratch;
        const QStringList photos = samplePhotos(scratch, { QStringLiteral("harbour.jpg") });

        ShownWindow shown;
        gui::MainWindow& window = shown.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // chain() is assigned through a reference, so the list is refreshed explicitly afterwards.
        window.chain() = { { "Brightness", "15", true }, { "Sepia", "0", true },
            { "Blur", "1", false }, { "Add Border", "12;4210752", true } };
        window.refreshChainList();
        shown.answers.answerFiles(photos);
        window.photoPage()->addPhotosByDialog();
        window.showFilterPage();
        // Found by type alone; there is no object name to match.
        auto* page = window.findChild<gui::FilterPage*>();
        // The filtered preview gets 60 s, three times the photo preview's wait.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isPreviewUpdating(), 60000);
        QVERIFY(kelbrin::test::waitForLayout(&window, window.size()));
        save(&window, QStringLiteral("filter-page.png"));
    }

    // The three pages from the smallest window to full screen, to look at
    // how the controls share the room.
    void pagesAtEverySize()
    {
        QTemporaryDir scratch;
        const QStringList photos
            = samplePhotos(scratch, { QStringLiteral("harbour_at_dusk_2026.jpg") });
        ShownWindow shown;
        gui::MainWindow& window = shown.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.chain() = { { "Brightness", "15", true }, { "Sepia", "0", true } };
        window.refreshChainList();
        shown.answers.answerFiles(photos);
        window.photoPage()->addPhotosByDialog();
        selectFirstPhoto(window);
        // The "sizes" subfolder must exist before save writes into it.
        QDir().mkpath(QDir(m_folder).filePath(QStringLiteral("sizes")));
        // Looked up once; the same page object is shown at every size.
        auto* page = window.findChild<gui::FilterPage*>();
        // Three sizes times three pages give nine pictures.
        for (const QSize size : { QSize(800, 563), QSize(1280, 800), QSize(1920, 1080) }) {
            window.resize(size);
            // For 1280×800 this gives "-1280x800.png".
            const QString suffix
                = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
            // Each page is shown after the resize and waited for, so it is laid out at the new
            // size before its picture.
            window.showPhotoPage();
            QTRY_VERIFY_WITH_TIMEOUT(!window.photoPage()->isPreviewLoading(), 20000);
            QVERIFY(kelbrin::test::waitForLayout(&window, size));
            save(&window, QStringLiteral("sizes/photos") + suffix);
            window.showFilterPage();
            QTRY_VERIFY_WITH_TIMEOUT(!page->isPreviewUpdating(), 60000);
            QVERIFY(kelbrin::test::waitForLayout(&window, size));
            save(&window, QStringLiteral("sizes/filters") + suffix);
            window.showOutputPage();
            QVERIFY(kelbrin::test::waitForLayout(&window, size));
            save(&window, QStringLiteral("sizes/output") + suffix);
        }
    }

    void aboutAndSplash()
    {
        // Neither window is resized, so each picture has the window's own size.
        gui::AboutDialog about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        save(&about, QStringLiteral("about.png"));
        gui::SplashWindow splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        save(&splash, QStringLiteral("splash.png"));
    }

    void processingWindowAndPrompt()
    {
        QTemporaryDir out;
        const QStringList photos = samplePhotos(out,
            { QStringLiteral("photo-0.png"), QStringLiteral("photo-1.png"),
                QStringLiteral("photo-2.png") });
        kelbrin::Job job;
        job.settings
            = kelbrin::JobSettings::startupDefaults(out.filePath(QStringLiteral("Kelbrin")));
        job.settings.openFolderAfterRun = false;
        job.settings.notifyWhenDone = false;
        job.chain << kelbrin::FilterEntry { "Sharpen", "1", true }
                  << kelbrin::FilterEntry { "Brightness", "10", true };
        for (const QString& p : photos)
            job.photos << kelbrin::PhotoEntry::fromPath(p);
        // The output folder is made before the window gets the job.
        QDir().mkpath(job.settings.output.folder.path);
        gui::ProcessWindow::Options options;
        // A short delay before the run starts.
        options.startDelayMs = 10;
        gui::ProcessWindow window(job, options);
        // The spy is connected before show, so a run that ends quickly is still seen.
        QSignalSpy finished(&window, &gui::ProcessWindow::runFinished);
        window.show();
        // The picture is taken only after the run has finished, waiting up to 120 s.
        QVERIFY(finished.wait(120000));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        save(&window, QStringLiteral("processing.png"));

        // The prompt is built from a message about a path in the output folder; the file itself is
        // never written.
        gui::OverwriteDialog prompt(kelbrin::overwriteMessage(
            job.settings.output.folder.path + QStringLiteral("/Kleiber_by_Lukas_Baubkus.jpg")));
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        save(&prompt, QStringLiteral("overwrite-prompt.png"));
    }
};

KELBRIN_GUI_TEST_MAIN(Screenshots)
#include "tst_screenshots.moc"
