// The filter page: the filter menu, adding, editing and removing entries, the
// check boxes, the preview photo chooser and the chain preview computed off
// the GUI thread.
#include "core/filters/catalogue.h"
#include "gui/app/mainwindow.h"
#include "gui/filters/chainpreview.h"
#include "gui/filters/filterpage.h"
#include "gui/photos/photolistmodel.h"
#include "gui/photos/photopage.h"
#include "gui/viewer/imageviewer.h"
#include "support/guitestsupport.h"
#include "support/recordingwindow.h"
#include "support/scripteddialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>

using kelbrin::FilterEntry;
using kelbrin::FilterKind;
using kelbrin::test::RecordingWindow;
using kelbrin::test::ScriptedDialogs;
namespace gui = kelbrin::gui;

namespace {

// A test window on the filter page, answering no dialog.
struct Fixture {
    ScriptedDialogs answers;
    // Declared after answers, so the dialog seam is built once answers exists and is torn down
    // before answers goes away.
    gui::ScopedDialogs seam { &answers };
    RecordingWindow window;
    // Found once in the constructor with findChild; every test reaches the page through this
    // pointer.
    gui::FilterPage* page;

    // The window is built before page because members initialise in declaration order, and page is
    // looked up inside the window, so moving page above window would search an unbuilt object.
    explicit Fixture(const QString& programFolder)
        : window(gui::MainWindow::Options { programFolder })
        , page(window.findChild<gui::FilterPage*>())
    {
        // The page's built-in editor answers for the editor window here.
        page->setFilterEditor({});
        // The window is sized and switched to the filter page before it is shown, so the page's
        // widgets are laid out and visible when a test starts.
        window.resize(1100, 720);
        window.showFilterPage();
        window.show();
    }
    // A scripted dialog that was asked an unexpected question, or left an answer unused, shows up
    // in failures(); checking it here fails the running test after its own checks.
    ~Fixture()
    {
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join('\n')));
    }

    // Looks a widget up by object name anywhere under the window; it returns null when no child
    // has that name and type, which the tests check with QVERIFY where it matters.
    template<class T> T* child(const char* name) const
    {
        return window.findChild<T*>(QString::fromLatin1(name));
    }
    QListWidget* list() const { return child<QListWidget>("lstFilter"); }
    QComboBox* photos() const { return child<QComboBox>("cboPhotoPreview"); }
    gui::ImageViewer* viewer() const { return child<gui::ImageViewer>("GdViewer2"); }

    // Each path becomes a record named by its base name, so /x/one.png shows as one. The type and
    // progress columns are fixed text whatever the file really is.
    void addPhotos(const QStringList& paths)
    {
        for (const QString& path : paths)
            window.photoPage()->addRecord(QFileInfo(path).completeBaseName(), QStringLiteral("PNG"),
                QStringLiteral("0 %"), path);
        // The chooser is refreshed once, after every record is in, rather than once per record.
        window.filterPage()->updatePhotoPreviewCombo();
    }
    // Polls until the page says no preview is being computed; it returns false when the timeout,
    // one minute by default, runs out first.
    bool waitForPreview(int timeout = 60000)
    {
        return QTest::qWaitFor([this] { return !page->isPreviewUpdating(); }, timeout);
    }
    // The colour in the middle of the preview.
    QColor centre() const
    {
        // For the 300 by 200 photos used here this reads the pixel at (150, 100), well away from
        // any border.
        const QImage& image = viewer()->image();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
};

// The format follows the file's suffix, so the same helper writes PNG or JPEG; it returns false
// when saving fails.
bool writeSolid(const QString& path, const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return image.save(path);
}

// Each of red, green and blue may differ by up to 2, which leaves room for rounding in the
// filters; alpha is not compared.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2;
}

} // namespace

class FilterPageTest : public QObject {
    Q_OBJECT

private:
    // One temporary program folder serves every fixture of the run, and each Fixture hands it to
    // its window.
    QTemporaryDir m_program;
    // Holds the photos and documents the tests write; it lives as long as the test object.
    QTemporaryDir m_files;

    // A file is written only when it is not there yet, so a second call with the same name returns
    // the first file unchanged, whatever size and colour it asks for.
    QString solid(const char* name, const QSize& size = QSize(300, 200),
        const QColor& colour = QColor(200, 60, 20))
    {
        const QString path = m_files.filePath(QLatin1String(name));
        if (!QFileInfo::exists(path))
            writeSolid(path, size, colour);
        return path;
    }

private Q_SLOTS:
    void menuFollowsCatalogue()
    {
        Fixture f(m_program.path());
        auto* menu = f.child<QMenu>("mnuFilter");
        QVERIFY(menu);
        // Depth-first through the groups and submenus: the catalogue's order.
        QStringList groups;
        QStringList items;
        QStringList captions;
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (QMenu* sub = a->menu()) {
                    // Only submenus hung directly on the filter menu count as groups; nested ones
                    // such as Border and Wave are walked but not recorded.
                    if (m == menu)
                        groups << sub->objectName() + QLatin1Char('=') + sub->title();
                    walk(sub);
                } else {
                    items << a->objectName();
                    captions << a->text();
                }
            }
        };
        walk(menu);
        QCOMPARE(groups,
            QStringList({ "mnuAnnotate=Annotate", "mnuFilter_Adjust_Color=Adjust Color",
                "mnuFilter_Transform=Transform", "mnuFilter_Effects=Effects" }));
        QStringList expected;
        // The leaves must match the catalogue entry for entry, so a filter added to the catalogue
        // without a menu item, or the other way round, fails here.
        for (const kelbrin::FilterKindInfo& info : kelbrin::filterCatalogue())
            expected << QString::fromLatin1(info.menuItem);
        QCOMPARE(items, expected);
        QVERIFY(captions.contains(QStringLiteral("Red Eye Correction ")));
        // Border is a submenu of Effects, not its own top-level group.
        QCOMPARE(f.child<QMenu>("mnuFilter_Border")->parent(), f.child<QMenu>("mnuFilter_Effects"));
        QCOMPARE(f.child<QMenu>("mnuFilter_Wave")->actions().size(), 2);

        QCOMPARE(f.child<QPushButton>("cmdAddFilter")->toolTip(), QStringLiteral("Add Filter"));
        QCOMPARE(f.child<QPushButton>("cmdEditFilter")->toolTip(), QStringLiteral("Edit Filter"));
        QCOMPARE(
            f.child<QPushButton>("cmdRemoveFilter")->toolTip(), QStringLiteral("Remove Filter"));
        QCOMPARE(
            f.child<QPushButton>("cmdPreviewLeft")->toolTip(), QStringLiteral("Previous Photo"));
        QCOMPARE(f.child<QPushButton>("cmdPreviewRight")->toolTip(), QStringLiteral("Next Photo"));
    }

    void menuGroupsFollowPhotos_data()
    {
        QTest::addColumn<int>("photos");
        QTest::newRow("no photo") << 0;
        QTest::newRow("one photo") << 1;
    }
    // Each group's action is enabled only when there is a photo to preview, checked once with none
    // and once with one.
    void menuGroupsFollowPhotos()
    {
        QFETCH(int, photos);
        Fixture f(m_program.path());
        if (photos > 0) {
            f.addPhotos({ solid("one.png") });
            // The preview started by adding the photo must finish first, so the modified flag is
            // reset only after it.
            QVERIFY(f.waitForPreview());
        }
        f.window.setModified(false);
        auto* menu = f.child<QMenu>("mnuFilter");
        QTest::mouseClick(f.child<QPushButton>("cmdAddFilter"), Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        for (const char* group :
            { "mnuAnnotate", "mnuFilter_Adjust_Color", "mnuFilter_Transform", "mnuFilter_Effects" })
            QCOMPARE(f.child<QMenu>(group)->menuAction()->isEnabled(), photos > 0);
        // Closed without a choice: nothing changed.
        QVERIFY(!f.window.isModified());
        // Hiding the menu is closing it without a choice: the chain stays empty and the job
        // unmodified.
        menu->hide();
        QVERIFY(!f.window.isModified());
        QVERIFY(f.window.chain().isEmpty());
    }

    void addingFromTheMenu()
    {
        Fixture f(m_program.path());
        f.addPhotos({ solid("wide.png", QSize(640, 480)) });
        QVERIFY(f.waitForPreview());
        f.window.setModified(false);

        // The caption has a trailing blank; the entry's name does not.
        auto* menu = f.child<QMenu>("mnuFilter");
        QTest::mouseClick(f.child<QPushButton>("cmdAddFilter"), Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        QAction* redEye = f.child<QAction>("mnuFilter_RedEye");
        QCOMPARE(redEye->text(), QStringLiteral("Red Eye Correction "));
        menu->hide();
        // The action is triggered directly once the menu is closed, which works the same as
        // choosing it.
        redEye->trigger();
        // A new crop covers the preview photo, so it changes nothing.
        f.child<QAction>("mnuFilter_Crop")->trigger();
        f.child<QAction>("mnuFilter_Blur")->trigger();
        // A watermark image needs a file: without the editor none is added.
        f.child<QAction>("mnuFilter_WatermarkImage")->trigger();
        // Three entries, not four: the watermark image was skipped. The crop's value covers the
        // whole 640 by 480 photo.
        QCOMPARE(f.window.chain(),
            QList<FilterEntry>(
                { { "Red Eye Correction", "0", true }, { "Crop", "0;0;640;480", true },
                    { "Blur", kelbrin::defaultValueString(FilterKind::Blur), true } }));
        QCOMPARE(f.list()->count(), 3);
        QCOMPARE(f.list()->item(0)->text(), QStringLiteral("Red Eye Correction"));
        QCOMPARE(f.list()->item(2)->checkState(), Qt::Checked);
        QVERIFY(f.window.isModified());
        // The change starts a preview at once, and the call returns before the preview is done.
        QVERIFY(f.page->isPreviewUpdating());
        QVERIFY(f.waitForPreview());
        // A full-size crop, red eye correction and blur leave the size as it was, 640 by 480.
        QCOMPARE(f.viewer()->imageSize(), QSize(640, 480));
    }

    void cancellingTheEditorChangesNothing()
    {
        Fixture f(m_program.path());
        f.addPhotos({ solid("one.png") });
        f.child<QAction>("mnuFilter_Negative")->trigger();
        QVERIFY(f.waitForPreview());
        const QList<FilterEntry> before = f.window.chain();
        const QImage shown = f.viewer()->image();

        QStringList asked;
        // An empty optional is a cancelled editor. The caption for a new entry is the bare filter
        // name, Sepia, with no Edit prefix.
        f.page->setFilterEditor([&](FilterKind, bool, const QString& caption, const QString&) {
            asked << caption;
            return std::optional<QString>();
        });
        f.child<QAction>("mnuFilter_Sepia")->trigger();
        QCOMPARE(asked, QStringList { "Sepia" });
        QCOMPARE(f.window.chain(), before);
        QCOMPARE(f.list()->count(), 1);
        // A cancelled add starts no preview, leaves the shown picture as it was and never shows
        // the progress bar.
        QVERIFY(!f.page->isPreviewUpdating());
        QCOMPARE(f.viewer()->image(), shown);
        QVERIFY(f.window.progressBar()->isHidden());
    }

    void editingKeepsPlaceAndTick()
    {
        Fixture f(m_program.path());
        f.addPhotos({ solid("one.png") });
        // The chain is set directly, so refreshChainList must rebuild the list from it before any
        // row can be chosen.
        f.window.chain()
            = { { "Blur", "1", true }, { "Soften", "20", false }, { "Sepia", "0", true } };
        f.window.refreshChainList();
        QVERIFY(f.waitForPreview());
        f.window.setModified(false);

        QStringList asked;
        // Only an edit of Soften is answered, with 75; every other call, such as the Blur edit
        // below, is cancelled.
        f.page->setFilterEditor([&](FilterKind kind, bool edit, const QString& caption,
                                    const QString& value) {
            asked << caption + QLatin1Char('|') + value;
            return kind == FilterKind::Soften && edit ? std::optional<QString>("75") : std::nullopt;
        });
        // Nothing selected: nothing happens.
        f.child<QPushButton>("cmdEditFilter")->click();
        QVERIFY(asked.isEmpty());
        QVERIFY(!f.window.isModified());

        f.list()->setCurrentRow(1);
        f.child<QPushButton>("cmdEditFilter")->click();
        // On an edit the caption gets the prefix Edit, and the editor is given the entry's current
        // value, 20.
        QCOMPARE(asked, QStringList { "Edit Soften|20" });
        // The new value replaces the old in the same place, and the entry stays unticked as it
        // was.
        QCOMPARE(f.window.chain()[1], (FilterEntry { "Soften", "75", false }));
        QCOMPARE(f.list()->item(1)->text(), QStringLiteral("Soften"));
        QVERIFY(f.window.isModified());

        // Cancelled: the value stays and nothing changed.
        f.window.setModified(false);
        // Blur's editor is cancelled, so its value stays 1 and the job stays unmodified.
        f.list()->setCurrentRow(0);
        f.child<QPushButton>("cmdEditFilter")->click();
        QCOMPARE(f.window.chain()[0], (FilterEntry { "Blur", "1", true }));
        QVERIFY(!f.window.isModified());
        QVERIFY(f.waitForPreview());
    }

    // The chain reorders by its buttons, by keys on the list and by a drag;
    // every change is a change of the job and previews again.
    void reorderingTheChain()
    {
        Fixture f(m_program.path());
        f.addPhotos({ solid("one.png") });
        for (const char* action : { "mnuFilter_Negative", "mnuFilter_Blur", "mnuFilter_Sepia" })
            f.child<QAction>(action)->trigger();
        QVERIFY(f.waitForPreview());
        // The list's texts and the chain's names must agree; when they differ the lambda returns a
        // marker, so the QCOMPARE below reports the mismatch.
        const auto names = [&f] {
            QStringList shown, chained;
            for (int i = 0; i < f.list()->count(); ++i)
                shown << f.list()->item(i)->text();
            for (const FilterEntry& entry : f.window.chain())
                chained << entry.displayName;
            return shown == chained ? chained : QStringList { "list and chain differ" };
        };
        auto* up = f.child<QPushButton>("cmdFilterUp");
        auto* down = f.child<QPushButton>("cmdFilterDown");

        // Row 2 is the last, so the down button is disabled there.
        f.list()->setCurrentRow(2);
        QVERIFY(!down->isEnabled());
        f.window.setModified(false);
        // Up swaps Blur and Sepia, and the current row follows the moved entry from 2 to 1.
        up->click();
        QCOMPARE(names(), (QStringList { "Negative", "Sepia", "Blur" }));
        QCOMPARE(f.list()->currentRow(), 1);
        QVERIFY(f.window.isModified());
        QVERIFY(f.page->isPreviewUpdating());
        QVERIFY(f.waitForPreview());

        // keys act on the list that has the focus
        f.window.activateWindow();
        // Key clicks reach the list only once the window is active and the list has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.list()->setFocus();
        // Alt+Up moves Sepia from row 1 to row 0, where the up button is disabled.
        QTest::keyClick(f.list(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(names(), (QStringList { "Sepia", "Negative", "Blur" }));
        QVERIFY(!up->isEnabled());
        QTest::keyClick(f.list(), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(names(), (QStringList { "Negative", "Sepia", "Blur" }));
        // Ctrl+D puts a copy of the current entry just after it and makes the copy current: Sepia
        // at row 1 gives a second Sepia at row 2.
        QTest::keyClick(f.list(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(names(), (QStringList { "Negative", "Sepia", "Sepia", "Blur" }));
        QCOMPARE(f.list()->currentRow(), 2);
        // Delete removes the current row, the copy made above.
        QTest::keyClick(f.list(), Qt::Key_Delete);
        QCOMPARE(names(), (QStringList { "Negative", "Sepia", "Blur" }));
        QStringList edited;
        f.page->setFilterEditor([&](FilterKind, bool, const QString& caption, const QString&) {
            edited << caption;
            return std::optional<QString>();
        });
        f.list()->setCurrentRow(1);
        // Return opens the editor on the current row, so the caption is Edit Sepia.
        QTest::keyClick(f.list(), Qt::Key_Return);
        QCOMPARE(edited, QStringList { "Edit Sepia" });

        // a drag moves the list's row: the chain follows, ticks and values kept
        f.list()->item(0)->setCheckState(Qt::Unchecked);
        const FilterEntry negative = f.window.chain().first();
        // In a Qt model a move names the row to insert before, so 3 with three rows puts Negative
        // last.
        QVERIFY(f.list()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
        QCOMPARE(names(), (QStringList { "Sepia", "Blur", "Negative" }));
        // The whole entry moves, value and tick included, not just the list's text.
        QCOMPARE(f.window.chain().last(), negative);
        QCOMPARE(f.list()->item(2)->checkState(), Qt::Unchecked);
        QVERIFY(f.waitForPreview());
    }

    void removingTheOnlyEntry()
    {
        Fixture f(m_program.path());
        const QColor colour(200, 60, 20);
        f.addPhotos({ solid("one.png", QSize(300, 200), colour) });
        f.child<QAction>("mnuFilter_Negative")->trigger();
        QVERIFY(f.waitForPreview());
        // A negative takes each channel from 255: (200, 60, 20) becomes (55, 195, 235).
        QVERIFY(near(f.centre(), QColor(55, 195, 235)));

        // Without a selection the command does nothing.
        f.window.setModified(false);
        f.list()->clearSelection();
        f.child<QPushButton>("cmdRemoveFilter")->click();
        QCOMPARE(f.window.chain().size(), 1);
        QVERIFY(!f.window.isModified());

        // Watches the progress bar's value, so any progress the preview of the emptied chain
        // reports is caught.
        QSignalSpy bar(f.window.progressBar(), &QProgressBar::valueChanged);
        f.list()->setCurrentRow(0);
        f.child<QPushButton>("cmdRemoveFilter")->click();
        QVERIFY(f.window.chain().isEmpty());
        QCOMPARE(f.list()->count(), 0);
        QVERIFY(f.window.isModified());
        QVERIFY(f.waitForPreview());
        // With no entries left, the preview is the photo as it is.
        QVERIFY(near(f.centre(), colour));
        QVERIFY(f.window.progressBar()->isHidden());
        // An empty chain previews without moving or showing the progress bar.
        QVERIFY(bar.isEmpty());
    }

    // A tick is kept in the project: unticking changes the job.
    void untickingRefreshesAndModifies()
    {
        Fixture f(m_program.path());
        const QColor colour(200, 60, 20);
        f.addPhotos({ solid("one.png", QSize(300, 200), colour) });
        f.child<QAction>("mnuFilter_Negative")->trigger();
        QVERIFY(f.waitForPreview());
        f.window.setModified(false);
        // The status text before the change, to see that it comes back once the preview is done.
        const QString status = f.window.statusLabel()->text();

        f.list()->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(!f.window.chain()[0].ticked);
        QVERIFY(f.page->isPreviewUpdating());
        // While the preview is computed the status line says so and the progress bar shows.
        QCOMPARE(f.window.statusLabel()->text(), QStringLiteral("Updating preview..."));
        QVERIFY(f.window.progressBar()->isVisible());
        QVERIFY(f.waitForPreview());
        QVERIFY(near(f.centre(), colour));
        QVERIFY(f.window.isModified());
        QVERIFY(f.window.progressBar()->isHidden());
        QCOMPARE(f.window.statusLabel()->text(), status);

        // While isSkip is set a tick starts no preview.
        f.page->isSkip = true;
        f.list()->item(0)->setCheckState(Qt::Checked);
        f.page->isSkip = false;
        QVERIFY(f.window.chain()[0].ticked);
        QVERIFY(!f.page->isPreviewUpdating());
    }

    // Each row gives how many photos there are, which one is chosen (-1 for none), and whether
    // each arrow is enabled.
    void arrowButtons_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::newRow("none") << 0 << -1 << false << false;
        QTest::newRow("one") << 1 << 0 << false << false;
        QTest::newRow("first of three") << 3 << 0 << false << true;
        QTest::newRow("second of three") << 3 << 1 << true << true;
        QTest::newRow("last of three") << 3 << 2 << true << false;
    }
    void arrowButtons()
    {
        QFETCH(int, photos);
        QFETCH(int, selected);
        QFETCH(bool, left);
        QFETCH(bool, right);
        Fixture f(m_program.path());
        QStringList paths;
        // The photos are named p0.png, p1.png, and so on; the names are shared with other tests
        // run in the same object.
        for (int i = 0; i < photos; ++i)
            paths << solid(QStringLiteral("p%1.png").arg(i).toLatin1().constData());
        f.addPhotos(paths);
        if (selected >= 0)
            f.photos()->setCurrentIndex(selected);
        QCOMPARE(f.child<QPushButton>("cmdPreviewLeft")->isEnabled(), left);
        QCOMPARE(f.child<QPushButton>("cmdPreviewRight")->isEnabled(), right);
        // The preview photo's position counts from 1, so it is the chosen index plus one, or 0
        // when there is no photo.
        QCOMPARE(f.window.previewPhotoPosition(), selected + 1);
        QCOMPARE(f.window.previewPhotoPath(), selected >= 0 ? paths[selected] : QString());
        if (right) {
            f.child<QPushButton>("cmdPreviewRight")->click();
            QCOMPARE(f.photos()->currentIndex(), selected + 1);
        }
        if (left) {
            // The right arrow has moved the choice on, so it is set back before testing the left
            // arrow.
            f.photos()->setCurrentIndex(selected);
            f.child<QPushButton>("cmdPreviewLeft")->click();
            QCOMPARE(f.photos()->currentIndex(), selected - 1);
        }
        QVERIFY(f.waitForPreview());
    }

    void largePhotoKeepsTheWindowLive()
    {
        const QString path = m_files.filePath(QStringLiteral("large.jpg"));
        // A 6000 by 4000 photo, large enough that the five filters take a while.
        QVERIFY(kelbrin::test::writeTestImage(path, QSize(6000, 4000)));
        Fixture f(m_program.path());
        f.window.chain()
            = { { "Blur", "2", true }, { "Sepia", "0", true }, { "Brightness", "20", true },
                  { "Add Border", "10;255", true }, { "Sharpen", "1", true } };
        f.window.refreshChainList();

        int ticks = 0;
        // The timer counts event loop turns every 5 ms; two or more ticks during the preview show
        // the window kept handling events while the photo was processed.
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(5);
        QSignalSpy progress(f.window.progressBar(), &QProgressBar::valueChanged);
        f.addPhotos({ path });
        // The request returns at once; the work goes on behind it.
        QVERIFY(f.page->isPreviewUpdating());
        QVERIFY(f.waitForPreview(300000));
        timer.stop();
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        QVERIFY(!progress.isEmpty());
        // The progress bar's last value is 5, one for each of the chain's five entries.
        QCOMPARE(progress.last().first().toInt(), 5);
        // Computed on the full-size photo: the border adds 10 pixels a side.
        QCOMPARE(f.viewer()->imageSize(), QSize(6020, 4020));
        // The viewer reports the full 6020 size while the image it holds is no wider than 4096.
        QVERIFY(f.viewer()->image().width() <= 4096);
    }

    void supersededComputationStops()
    {
        // Told to stop after the first entry: the rest is not computed and
        // nothing is handed back.
        const QString path = solid("stop.png", QSize(400, 300));
        const QList<FilterEntry> chain
            = { { "Sepia", "0", true }, { "Blur", "10", true }, { "Emboss", "3", true } };
        // The callback sets the flag after the first entry, so the computation sees it before
        // starting the second.
        std::atomic<bool> cancel(false);
        QList<int> done;
        const gui::ChainPreviewResult stopped
            = gui::computeChainPreview(path, chain, QSize(800, 800), &cancel, [&](int n) {
                  done << n;
                  cancel = true;
              });
        QCOMPARE(done, QList<int> { 1 });
        // A stopped computation reports neither an opened photo nor an error.
        QVERIFY(!stopped.opened);
        QVERIFY(stopped.error.isEmpty());

        // With no flag and no callback the whole chain runs. 400 by 300 is fitted into 200 by 200
        // by halving both sides, giving 200 by 150 while fullSize stays 400 by 300.
        const gui::ChainPreviewResult whole
            = gui::computeChainPreview(path, chain, QSize(200, 200));
        QVERIFY(whole.opened);
        QCOMPARE(whole.fullSize, QSize(400, 300));
        QCOMPARE(whole.image.size(), QSize(200, 150));
    }

    void lastRequestWins()
    {
        const QString large = m_files.filePath(QStringLiteral("large-first.jpg"));
        QVERIFY(kelbrin::test::writeTestImage(large, QSize(3000, 2000)));
        // The large photo is first, so it is the first previewed; the two small ones come after
        // it.
        const QStringList paths
            = { large, solid("b.png", QSize(500, 250)), solid("c.png", QSize(350, 350)) };
        Fixture f(m_program.path());
        auto* previewer = f.page->findChild<gui::ChainPreviewer*>();
        QVERIFY(previewer);
        const QString status = f.window.statusLabel()->text();
        f.window.chain()
            = { { "Sepia", "0", true }, { "Blur", "10", true }, { "Emboss", "1", true } };
        f.window.refreshChainList();
        // Counts previews that reach the viewer; stale answers dropped by the page are not
        // counted.
        QSignalSpy shown(f.page, &gui::FilterPage::chainPreviewShown);
        f.addPhotos(paths);
        // The large photo's preview is under way (its first entry is done)
        // when three quick requests follow.
        QTRY_VERIFY_WITH_TIMEOUT(f.window.progressBar()->value() >= 1, 60000);
        f.photos()->setCurrentIndex(1);
        f.photos()->setCurrentIndex(2);
        f.list()->item(2)->setCheckState(Qt::Unchecked);
        QVERIFY(f.waitForPreview());
        // Every request made, the large photo's included, has come back from
        // the worker (shown or dropped): a stale answer would be counted here.
        QTRY_COMPARE_WITH_TIMEOUT(previewer->pending(), 0, 60000);
        // Only the last request, c.png with Emboss unticked, is shown; the two it superseded are
        // dropped.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(f.viewer()->imageSize(), QSize(350, 350));
        QCOMPARE(f.window.previewPhotoPath(), paths[2]);
        QVERIFY(f.window.progressBar()->isHidden());
        QCOMPARE(f.window.statusLabel()->text(), status);
    }

    // The resize box tells the size the preview's photo is saved at, after
    // the chain (a crop) and the resize.
    void resizeBoxTellsTheSizeOfThePreviewsPhoto()
    {
        Fixture f(m_program.path());
        // The crop keeps 1200 by 800 of the 3000 by 2000 photo.
        f.window.chain() = { { "Crop", "0;0;1200;800", true } };
        f.window.refreshChainList();
        f.addPhotos({ solid("camera-sized.png", QSize(3000, 2000)) });
        QVERIFY(f.waitForPreview());
        auto* result = f.window.findChild<QLabel*>(QStringLiteral("lblResultSize"));
        QVERIFY(result);
        // With the first resize choice the label is empty.
        QVERIFY(result->text().isEmpty()); // "Original Size"
        f.window.findChild<QComboBox*>(QStringLiteral("cboResize"))->setCurrentIndex(1);
        f.window.findChild<QComboBox*>(QStringLiteral("cboFitMode"))->setCurrentIndex(2);
        auto* width = f.window.findChild<QLineEdit*>(QStringLiteral("txtCustomWidth"));
        // With these choices and a width of 600 the 1200 by 800 crop is halved: 600 by 400.
        width->setText(QStringLiteral("600"));
        QCOMPARE(result->text(), QString::fromUtf8("\u2192 600 \u00d7 400 px"));
    }

    void zoomMenuOpensOnRightClick()
    {
        Fixture f(m_program.path());
        auto* menu = f.child<QMenu>("mnuPhotoPreviewMenu2");
        QStringList seen;
        for (QAction* a : menu->actions())
            seen << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + '=' + a->text());
        QCOMPARE(seen,
            QStringList({ "mnuZoomin2=Zoom In", "mnuZoomOut2=Zoom Out", "-",
                "mnuZoomFull2=Zoom Full", "mnuZoomFullAspectRatio2=Zoom Full (aspect ratio)" }));
        // The aspect-ratio zoom is the one checked when the page first shows.
        QVERIFY(f.child<QAction>("mnuZoomFullAspectRatio2")->isChecked());
        QVERIFY(!f.child<QAction>("mnuZoomFull2")->isChecked());
        // The signal is emitted directly, as the viewer does on a right click, with the point in
        // screen coordinates.
        Q_EMIT f.viewer()->rightClicked(f.viewer()->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        // The photo page's zoom menu is another one.
        QVERIFY(f.child<QMenu>("mnuPhotoPreviewMenu") != menu);
    }

    void zoomRule_data()
    {
        // Each row gives the photo's size, which zoom action is triggered, and the viewer's zoom
        // mode expected after it.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("mode");
        // A small photo gets the same mode from either action; only the large one is told apart.
        QTest::newRow("small, full") << QSize(60, 40) << true << 1;
        QTest::newRow("small, aspect") << QSize(60, 40) << false << 1;
        QTest::newRow("large, full") << QSize(3000, 200) << true << 6;
        QTest::newRow("large, aspect") << QSize(3000, 200) << false << 2;
    }
    void zoomRule()
    {
        QFETCH(QSize, size);
        QFETCH(bool, full);
        QFETCH(int, mode);
        Fixture f(m_program.path());
        // The file takes its name from the data row, so each row writes its own photo rather than
        // reusing one of another size.
        f.addPhotos({ solid((QByteArray(QTest::currentDataTag()) + ".png").constData(), size) });
        QVERIFY(f.waitForPreview());
        QSignalSpy modes(f.page, &gui::FilterPage::zoomModeChanged);
        f.child<QAction>(full ? "mnuZoomFull2" : "mnuZoomFullAspectRatio2")->trigger();
        QCOMPARE(f.viewer()->zoomMode(), mode);
        // The page's signal carries the same mode the viewer took.
        QCOMPARE(modes.last().first().toInt(), mode);
        QCOMPARE(f.child<QAction>("mnuZoomFull2")->isChecked(), full);
        QCOMPARE(f.child<QAction>("mnuZoomFullAspectRatio2")->isChecked(), !full);
    }

    void pdfPreviewsItsFirstPage()
    {
        const QString path = m_files.filePath(QStringLiteral("doc.pdf"));
        // A page of 144 by 72 points is 2 by 1 inches; the document has two pages.
        QVERIFY(kelbrin::test::writeTestPdf(path, QSizeF(144, 72), 2));
        Fixture f(m_program.path());
        f.window.chain() = { { "Add Border", "5;0", true } };
        f.window.refreshChainList();
        f.addPhotos({ path });
        QVERIFY(f.waitForPreview());
        // 2 x 1 inch at 110 dpi, with the border.
        QCOMPARE(f.page->previewPhotoSize(), QSize(220, 110));
        // The border adds 5 pixels a side: 220 by 110 becomes 230 by 120.
        QCOMPARE(f.viewer()->imageSize(), QSize(230, 120));
    }

    // The preview photo chooser lists the grid's photos in the grid's order
    // after every change the photo page makes to the list, and keeps the
    // first photo as the preview photo.
    void chooserFollowsThePhotoList()
    {
        Fixture f(m_program.path());
        const auto chooser = [&f] {
            QStringList items;
            for (int i = 0; i < f.photos()->count(); ++i)
                items << f.photos()->itemText(i);
            return items;
        };
        const QStringList chosen = { solid("a.png"), solid("b.png") };
        // The next open-files dialog answers with these two paths.
        f.answers.answerFiles(chosen);
        f.child<QAction>("mnuAddPhoto")->trigger();
        QCOMPARE(chooser(), chosen);
        QCOMPARE(f.window.previewPhotoPath(), chosen[0]);

        const QString dropped = solid("c.png");
        f.window.photoPage()->addDroppedFiles({ dropped });
        // A dropped file goes at the end of the chooser, after the two added ones.
        QCOMPARE(chooser(), chosen + QStringList { dropped });

        auto* grid = f.child<QAbstractItemView>("lvPhoto");
        // Selecting the grid's first row and removing it takes a.png away; the preview photo moves
        // to the next one, b.png.
        grid->selectionModel()->select(f.window.photoModel()->index(0, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        f.child<QAction>("mnuRemoveSelected")->trigger();
        QCOMPARE(chooser(), (QStringList { chosen[1], dropped }));
        QCOMPARE(f.window.previewPhotoPath(), chosen[1]);

        // Removing every photo empties the chooser and clears the preview photo path.
        f.child<QAction>("mnuRemoveAll")->trigger();
        QVERIFY(chooser().isEmpty());
        QCOMPARE(f.window.previewPhotoPath(), QString());
        QVERIFY(f.waitForPreview());
    }

    // A photo that cannot be read shows no picture and says why, rather
    // than leaving the previous photo or an empty white box.
    void unreadablePhotoLeavesViewerEmpty()
    {
        const QString path = m_files.filePath(QStringLiteral("broken.jpg"));
        // Text, not image data, behind a .jpg name.
        kelbrin::test::writeFile(path, "not a photo");
        Fixture f(m_program.path());
        f.addPhotos({ solid("one.png"), path });
        QVERIFY(f.waitForPreview());
        QVERIFY(f.viewer()->hasImage());
        QVERIFY(f.viewer()->message().isEmpty());
        // Choosing the broken file starts a preview that cannot open the photo.
        f.photos()->setCurrentIndex(1);
        QVERIFY(f.waitForPreview());
        QVERIFY(!f.viewer()->hasImage());
        // The viewer's message names the file that could not be read.
        QVERIFY2(f.viewer()->message().contains(QLatin1String("broken.jpg")),
            qPrintable(f.viewer()->message()));
        // Removing every photo empties the chooser and the preview.
        f.window.photoPage()->removeAll();
        QCOMPARE(f.photos()->count(), 0);
        QVERIFY(!f.viewer()->hasImage());
        QVERIFY(f.viewer()->message().isEmpty());
        QCOMPARE(f.window.previewPhotoPath(), QString());
    }
};

KELBRIN_GUI_TEST_MAIN(FilterPageTest)
#include "tst_filterpage.moc"
