// The filter editor window: opening for a new entry and for an existing one,
// the preview computed off the GUI thread, OK, Cancel and Reset, and the
// value strings its panels write and read back.
#include "core/filters/catalogue.h"
#include "core/photos/photopaths.h"
#include "gui/app/mainwindow.h"
#include "gui/editor/croppanel.h"
#include "gui/editor/editorinputs.h"
#include "gui/editor/editorpreview.h"
#include "gui/editor/filtereditor.h"
#include "gui/editor/settingspanel.h"
#include "gui/editor/watermarkimagepanel.h"
#include "gui/filters/chainpreview.h"
#include "gui/filters/filterpage.h"
#include "gui/photos/photopage.h"
#include "gui/viewer/imageviewer.h"
#include "support/guitestsupport.h"
#include "support/recordingwindow.h"
#include "support/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using kelbrin::FilterEntry;
using kelbrin::FilterKind;
using kelbrin::test::ScriptedDialogs;
namespace gui = kelbrin::gui;
namespace editor = kelbrin::gui::editor;

namespace {

// Every editor opened through the Editor helper starts in this zoom mode; the chain-preview zoom
// test instead checks that an editor opened from the main window takes the page's mode.
constexpr int kZoomFit = gui::ImageViewer::ZoomFit;

// Fills a whole image with one colour and saves it; QImage::save picks the file format from the
// path's suffix, and the returned bool says whether the write succeeded.
bool writeSolid(const QString& path, const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return image.save(path);
}

// Black and white squares of 8 pixels: filters that work on detail change it.
bool writeChecker(const QString& path, const QSize& size)
{
    QImage image(size, QImage::Format_RGB888);
    // A pixel is white when its column square plus its row square is odd: (9, 0) gives 1 + 0 = 1,
    // white; (9, 8) gives 1 + 1 = 2, black.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, ((x / 8 + y / 8) % 2) ? Qt::white : Qt::black);
    }
    return image.save(path);
}

// Compares red, green and blue only, each within an inclusive tolerance; with the default 3, (55,
// 195, 235) matches (57, 193, 238) but not (59, 195, 235).
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor centreOf(const gui::ImageViewer* viewer)
{
    const QImage& image = viewer->image();
    // Integer halves pick the centre pixel: a 160 x 120 picture is read at (80, 60), a 1600 x 1200
    // one at (800, 600).
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// One editor window, shown without a modal loop, answering dialogs from a script.
struct Editor {
    // Dialog answers queued by a test; recorded failures and unused answers are checked when the
    // Editor is destroyed.
    ScriptedDialogs answers;
    // Declared after answers and before window, so it is built once the script exists and is
    // destroyed only after the window, for the window's whole life.
    gui::ScopedDialogs seam { &answers };
    editor::FilterEditorWindow window;

    // Runs when a test's Editor leaves scope, so every test checks its script without a line of
    // its own; QVERIFY2 returns on its first failure, so an unused answer is reported only when no
    // failure was recorded.
    ~Editor()
    {
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join('\n')));
        QVERIFY2(answers.scriptUsedUp(), "a scripted answer was not asked for");
    }

    // findChild searches all descendants of the window by object name; a missing control yields
    // nullptr after a warning that names it, so a renamed control shows in the log before the test
    // uses the pointer.
    template<class T = QWidget> T* child(const char* name) const
    {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qWarning("no control %s", name);
        return found;
    }
    QSlider* slider(const char* name) const { return child<QSlider>(name); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    QComboBox* list(const char* name) const { return child<QComboBox>(name); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    // The tests treat GdViewer1 as the untouched photo and GdViewer2 as the filtered one.
    gui::ImageViewer* original() const { return child<gui::ImageViewer>("GdViewer1"); }
    gui::ImageViewer* modified() const { return child<gui::ImageViewer>("GdViewer2"); }

    // The window is prepared before it is shown; show() is not exec(), so the test keeps running
    // while the window is open.
    void openNew(FilterKind kind, const QString& photo)
    {
        window.prepareNew(kind, photo, kZoomFit);
        window.show();
    }
    void openEdit(FilterKind kind, const QString& value, const QString& photo)
    {
        // value is the entry's stored value string, in the same layout OK returns.
        window.prepareEdit(kind, value, photo, kZoomFit);
        window.show();
    }
    bool waitForPreview()
    {
        // qWaitFor keeps processing events while it polls, so results queued from the worker reach
        // the window; false after 120 s lets callers fail through QVERIFY.
        return QTest::qWaitFor([this] { return !window.isPreviewBusy(); }, 120000);
    }
    // OK's value string, "<none>" when it adds nothing.
    QString ok()
    {
        button("cmdOK")->click();
        return window.result().value_or(QStringLiteral("<none>"));
    }
    // The names of the visible panels of gbSettings.
    QStringList visiblePanels() const
    {
        // Only panels whose isVisible is true count, which needs the window shown; the tests call
        // this after openNew.
        QStringList names;
        for (editor::SettingsPanel* panel : window.findChildren<editor::SettingsPanel*>()) {
            if (panel->isVisible())
                names << panel->objectName();
        }
        return names;
    }
    void type(const char* name, const QString& text)
    {
        QLineEdit* box = edit(name);
        // Selecting all and erasing with Backspace, then typing key by key, sends each character
        // through the box's own input rules, unlike setText: typing "-1.5a+ 7" into a crop box
        // leaves "157".
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
};

// Sets an editor's controls, a row of a test table.
using EditorSettings = std::function<void(Editor&)>;

// A main window with photos on its filter page and the editor plugged in.
struct MainFixture {
    // Answers for the dialogs the main window and the editors it opens may raise.
    ScriptedDialogs answers;
    // As in Editor, the seam is built after the script and outlives the window declared below it.
    gui::ScopedDialogs seam { &answers };
    kelbrin::test::RecordingWindow window;
    // Found by type among the main window's children; members are initialised in declaration
    // order, so window exists before these lookups run.
    gui::FilterPage* page;
    gui::ChainPreviewer* previewer;

    explicit MainFixture(const QString& programFolder)
        : window(gui::MainWindow::Options { programFolder })
        , page(window.findChild<gui::FilterPage*>())
        , previewer(window.findChild<gui::ChainPreviewer*>())
    {
        // The window is sized and switched to its filter page before it is shown.
        window.resize(1100, 720);
        window.showFilterPage();
        window.show();
    }
    // Checks only recorded failures, not that every scripted answer was used.
    ~MainFixture()
    {
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join('\n')));
    }
    void addPhoto(const QString& path)
    {
        // The record gets the file's base name, "main" for main.png; updatePhotoPreviewCombo then
        // lets the filter page preview the new photo.
        window.photoPage()->addRecord(
            QFileInfo(path).completeBaseName(), QStringLiteral("PNG"), QStringLiteral("0 %"), path);
        window.filterPage()->updatePhotoPreviewCombo();
    }
    bool waitForChainPreview()
    {
        // Polls with events processed for up to 60 s until the filter page's preview is no longer
        // updating.
        return QTest::qWaitFor([this] { return !page->isPreviewUpdating(); }, 60000);
    }
    // Runs `inside` on the editor window once its modal loop runs.
    static void whenEditorOpens(std::function<void(editor::FilterEditorWindow*)> inside)
    {
        // The editor is opened with a modal loop, so the call that opens it blocks; this
        // zero-delay timer, queued first, fires inside that loop, when activeModalWidget is the
        // editor. inside must close the window with OK, Cancel or Return, or the opening call
        // never returns.
        QTimer::singleShot(0, qApp, [inside] {
            auto* window
                = qobject_cast<editor::FilterEditorWindow*>(QApplication::activeModalWidget());
            // QVERIFY here returns only from this lambda, not from the test function.
            QVERIFY(window);
            inside(window);
        });
    }
};

} // namespace

// Photos are written into m_files; m_program is handed to MainFixture as the program folder;
// QTemporaryDir removes both when the test object is destroyed.
class FilterEditorTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_files;
    QTemporaryDir m_program;

    // Written once per name and reused afterwards: a later call with the same name gets the first
    // file whatever size or colour it passes, so a name must always be asked for with the same
    // arguments.
    QString photo(const char* name, const QSize& size = QSize(160, 120),
        const QColor& colour = QColor(200, 60, 20))
    {
        const QString path = m_files.filePath(QLatin1String(name));
        if (!QFileInfo::exists(path))
            writeSolid(path, size, colour);
        return path;
    }

    QString checker(const char* name, const QSize& size = QSize(160, 120))
    {
        // Same caching by name as photo, for checker images.
        const QString path = m_files.filePath(QLatin1String(name));
        if (!QFileInfo::exists(path))
            writeChecker(path, size);
        return path;
    }

private Q_SLOTS:
    // --- the window ----------------------------------------------------------------------

    void windowAndCaptions()
    {
        // A new Hue / Saturation entry checks the window's names and captions; a second editor
        // then checks the "Edit " prefix for an existing entry.
        Editor e;
        e.openNew(FilterKind::HueSaturation, photo("small.png"));
        QCOMPARE(e.window.objectName(), QStringLiteral("frmPreviewFilter"));
        QCOMPARE(e.window.windowTitle(), QStringLiteral("Hue / Saturation"));
        QVERIFY(e.window.isModal());
        // Fixed size: no resizing, no minimise or maximise box.
        QCOMPARE(e.window.minimumSize(), e.window.maximumSize());
        QVERIFY(!(e.window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(e.window.windowFlags() & Qt::WindowMinimizeButtonHint));
        // Each of the three buttons uses its own caption as its tooltip.
        for (const char* name : { "cmdReset", "cmdOK", "cmdCancel" })
            QCOMPARE(e.button(name)->toolTip(), e.button(name)->text());
        QCOMPARE(e.button("cmdReset")->text(), QStringLiteral("Reset"));
        QVERIFY(e.child<QProgressBar>("ProgressBar1")->isHidden());
        QCOMPARE(e.child<QWidget>("gbSettings")->property("title").toString(),
            QStringLiteral("Settings"));
        QCOMPARE(e.visiblePanels(), QStringList { "gbHueSaturation" });
        // Waiting before the Editor leaves scope means no computation is still running when its
        // window is destroyed; most tests end the same way.
        QVERIFY(e.waitForPreview());

        Editor edit;
        // "1;2;3" is a Hue / Saturation value string of three fields, as the value-string table
        // below also shows.
        edit.openEdit(FilterKind::HueSaturation, QStringLiteral("1;2;3"), photo("small.png"));
        QCOMPARE(edit.window.windowTitle(), QStringLiteral("Edit Hue / Saturation"));
        QVERIFY(edit.waitForPreview());
    }

    // The window, a fixed size, fits the screen it opens on with its
    // buttons (a small screen, or 1920 x 1080 at scale 2): the pictures give
    // up size for it; where there is room they have their full size.
    void fitsTheScreenItOpensOn()
    {
        Editor e;
        e.openNew(FilterKind::WatermarkText, photo("small.png"));
        // The room is the screen's available area less 16 x 48 pixels; the window must fit in it
        // whatever the screen.
        const QSize room = e.window.screen()->availableGeometry().size() - QSize(16, 48);
        QVERIFY2(e.window.width() <= room.width() && e.window.height() <= room.height(),
            qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                           .arg(e.window.width())
                           .arg(e.window.height())
                           .arg(room.width())
                           .arg(room.height())));
        for (const char* name : { "cmdReset", "cmdOK", "cmdCancel" })
            QVERIFY(e.window.rect().contains(e.button(name)->geometry()));
        // The two pictures share the space equally and keep at least 100 pixels of height each.
        QCOMPARE(e.original()->size(), e.modified()->size());
        QVERIFY(e.original()->height() >= 100);
        QVERIFY(e.waitForPreview());
    }

    void everyKindShowsItsOwnPanel_data()
    {
        // The kind is carried as an int and cast back to FilterKind in the test; each row is named
        // after the catalogue's display name.
        QTest::addColumn<int>("kind");
        for (const kelbrin::FilterKindInfo& info : kelbrin::filterCatalogue())
            QTest::newRow(info.displayName) << int(info.kind);
    }
    void everyKindShowsItsOwnPanel()
    {
        QFETCH(int, kind);
        const kelbrin::FilterKindInfo& info = kelbrin::filterInfo(FilterKind(kind));
        Editor e;
        // No photo is passed: the panel and the caption depend on the kind alone.
        e.openNew(info.kind, QString());
        QCOMPARE(e.visiblePanels(), QStringList { QString::fromLatin1(info.panel) });
        QCOMPARE(e.window.windowTitle(), QString::fromLatin1(info.displayName));
    }

    void defaultsOfTheLists()
    {
        Editor e;
        e.openNew(FilterKind::Date, QString());
        QCOMPARE(e.list("cboDateUse")->currentText(), QStringLiteral("Current Date"));
        QCOMPARE(e.list("cboDateFormat")->currentText(), QStringLiteral("mm/dd/yyyy"));
        // 17 font sizes, with "10" chosen by default.
        QCOMPARE(e.list("cboDateFontSize")->count(), 17);
        QCOMPARE(e.list("cboDateFontSize")->currentText(), QStringLiteral("10"));
        // Lists on hidden panels are filled too: the border list holds 51 entries, the last "50",
        // and a stored width is read as an index into it, so "51" falls outside and loads as 0.
        QCOMPARE(e.list("cboBorderWidth")->count(), 51);
        QCOMPARE(e.list("cboBorderWidth")->itemText(50), QStringLiteral("50"));
        // The black-and-white list has 4 entries and starts with no current text.
        QCOMPARE(e.list("cboBlackAndWhiteMode")->currentText(), QString());
        QCOMPARE(e.list("cboBlackAndWhiteMode")->count(), 4);

        // The default font: Arial, or the family that stands in for it.
        QComboBox* fonts = e.list("cboDateFontType");
        QVERIFY(fonts->count() > 0);
        // Collects the font list's item texts once, so the default can be checked against what the
        // list actually offers.
        const QStringList families = [&] {
            QStringList all;
            for (int i = 0; i < fonts->count(); ++i)
                all << fonts->itemText(i);
            return all;
        }();
        // Arial if the list has it, else the family Qt resolves for an Arial request; when neither
        // is listed the list must simply start at index 0.
        const QString expected = families.contains(QStringLiteral("Arial"))
            ? QStringLiteral("Arial")
            : QFontInfo(QFont(QStringLiteral("Arial"))).family();
        if (families.contains(expected))
            QCOMPARE(fonts->currentText(), expected);
        else
            QCOMPARE(fonts->currentIndex(), 0);
        // The watermark text panel starts on the same font as the date panel.
        QCOMPARE(e.list("cboCommentFont")->currentIndex(), fonts->currentIndex());
        QCOMPARE(e.window.previewRequests(), 0); // no photo, nothing computed
        // The Date string has eleven fields: the indexes of cboDateUse (3, "Current Date") and
        // cboDateFormat (1, "mm/dd/yyyy"), the font family, the size "10", two False flags, colour
        // 0, anti-alias 0, the position LeftTop, the font's index, and 2, the index of size "10"
        // in its list.
        QCOMPARE(e.ok(),
            QStringLiteral("3;1;%1;10;False;False;0;0;LeftTop;%2;2")
                .arg(fonts->currentText())
                .arg(fonts->currentIndex()));
    }

    // --- opening ---------------------------------------------------------------------------

    void noSettingsOpensAppliedAndBlurOpensUnfiltered()
    {
        // Sepia has no settings: it is applied as soon as the window opens.
        const QColor colour(200, 60, 20);
        Editor sepia;
        sepia.openNew(FilterKind::Sepia, photo("solid.png"));
        // With no settings there is nothing to reset, so Reset is disabled.
        QVERIFY(!sepia.button("cmdReset")->isEnabled());
        // The bar shows at once because the computation began on opening; it hides when the result
        // arrives.
        QVERIFY(sepia.child<QProgressBar>("ProgressBar1")->isVisible());
        QVERIFY(sepia.waitForPreview());
        QVERIFY(sepia.child<QProgressBar>("ProgressBar1")->isHidden());
        QVERIFY(near(centreOf(sepia.original()), colour));
        // Sepia moves some channel of the centre more than 10 from (200, 60, 20), while the
        // original stays within 3 of it.
        QVERIFY(!near(centreOf(sepia.modified()), colour, 10));
        QCOMPARE(sepia.ok(), QStringLiteral("0"));

        // Edited, it is applied at once as well.
        Editor edited;
        edited.openEdit(FilterKind::Negative, QStringLiteral("0"), photo("solid.png"));
        QVERIFY(!edited.button("cmdReset")->isEnabled());
        QVERIFY(edited.waitForPreview());
        // The negative of (200, 60, 20) is (255 - 200, 255 - 60, 255 - 20) = (55, 195, 235).
        QVERIFY(near(centreOf(edited.modified()), QColor(55, 195, 235)));

        Editor blur;
        blur.openNew(FilterKind::Blur, photo("solid.png"));
        QVERIFY(blur.waitForPreview());
        // Blur has a repeat count, so Reset is enabled, and the window opens with nothing
        // computed: the filtered picture is the photo itself at its full 160 x 120.
        QVERIFY(blur.button("cmdReset")->isEnabled());
        QCOMPARE(blur.window.previewRequests(), 0);
        QCOMPARE(blur.modified()->image(), blur.original()->image());
        QCOMPARE(blur.modified()->imageSize(), QSize(160, 120));
    }

    void cropOpensWithThePhotoSize()
    {
        const QString path = photo("crop.png", QSize(1600, 1200));
        Editor add;
        add.openNew(FilterKind::Crop, path);
        QCOMPARE(add.child<QLabel>("lblCropOrignalSize")->text(),
            QStringLiteral("Original Image Size: 1600 x 1200"));
        // A new crop covers the whole 1600 x 1200 photo, written left;top;width;height.
        QCOMPARE(add.window.valueString(), QStringLiteral("0;0;1600;1200"));
        QVERIFY(add.waitForPreview());
        QCOMPARE(add.window.previewRequests(), 0); // filling the boxes computes nothing

        Editor edit;
        edit.openEdit(FilterKind::Crop, QStringLiteral("10;20;300;200"), path);
        QCOMPARE(edit.child<QLabel>("lblCropOrignalSize")->text(),
            QStringLiteral("Original Image Size: 1600 x 1200"));
        QCOMPARE(edit.edit("txtCropLeft")->text(), QStringLiteral("10"));
        QCOMPARE(edit.edit("txtCropTop")->text(), QStringLiteral("20"));
        QCOMPARE(edit.edit("txtCropWidth")->text(), QStringLiteral("300"));
        QCOMPARE(edit.edit("txtCropHeight")->text(), QStringLiteral("200"));
        auto* crop = edit.child<editor::CropPanel>("gbCrop");
        // Loading the boxes from the value string leaves this remembered text empty.
        QVERIFY(crop->strCropLeftValue.isEmpty());
        QVERIFY(edit.waitForPreview());
        // Editing computes once, for the stored rectangle, so the filtered picture is the 300 x
        // 200 cut while the original keeps the photo's size.
        QCOMPARE(edit.window.previewRequests(), 1);
        QCOMPARE(edit.modified()->imageSize(), QSize(300, 200));
        QCOMPARE(edit.original()->imageSize(), QSize(1600, 1200));

        // A PDF: its first page at the resolution the viewers use.
        const QString pdf = m_files.filePath(QStringLiteral("page.pdf"));
        // A 144 x 72 point PDF; the crop label and the viewer report the pixel size of its first
        // page as rendered, 220 x 110.
        QVERIFY(kelbrin::test::writeTestPdf(pdf, QSizeF(144, 72), 2));
        Editor page;
        page.openNew(FilterKind::Crop, pdf);
        QCOMPARE(page.child<QLabel>("lblCropOrignalSize")->text(),
            QStringLiteral("Original Image Size: 220 x 110"));
        QVERIFY(page.waitForPreview());
        QCOMPARE(page.original()->imageSize(), QSize(220, 110));

        // Reset: the whole photo again.
        edit.button("cmdReset")->click();
        // Reset on the earlier edit editor goes back to the whole photo, and one more computation
        // gives the full 1600 x 1200.
        QCOMPARE(edit.window.valueString(), QStringLiteral("0;0;1600;1200"));
        QVERIFY(edit.waitForPreview());
        QCOMPARE(edit.modified()->imageSize(), QSize(1600, 1200));
    }

    void editingWithoutAPhoto()
    {
        // The job has no photos: no images, but the entry's settings stand
        // and OK stores them, the crop rectangle included.
        Editor crop;
        // With no photo the label has nothing after its colon, and the stored rectangle is not
        // replaced by a photo size.
        crop.openEdit(FilterKind::Crop, QStringLiteral("10;20;300;200"), QString());
        QCOMPARE(crop.child<QLabel>("lblCropOrignalSize")->text(),
            QStringLiteral("Original Image Size:"));
        QVERIFY(!crop.original()->hasImage());
        QCOMPARE(crop.ok(), QStringLiteral("10;20;300;200"));

        Editor wave;
        // "7;8" comes back through OK unchanged with no picture loaded.
        wave.openEdit(FilterKind::VerticalWave, QStringLiteral("7;8"), QString());
        QVERIFY(!wave.modified()->hasImage());
        QCOMPARE(wave.ok(), QStringLiteral("7;8"));
    }

    void unreadablePhotoShowsNothing()
    {
        const QString path = m_files.filePath(QStringLiteral("broken.png"));
        // A .png file holding plain text cannot be read as an image.
        QVERIFY(kelbrin::test::writeFile(path, "not a picture"));
        Editor e;
        e.openNew(FilterKind::Brightness, path);
        // The slider still works: OK reports its value even though neither picture has an image.
        e.slider("sld100")->setValue(30);
        QVERIFY(e.waitForPreview());
        QVERIFY(!e.original()->hasImage());
        QVERIFY(!e.modified()->hasImage());
        QCOMPARE(e.ok(), QStringLiteral("30"));
    }

    void dateOpensDrawn()
    {
        Editor e;
        e.openNew(FilterKind::Date, photo("white.png", QSize(200, 80), Qt::white));
        // Date, unlike Blur, requests a computation on opening, so the drawn date shows straight
        // away.
        QCOMPARE(e.window.previewRequests(), 1);
        QVERIFY(e.waitForPreview());
        QVERIFY(e.modified()->image() != e.original()->image());
        // LeftTop is the pressed position at first.
        QVERIFY(e.button("cmdDateLeftTop")->isChecked());
    }

    // --- through the main window -----------------------------------------------------------

    void okAppendsOneTickedEntry()
    {
        // A main window over a fresh program folder with one photo; once its chain preview settles
        // the modified flag is cleared, so the editor's effect on it can be seen.
        MainFixture f(m_program.path());
        f.addPhoto(photo("main.png"));
        QVERIFY(f.waitForChainPreview());
        f.window.setModified(false);
        // The previewer's ticket grows by one with each refresh of the chain preview, so the
        // difference from this snapshot counts refreshes.
        const quint64 before = f.previewer->latestTicket();

        QString caption;
        // Queued before the menu action, which blocks in the editor's modal loop until the
        // callback presses OK.
        MainFixture::whenEditorOpens([&](editor::FilterEditorWindow* w) {
            caption = w->windowTitle();
            w->findChild<QSlider*>(QStringLiteral("sldGeneral"))->setValue(3);
            w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        f.window.findChild<QAction*>(QStringLiteral("mnuFilter_Blur"))->trigger();
        QCOMPARE(caption, QStringLiteral("Blur"));
        // A new entry is appended ticked, with the repeat count as its value string: name "Blur",
        // value "3", ticked true.
        QCOMPARE(f.window.chain(), QList<FilterEntry>({ { "Blur", "3", true } }));
        QCOMPARE(f.window.findChild<QListWidget*>(QStringLiteral("lstFilter"))->count(), 1);
        QVERIFY(f.window.isModified());
        // One refresh, after the window closed; the tick started none.
        QCOMPARE(f.previewer->latestTicket(), before + 1);
        QVERIFY(f.waitForChainPreview());

        // Cancel after moving a slider: nothing changes, nothing refreshes.
        f.window.setModified(false);
        // Moves the count to 7 and cancels; strResponse records the button used.
        MainFixture::whenEditorOpens([](editor::FilterEditorWindow* w) {
            w->findChild<QSlider*>(QStringLiteral("sldGeneral"))->setValue(7);
            w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            QCOMPARE(w->strResponse, QStringLiteral("Cancel"));
        });
        auto* list = f.window.findChild<QListWidget*>(QStringLiteral("lstFilter"));
        // Editing acts on the current row of lstFilter.
        list->setCurrentRow(0);
        f.window.findChild<QPushButton*>(QStringLiteral("cmdEditFilter"))->click();
        QCOMPARE(f.window.chain(), QList<FilterEntry>({ { "Blur", "3", true } }));
        // Still one refresh since the snapshot: Cancel started none.
        QCOMPARE(f.previewer->latestTicket(), before + 1);

        // Editing: the entry keeps its place, name and tick; the editor shows
        // the entry's count.
        f.window.chain().append({ "Sepia", "0", false });
        // The chain was changed directly, so the list widget must be rebuilt before row 0 can be
        // selected.
        f.window.refreshChainList();
        list->setCurrentRow(0);
        int shown = -1;
        // shown records what the editor loaded from the stored "3" before it is changed to 5.
        MainFixture::whenEditorOpens([&](editor::FilterEditorWindow* w) {
            auto* count = w->findChild<QSlider*>(QStringLiteral("sldGeneral"));
            shown = count->value();
            count->setValue(5);
            w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        f.window.findChild<QPushButton*>(QStringLiteral("cmdEditFilter"))->click();
        QCOMPARE(shown, 3);
        // The edited entry stays first and keeps its name and tick; the unticked Sepia after it is
        // untouched.
        QCOMPARE(f.window.chain(),
            QList<FilterEntry>({ { "Blur", "5", true }, { "Sepia", "0", false } }));
        QVERIFY(f.waitForChainPreview());

        // A double-click on an entry edits it; Return presses OK wherever
        // the keyboard is in the editor.
        list->setCurrentRow(1);
        // Row 1, Sepia, is current, but the double-click lands on row 0, so the entry edited is
        // the one double-clicked, and its caption is "Edit Blur".
        MainFixture::whenEditorOpens([&](editor::FilterEditorWindow* w) {
            caption = w->windowTitle();
            auto* count = w->findChild<QSlider*>(QStringLiteral("sldGeneral"));
            count->setFocus();
            count->setValue(6);
            // Return on the focused slider acts as OK.
            QTest::keyClick(count, Qt::Key_Return);
        });
        // (a widget's double-click comes after the press of its first click)
        const QPoint onEntry = list->visualItemRect(list->item(0)).center() + QPoint(20, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onEntry);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onEntry);
        QCOMPARE(caption, QStringLiteral("Edit Blur"));
        QCOMPARE(f.window.chain(),
            QList<FilterEntry>({ { "Blur", "6", true }, { "Sepia", "0", false } }));
        QVERIFY(f.waitForChainPreview());
    }

    void editorFollowsTheChainPreviewZoom()
    {
        // A 3000 x 2000 photo; full zoom turns the chain viewer's mode to ZoomStretch.
        MainFixture f(m_program.path());
        f.addPhoto(photo("zoom.png", QSize(3000, 2000)));
        QVERIFY(f.waitForChainPreview());
        f.page->setZoomFull(true);
        const int chainZoom
            = f.page->findChild<gui::ImageViewer*>(QStringLiteral("GdViewer2"))->zoomMode();
        QCOMPARE(chainZoom, int(gui::ImageViewer::ZoomStretch));
        QList<int> modes;
        // Both editor pictures must open in the mode the chain viewer had, not the Fit the Editor
        // helper uses.
        MainFixture::whenEditorOpens([&](editor::FilterEditorWindow* w) {
            for (const char* name : { "GdViewer1", "GdViewer2" })
                modes << w->findChild<gui::ImageViewer*>(QLatin1String(name))->zoomMode();
            w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
        f.window.findChild<QAction*>(QStringLiteral("mnuFilter_Soften"))->trigger();
        QCOMPARE(modes, QList<int>({ chainZoom, chainZoom }));
    }

    // The editor shows the photo after the chain's entries above the one
    // edited (the whole chain for a new entry); unticked ones are left out.
    void theEditorShowsThePhotoAfterTheEntriesAbove()
    {
        MainFixture f(m_program.path());
        const QColor colour(200, 60, 20);
        f.addPhoto(photo("above.png", QSize(160, 120), colour));
        // Negative ticked, Grayscale unticked, Brightness 20 ticked.
        f.window.chain() = { { "Negative", "0", true }, { "Grayscale", "0", false },
            { "Brightness", "20", true } };
        f.window.refreshChainList();
        QVERIFY(f.waitForChainPreview());
        const QColor negative(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
        // the original shows the photo as the entry receives it, exact at last
        const auto originalCentre = [](editor::FilterEditorWindow* w) {
            auto* picture = w->findChild<gui::ImageViewer*>(QStringLiteral("GdViewer1"));
            // The original picture is refined until its exact image arrives, so it is read only
            // once the preview is idle; on timeout an invalid QColor is returned.
            if (!QTest::qWaitFor([w] { return !w->isPreviewBusy(); }, 60000))
                return QColor();
            return centreOf(picture);
        };
        QColor editing, adding;
        MainFixture::whenEditorOpens([&](editor::FilterEditorWindow* w) {
            editing = originalCentre(w);
            w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
        // Editing row 2, Brightness: the entries above it are Negative and the unticked Grayscale,
        // so the original shows only the negative, (55, 195, 235).
        f.window.findChild<QListWidget*>(QStringLiteral("lstFilter"))->setCurrentRow(2);
        f.page->editSelectedFilter();
        QVERIFY2(near(editing, negative), qPrintable(editing.name()));

        MainFixture::whenEditorOpens([&](editor::FilterEditorWindow* w) {
            adding = originalCentre(w);
            w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
        // A new entry sees the whole ticked chain: Negative, then Brightness 20.
        f.window.findChild<QAction*>(QStringLiteral("mnuFilter_Soften"))->trigger();
        // 20 x 1.275 = 25.5, rounded to 26; added to (55, 195, 235) and capped at 255 it gives
        // (81, 221, 255).
        const int lift = qRound(20 * 1.275);
        QVERIFY2(
            near(adding,
                QColor(std::min(255, negative.red() + lift), std::min(255, negative.green() + lift),
                    std::min(255, negative.blue() + lift))),
            qPrintable(adding.name()));
        // Both editors were cancelled, so the job stays unmodified.
        QVERIFY(!f.window.isModified());
    }

    // The wheel zooms both pictures alike; 1:1 and Fit set the zoom.
    void zoomByWheelOneToOneAndFit()
    {
        Editor e;
        // A 1600 x 1200 checker fitted into the picture is shown below 1:1.
        e.openNew(FilterKind::Blur, checker("zoomed.png", QSize(1600, 1200)));
        QVERIFY(e.waitForPreview());
        gui::ImageViewer* left = e.original();
        gui::ImageViewer* right = e.modified();
        const double fitted = left->zoomFactor();
        QVERIFY(fitted < 1.0);
        // One notch of 120 upward in angleDelta, at the left viewport's centre; sending it to the
        // left picture alone must zoom both.
        QWheelEvent wheel(QPointF(left->viewport()->rect().center()),
            left->viewport()->mapToGlobal(QPointF(left->viewport()->rect().center())), QPoint(),
            QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(left->viewport(), &wheel);
        QVERIFY(left->zoomFactor() > fitted);
        QCOMPARE(right->zoomFactor(), left->zoomFactor());
        e.button("cmdZoomOwnSize")->click();
        QCOMPARE(left->zoomFactor(), 1.0);
        QCOMPARE(right->zoomFactor(), 1.0);
        // Scrolling the right picture moves the left one to the same position.
        right->horizontalScrollBar()->setValue(200);
        QCOMPARE(left->horizontalScrollBar()->value(), 200);
        e.button("cmdZoomFit")->click();
        QCOMPARE(left->zoomMode(), int(gui::ImageViewer::ZoomFit));
        QCOMPARE(right->zoomMode(), int(gui::ImageViewer::ZoomFit));
    }

    // --- the preview cycle ------------------------------------------------------------------

    void resetReturnsEveryPanelToItsDefaults()
    {
        const QString path = photo("wide.png", QSize(160, 120));
        Editor e;
        // The 160 x 120 photo, rotated 90 degrees clockwise, comes out 120 x 160.
        e.openNew(FilterKind::Rotate, path);
        e.button("cmdRotate90CW")->click();
        QVERIFY(e.waitForPreview());
        QCOMPARE(e.modified()->imageSize(), QSize(120, 160));
        // Hidden panels change too: Reset returns them all.
        e.slider("sldHue")->setValue(40);
        e.list("cboBorderWidth")->setCurrentIndex(9);
        e.edit("txtComment")->setText(QStringLiteral("words"));
        e.button("cmdCommentFontBold")->click();
        e.child<QCheckBox>("chkFlipVertical")->setChecked(true);
        e.list("cboDateUse")->setCurrentIndex(0);
        e.edit("txtWatermarkScale")->setText(QStringLiteral("40"));
        // Still the single request from the rotate button: the changes on panels hidden for Rotate
        // started no computation.
        QCOMPARE(e.window.previewRequests(), 1);

        e.button("cmdReset")->click();
        QCOMPARE(e.slider("sldRotate")->value(), 0);
        QCOMPARE(e.child<QLabel>("lblRotateValue")->text(), QStringLiteral("0"));
        QCOMPARE(e.slider("sldHue")->value(), 0);
        QCOMPARE(e.list("cboBorderWidth")->currentIndex(), 0);
        QCOMPARE(e.edit("txtComment")->text(), QString());
        QVERIFY(!e.button("cmdCommentFontBold")->isChecked());
        QVERIFY(!e.child<QCheckBox>("chkFlipVertical")->isChecked());
        // cboDateUse's default is index 3.
        QCOMPARE(e.list("cboDateUse")->currentIndex(), 3);
        QCOMPARE(e.edit("txtWatermarkScale")->text(), QStringLiteral("100"));
        QVERIFY(e.waitForPreview());
        // Reset makes the second request; with the angle back at 0 the result equals the photo
        // again.
        QCOMPARE(e.window.previewRequests(), 2);
        QCOMPARE(e.modified()->imageSize(), QSize(160, 120));
        QCOMPARE(e.modified()->image(), e.original()->image());
    }

    void rotateButtonsSetTheAngle()
    {
        Editor e;
        e.openNew(FilterKind::Rotate, photo("small.png"));
        // The button sets the angle to 90 rather than adding to it: two presses leave 90, not 180.
        e.button("cmdRotate90CW")->click();
        e.button("cmdRotate90CW")->click();
        QCOMPARE(e.slider("sldRotate")->value(), 90);
        QCOMPARE(e.child<QLabel>("lblRotateValue")->text(), QStringLiteral("90"));
        // The second press recomputes all the same.
        QCOMPARE(e.window.previewRequests(), 2);
        // The other button sets -90, and OK stores that.
        e.button("cmdRotate90CCW")->click();
        QCOMPARE(e.slider("sldRotate")->value(), -90);
        QVERIFY(e.waitForPreview());
        QCOMPARE(e.ok(), QStringLiteral("-90"));
    }

    void repeatCountRecomputesOnRelease()
    {
        Editor e;
        e.openNew(FilterKind::Blur, checker("checker.png"));
        QVERIFY(e.waitForPreview());
        QSlider* count = e.slider("sldGeneral");
        // Moving the slider in code updates the label only.
        count->setValue(4);
        // The label follows; the preview waits for the mouse button.
        QCOMPARE(e.child<QLabel>("lblGeneralSldValue")->text(), QStringLiteral("4"));
        QCOMPARE(e.window.previewRequests(), 0);

        // passDone is emitted once per pass of the repeated filter; its second argument is the
        // pass number.
        QSignalSpy passes(e.window.preview(), &editor::EditorPreview::passDone);
        auto* bar = e.child<QProgressBar>("ProgressBar1");
        // Releasing the mouse over the slider starts one computation and shows the bar.
        QTest::mouseRelease(count, Qt::LeftButton);
        QCOMPARE(e.window.previewRequests(), 1);
        QVERIFY(bar->isVisible());
        QVERIFY(e.waitForPreview());
        // Four passes for a count of 4, the last carrying 4.
        QCOMPARE(passes.size(), 4);
        QCOMPARE(passes.last().at(1).toInt(), 4);
        QVERIFY(bar->isHidden());
        QVERIFY(e.modified()->image() != e.original()->image());

        // A key that moves the slider recomputes too.
        QTest::keyClick(count, Qt::Key_Left);
        QCOMPARE(count->value(), 3);
        // Moving 4 to 3 by key requests at once, since no mouse release follows a key.
        QCOMPARE(e.window.previewRequests(), 2);
        QVERIFY(e.waitForPreview());
    }

    void largePhotoKeepsTheWindowLive()
    {
        // 24 megapixels: each computation takes a while, off the GUI thread.
        const QString path = m_files.filePath(QStringLiteral("large.jpg"));
        // 6000 x 4000 = 24 million pixels, saved as JPEG.
        QImage large(6000, 4000, QImage::Format_RGB888);
        large.fill(QColor(120, 140, 160));
        QVERIFY(large.save(path, "JPEG", 90));

        Editor e;
        e.openNew(FilterKind::Brightness, path);
        QSignalSpy computed(e.window.preview(), &editor::EditorPreview::computed);
        QSlider* level = e.slider("sld100");
        // Five changes in a row; each counts as a request but returns without waiting for a
        // computation.
        for (int value : { 10, 20, 30, 40, 50 })
            level->setValue(value);
        // Every change returned at once: nothing has been computed yet.
        QVERIFY(e.window.isPreviewBusy());
        QCOMPARE(e.window.previewRequests(), 5);
        QVERIFY(e.waitForPreview());
        // Only the newest request reached the viewer: its quick look on a
        // display-size copy, then its exact result.
        QCOMPARE(computed.size(), 2);
        // Requests overtaken by a newer one never reach the viewer: only the fifth, brightness 50,
        // emits computed, twice, both with the same first argument.
        QCOMPARE(computed.first().at(0), computed.last().at(0));
        QVERIFY(!computed.first().at(1).value<editor::EditorRendering>().exact);
        QVERIFY(computed.last().at(1).value<editor::EditorRendering>().exact);
        QCOMPARE(e.modified()->mark(), QStringLiteral("exact"));
        QCOMPARE(e.modified()->imageSize(), QSize(6000, 4000));
        // The exact result has the full size, and brightness 50 lifts the centre's red from 120 to
        // above 150.
        QVERIFY(centreOf(e.modified()).red() > 120 + 30);

        // OK while a computation runs: the window closes, nothing arrives late.
        Editor closing;
        closing.openNew(FilterKind::Sharpen, path);
        // Repeat count 10 for Sharpen, started by the release.
        closing.slider("sldGeneral")->setValue(10);
        QTest::mouseRelease(closing.slider("sldGeneral"), Qt::LeftButton);
        // OK returns the value at once, while the computation still runs.
        QCOMPARE(closing.ok(), QStringLiteral("10"));
        QVERIFY(!closing.modified()->hasImage());
        QVERIFY(closing.waitForPreview());
        // Even after the computation has ended, the closed window's filtered picture stays empty.
        QVERIFY(!closing.modified()->hasImage());

        // Reset during a computation: the reset image wins.
        Editor resetting;
        resetting.openNew(FilterKind::Smooth, path);
        resetting.slider("sldGeneral")->setValue(10);
        QTest::mouseRelease(resetting.slider("sldGeneral"), Qt::LeftButton);
        // Reset while Smooth is still computing: the reset image stays, with the bar hidden.
        resetting.button("cmdReset")->click();
        QVERIFY(resetting.waitForPreview());
        QVERIFY(resetting.child<QProgressBar>("ProgressBar1")->isHidden());
        QCOMPARE(resetting.modified()->image(), resetting.original()->image());
    }

    void textTimerDrawsOnceTheTextIsStill()
    {
        Editor e;
        e.openNew(FilterKind::WatermarkText, photo("white.png", QSize(200, 80), Qt::white));
        // Timer1 runs every 500 ms and is already running after opening.
        QTimer* timer = e.window.textTimer();
        QCOMPARE(timer->objectName(), QStringLiteral("Timer1"));
        QCOMPARE(timer->interval(), 500);
        QVERIFY(timer->isActive());
        // timer1Tick is called by hand to step the timer without waiting; a tick draws only when
        // the text equals what the previous tick saw, then stops the timer.
        e.window.timer1Tick(); // the empty text was still: drawn, timer off
        QVERIFY(!timer->isActive());
        QVERIFY(e.waitForPreview());
        const int before = e.window.previewRequests();

        QTest::keyClicks(e.edit("txtComment"), QStringLiteral("Hel"));
        QVERIFY(timer->isActive());
        e.window.timer1Tick(); // "Hel" seen
        QTest::keyClicks(e.edit("txtComment"), QStringLiteral("lo"));
        // "Hello" differs from "Hel", so this tick only records it.
        e.window.timer1Tick(); // "Hello" seen
        QCOMPARE(e.window.previewRequests(), before);
        // Same text as the last tick: one request, the timer stopped, and strOldComment keeps the
        // drawn text.
        e.window.timer1Tick(); // still "Hello": drawn
        QCOMPARE(e.window.previewRequests(), before + 1);
        QVERIFY(!timer->isActive());
        QCOMPARE(e.window.strOldComment, QStringLiteral("Hello"));

        // And by the clock: typing starts the timer, which draws once.
        QTest::keyClicks(e.edit("txtComment"), QStringLiteral(" world"));
        // Real ticks now: typing restarts the timer, a tick that sees the new text records it, and
        // the next one draws and stops the timer, so exactly one more request follows.
        QVERIFY(QTest::qWaitFor([timer] { return !timer->isActive(); }, 30000));
        QCOMPARE(e.window.previewRequests(), before + 2);
        QVERIFY(e.waitForPreview());
        QVERIFY(e.modified()->image() != e.original()->image());
    }

    // --- value strings ------------------------------------------------------------------------

    // Every kind, added with settings other than its defaults, stores the
    // value string of its layout; edited, the controls show those settings
    // again (the same value string comes back out of them). One row for each
    // kind of the catalogue: a kind left out of the table fails in its row.
    void everyKindWritesAndReadsItsValueString_data()
    {
        // The kind as an int, a function that sets the controls, and the value string OK must
        // return.
        QTest::addColumn<int>("kind");
        QTest::addColumn<EditorSettings>("set");
        QTest::addColumn<QString>("expected");

        // A blue 40 x 30 picture used as the watermark image file.
        const QString mark = photo("mark.png", QSize(40, 30), Qt::blue);
        const editor::FontNames fonts = editor::fontNames();
        // With fewer than two fonts every row fails its font check.
        const int otherFont = fonts.lgArial == 0 ? 1 : 0;
        // otherFont is 1 when the default font sits at index 0, else 0, so it always differs from
        // the default; its family name fills the expected strings.
        const QString otherFontName = fonts.families.value(otherFont);

        const auto count = [](int n) -> EditorSettings {
            return [n](Editor& e) {
                // count sets sldGeneral and then releases the mouse, the event that starts a
                // repeat-count computation.
                e.slider("sldGeneral")->setValue(n);
                QTest::mouseRelease(e.slider("sldGeneral"), Qt::LeftButton);
            };
        };
        const auto slider = [](const char* name, int value) -> EditorSettings {
            return [name, value](Editor& e) { e.slider(name)->setValue(value); };
        };
        // For kinds with no settings: nothing to set, value "0".
        const auto none = [](Editor&) {};
        struct Case {
            FilterKind kind;
            EditorSettings set;
            QString expected;
        };
        const QList<Case> cases = {
            { FilterKind::Date,
                [=](Editor& e) {
                    // Date: every field is moved off its default.
                    e.list("cboDateUse")->setCurrentIndex(0);
                    e.list("cboDateFormat")->setCurrentIndex(2);
                    e.list("cboDateFontType")->setCurrentIndex(otherFont);
                    e.list("cboDateFontSize")->setCurrentIndex(4);
                    e.button("cmdDateBold")->click();
                    e.answers.answerColour(QColor(1, 2, 3));
                    // The colour dialog answers (1, 2, 3), stored as red + green x 256 + blue x
                    // 65536 = 1 + 512 + 196608 = 197121; size index 4 is stored both as the size
                    // "12" and as the index 4.
                    e.button("cmdDateFontColor")->click();
                    e.child<QCheckBox>("chkDateAntiAlies")->click();
                    e.button("cmdDateRightBottom")->click();
                },
                QStringLiteral("0;2;%1;12;True;False;197121;1;RightBottom;%2;4")
                    .arg(otherFontName)
                    .arg(otherFont) },
            { FilterKind::WatermarkText,
                [=](Editor& e) {
                    QTest::keyClicks(e.edit("txtComment"), QStringLiteral("Hello there"));
                    e.list("cboCommentFont")->setCurrentIndex(otherFont);
                    e.list("cboCommentFontSize")->setCurrentIndex(16);
                    e.button("cmdCommentFontItalic")->click();
                    // Blue is stored as 255 x 65536 = 16711680; size index 16 is stored as "96"
                    // and as 16.
                    e.answers.answerColour(QColor(0, 0, 255));
                    e.button("cmdCommentFontColor")->click();
                    e.child<QCheckBox>("chkAntiAlias")->click();
                    e.button("cmdCommentCenterCenter")->click();
                },
                QStringLiteral("Hello there;%1;96;False;True;16711680;1;CenterCenter;%2;16")
                    .arg(otherFontName)
                    .arg(otherFont) },
            { FilterKind::WatermarkImage,
                [=](Editor& e) {
                    // The file dialog answers with mark's path, which the box then holds.
                    e.answers.answerFile(mark);
                    e.button("cmdBrowseWatermarImage")->click();
                    e.type("txtWatermarkScale", QStringLiteral("50"));
                    // Stored as path;scale;position, here mark;50;CenterBottom.
                    e.button("cmdWatermarkImageCenterBottom")->click();
                },
                mark + QStringLiteral(";50;CenterBottom") },
            { FilterKind::Brightness, slider("sld100", -40), "-40" },
            { FilterKind::ColorBalance,
                [](Editor& e) {
                    e.slider("sldRed")->setValue(-10);
                    e.slider("sldGreen")->setValue(20);
                    e.slider("sldBlue")->setValue(255);
                },
                "-10;20;255" },
            { FilterKind::Contrast, slider("sld100", 25), "25" },
            { FilterKind::GammaCorrection, slider("sld100", -100), "-100" },
            { FilterKind::HueSaturation,
                [](Editor& e) {
                    e.slider("sldHue")->setValue(10);
                    e.slider("sldSaturation")->setValue(20);
                    e.slider("sldLuminosity")->setValue(30);
                },
                "10;20;30" },
            { FilterKind::Crop,
                [](Editor& e) {
                    e.type("txtCropLeft", QStringLiteral("10"));
                    e.type("txtCropTop", QStringLiteral("20"));
                    e.type("txtCropWidth", QStringLiteral("300"));
                    e.type("txtCropHeight", QStringLiteral("200"));
                },
                "10;20;300;200" },
            { FilterKind::Flip, [](Editor& e) { e.child<QCheckBox>("chkFlipVertical")->click(); },
                "1;0" },
            { FilterKind::Rotate, slider("sldRotate", -45), "-45" },
            { FilterKind::Aqua, count(1), "1" },
            { FilterKind::BlackAndWhite,
                [](Editor& e) { e.list("cboBlackAndWhiteMode")->setCurrentIndex(2); }, "2" },
            { FilterKind::Blur, count(3), "3" },
            { FilterKind::AddBorder,
                [](Editor& e) {
                    e.list("cboBorderWidth")->setCurrentIndex(12);
                    // Red is stored as 255, and width index 12 as 12.
                    e.answers.answerColour(QColor(255, 0, 0));
                    e.button("cmdBorderColor")->click();
                },
                "12;255" },
            { FilterKind::RemoveBorder, none, "0" },
            { FilterKind::Despeckle, none, "0" },
            { FilterKind::Diffuse, none, "0" },
            { FilterKind::Dilate, count(2), "2" },
            { FilterKind::EdgeEnhance, count(4), "4" },
            { FilterKind::Emboss, count(5), "5" },
            { FilterKind::Erode, count(6), "6" },
            { FilterKind::Fire, none, "0" },
            { FilterKind::Grayscale, none, "0" },
            { FilterKind::MirrorRounded, count(7), "7" },
            { FilterKind::Negative, none, "0" },
            { FilterKind::Noise, count(8), "8" },
            { FilterKind::Pixelize, none, "0" },
            { FilterKind::RedEyeCorrection, none, "0" },
            { FilterKind::Relief, none, "0" },
            { FilterKind::ScanLine, none, "0" },
            { FilterKind::Sepia, none, "0" },
            { FilterKind::Sharpen, count(9), "9" },
            { FilterKind::Smooth, count(10), "10" },
            { FilterKind::Soften, slider("sldSoften", 40), "40" },
            { FilterKind::Swirl, slider("sldSwirlTwirl", 25), "25" },
            { FilterKind::Twirl, slider("sldSwirlTwirl", 75), "75" },
            { FilterKind::HorizontalWave,
                [](Editor& e) {
                    e.slider("sldWaveWidth")->setValue(10);
                    // Width first, then height: the VerticalWave row below sets only the height
                    // and stores "0;100".
                    e.slider("sldWaveHeight")->setValue(5);
                },
                "10;5" },
            { FilterKind::VerticalWave, slider("sldWaveHeight", 100), "0;100" },
        };
        // One row for each catalogue kind; a kind missing from cases gets an empty function and an
        // empty string, and fails at the check that set is not empty.
        for (const kelbrin::FilterKindInfo& info : kelbrin::filterCatalogue()) {
            const auto c = std::find_if(cases.cbegin(), cases.cend(),
                [&info](const Case& entry) { return entry.kind == info.kind; });
            if (c == cases.cend())
                QTest::newRow(info.displayName) << int(info.kind) << EditorSettings() << QString();
            else
                QTest::newRow(info.displayName) << int(info.kind) << c->set << c->expected;
        }
    }
    void everyKindWritesAndReadsItsValueString()
    {
        QFETCH(int, kind);
        QFETCH(EditorSettings, set);
        QFETCH(QString, expected);
        QVERIFY2(set, "the table has no settings for this kind");
        // Needs two fonts, so otherFont names a real family.
        QVERIFY(editor::fontNames().families.size() >= 2);
        const FilterKind k = FilterKind(kind);
        // A 320 x 240 photo shared by every row.
        const QString path = photo("kinds.png", QSize(320, 240));

        Editor add;
        add.openNew(k, path);
        QVERIFY(add.waitForPreview());
        set(add);
        // The controls are set only after the opening computation is done; kinds whose value is
        // "0" have no settings, and every other row must move the value string off its kind's
        // default, so a row that sets nothing fails.
        if (expected != QLatin1String("0"))
            QVERIFY(add.window.valueString() != kelbrin::defaultValueString(k));
        QVERIFY(add.waitForPreview());
        QCOMPARE(add.ok(), expected);

        Editor edit;
        // Edited with the string the add returned: the title gains "Edit ", the controls give back
        // the same string before anything is touched, and OK returns it unchanged.
        edit.openEdit(k, expected, path);
        QCOMPARE(edit.window.windowTitle(),
            QStringLiteral("Edit ") + QString::fromLatin1(kelbrin::filterInfo(k).displayName));
        QCOMPARE(edit.window.valueString(), expected);
        QVERIFY(edit.waitForPreview());
        QCOMPARE(edit.ok(), expected);
    }

    // What the edit loaders make of a stored value string: floors, "TRUE"
    // in any case, position words compared exactly, lists by their index.
    void editLoadersReadTheFields_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown"); // %F: the font at index 1, %A: the default font

        // Each row gives a kind, a stored string, and what valueString must show after loading it.
        const auto row
            = [](const char* name, FilterKind kind, const char* stored, const char* shown) {
                  QTest::newRow(name)
                      << int(kind) << QString::fromUtf8(stored) << QString::fromUtf8(shown);
              };
        // Numbers are floored, not rounded: 45.7 gives 45 and -2.5 gives -3.
        row("rotate floor", FilterKind::Rotate, "45.7", "45");
        row("rotate negative floor", FilterKind::Rotate, "-2.5", "-3");
        // Floored, then held to the sliders' ranges: 10.9 gives 10, -2.5 ends at 0 and 300 at 100.
        row("hue floors, held to the sliders", FilterKind::HueSaturation, "10.9;-2.5;300",
            "10;0;100");
        row("colour balance floors", FilterKind::ColorBalance, "-2.5;7.9;0", "-3;7;0");
        row("border floor and colour", FilterKind::AddBorder, "12.9;16777215", "12;16777215");
        // Width 51 is past the last index 50 and loads as 0.
        row("border width beyond the list", FilterKind::AddBorder, "51;255", "0;255");
        row("flip", FilterKind::Flip, "0;1", "0;1");
        row("black and white mode", FilterKind::BlackAndWhite, "3", "3");
        // A count that is not a number loads as 0.
        row("repeat count not a number", FilterKind::Blur, "x", "0");
        row("scale and position", FilterKind::WatermarkImage, "/a/b.png;40;RightCenter",
            "/a/b.png;40;RightCenter");
        // A scale above 100 is held at 100.
        row("scale above 100", FilterKind::WatermarkImage, "/a/b.png;250;LeftTop",
            "/a/b.png;100;LeftTop");
        // Position words must match exactly; "lefttop" matches none and leaves the position empty.
        row("position in lower case", FilterKind::WatermarkImage, "/a/b.png;40;lefttop",
            "/a/b.png;40;");
        // A fourth field, 25, is kept and greys the scale box.
        row("image in percent of the photo's width", FilterKind::WatermarkImage,
            "/a/b.png;100;RightBottom;25", "/a/b.png;100;RightBottom;25");
        // The stored family "Ignored" is not used: the font comes from the index field, 1 here,
        // shown as the family at index 1.
        row("text in percent of the photo's width", FilterKind::WatermarkText,
            "hi;Ignored;10;False;False;0;1;LeftBottom;1;2;15",
            "hi;%F;10;False;False;0;1;LeftBottom;1;2;15");
        // The size comes from the size index, not the stored number: 99 with index 4 loads as 12;
        // "true" and "TRUE" both load as True.
        row("date true in any case", FilterKind::Date,
            "1;2;Ignored;99;true;TRUE;255;1;RightCenter;1;4",
            "1;2;%F;12;True;True;255;1;RightCenter;1;4");
        // Anti-alias is 1 only for "1": "2" loads as 0, and "yes" loads as False.
        row("date anti-alias only for 1", FilterKind::Date,
            "0;0;Ignored;8;False;yes;0;2;CenterBottom;1;0",
            "0;0;%F;8;False;False;0;0;CenterBottom;1;0");
        // Size 10 with index 3 loads as 11; the fractional indexes 1.5 and 3.2 are floored to 1
        // and 3, and "righttop" matches no word.
        row("text position in lower case", FilterKind::WatermarkText,
            "hi;Ignored;10;false;True;65280;0;righttop;1.5;3.2",
            "hi;%F;11;False;True;65280;0;;1;3");
        // Font index 99999 lies past the list: the default font and its index are shown instead.
        row("text font index beyond the list", FilterKind::WatermarkText,
            "hi;Ignored;10;False;False;0;1;LeftBottom;99999;2",
            "hi;%A;10;False;False;0;1;LeftBottom;%a;2");
    }
    void editLoadersReadTheFields()
    {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const editor::FontNames fonts = editor::fontNames();
        QVERIFY(fonts.families.size() >= 2);
        // %F, %A and %a are replaced with this machine's fonts before comparing.
        shown.replace(QStringLiteral("%F"), fonts.families[1])
            .replace(QStringLiteral("%A"), fonts.families[fonts.lgArial])
            .replace(QStringLiteral("%a"), QString::number(fonts.lgArial));

        Editor e;
        e.openEdit(FilterKind(kind), stored, photo("small.png"));
        // The string the controls give back right after loading.
        QCOMPARE(e.window.valueString(), shown);
        // sized by the photo's width: the other way of sizing is greyed
        if (stored.endsWith(QLatin1String(";15")))
            QVERIFY(!e.list("cboCommentFontSize")->isEnabled());
        if (stored.endsWith(QLatin1String(";25")))
            QVERIFY(!e.edit("txtWatermarkScale")->isEnabled());
        QVERIFY(e.waitForPreview());
    }

    void watermarkImageNeedsAFile()
    {
        Editor add;
        add.openNew(FilterKind::WatermarkImage, photo("small.png"));
        // A new watermark image entry with an empty file box: OK closes the window with
        // strResponse "OK" but adds nothing.
        QCOMPARE(add.ok(), QStringLiteral("<none>"));
        QCOMPARE(add.window.strResponse, QStringLiteral("OK"));

        // An entry being edited keeps what the box holds, even nothing.
        Editor edit;
        edit.openEdit(
            FilterKind::WatermarkImage, QStringLiteral("/x/mark.png;50;LeftTop"), QString());
        // The box is cleared after loading: the entry keeps scale and position with an empty path.
        edit.edit("txtWatermarkImage")->clear();
        QCOMPARE(edit.ok(), QStringLiteral(";50;LeftTop"));
    }

    // --- inputs and pickers ----------------------------------------------------------------------

    void numberBoxesTakeDigitsOnly_data()
    {
        QTest::addColumn<QString>("box");
        for (const char* box : { "txtCropLeft", "txtCropTop", "txtCropWidth", "txtCropHeight" })
            QTest::newRow(box) << QString::fromLatin1(box);
    }
    void numberBoxesTakeDigitsOnly()
    {
        QFETCH(QString, box);
        Editor e;
        e.openNew(FilterKind::Crop, photo("small.png"));
        // "-1.5a+ 7" typed key by key keeps only 1, 5 and 7.
        e.type(qPrintable(box), QStringLiteral("-1.5a+ 7"));
        QCOMPARE(e.edit(qPrintable(box))->text(), QStringLiteral("157"));
        QVERIFY(e.waitForPreview());

        Editor w;
        w.openNew(FilterKind::WatermarkImage, QString());
        // "-4.x2" keeps only 4 and 2.
        w.type("txtWatermarkScale", QStringLiteral("-4.x2"));
        QCOMPARE(w.edit("txtWatermarkScale")->text(), QStringLiteral("42"));
    }

    void watermarkScaleCorrections_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action"); // "type:<text>", "up" or "down"
        QTest::addColumn<QString>("result");
        // Typing 1, 5, 0 ends at 150, above 100, and the box holds 100.
        QTest::newRow("typed 150") << "100"
                                   << "type:150"
                                   << "100";
        // Typing 0 alone ends at 1.
        QTest::newRow("typed 0") << "100"
                                 << "type:0"
                                 << "1";
        // setText bypasses the typing path, so "00" stays as set.
        QTest::newRow("set to 00 stays") << "100"
                                         << "set:00"
                                         << "00";
        // The down button stops at 1, and from "01" it writes "1".
        QTest::newRow("down at 1") << "1"
                                   << "down"
                                   << "1";
        QTest::newRow("down at 01") << "01"
                                    << "down"
                                    << "1";
        QTest::newRow("down at 50") << "50"
                                    << "down"
                                    << "49";
        // Up stops at 100 and from "0100" writes "100"; from 7 it gives 8.
        QTest::newRow("up at 100") << "100"
                                   << "up"
                                   << "100";
        QTest::newRow("up at 0100") << "0100"
                                    << "up"
                                    << "100";
        QTest::newRow("up at 7") << "7"
                                 << "up"
                                 << "8";
    }
    void watermarkScaleCorrections()
    {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(QString, result);
        Editor e;
        e.openNew(FilterKind::WatermarkImage, QString());
        QLineEdit* scale = e.edit("txtWatermarkScale");
        scale->setText(start);
        // "set:" uses setText, "type:" types key by key, and up or down press the tool buttons.
        if (action.startsWith(QLatin1String("set:")))
            scale->setText(action.mid(4));
        else if (action.startsWith(QLatin1String("type:")))
            e.type("txtWatermarkScale", action.mid(5));
        else if (action == QLatin1String("up"))
            e.child<QToolButton>("cmdWatermarkImageScaleUp")->click();
        else
            e.child<QToolButton>("cmdWatermarkImageScaleDown")->click();
        QCOMPARE(scale->text(), result);
    }

    void cropButtons_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("result");
        // Left down at 0 stays 0, width down at 2 stays 2, height 3 goes to 2; rows with a leading
        // zero record the exact text each button leaves.
        QTest::newRow("left down at 0") << "Left"
                                        << "0"
                                        << "Down"
                                        << "0";
        QTest::newRow("left down at 00") << "Left"
                                         << "00"
                                         << "Down"
                                         << "0";
        QTest::newRow("top down at 5") << "Top"
                                       << "5"
                                       << "Down"
                                       << "4";
        QTest::newRow("width down at 2") << "Width"
                                         << "2"
                                         << "Down"
                                         << "2";
        QTest::newRow("width down at 02") << "Width"
                                          << "02"
                                          << "Down"
                                          << "1";
        QTest::newRow("height down at 02") << "Height"
                                           << "02"
                                           << "Down"
                                           << "02";
        QTest::newRow("height down at 3") << "Height"
                                          << "3"
                                          << "Down"
                                          << "2";
        // Up is not held to the photo: width 160 on a 160-wide photo becomes 161.
        QTest::newRow("width up past the photo") << "Width"
                                                 << "160"
                                                 << "Up"
                                                 << "161";
        QTest::newRow("left up") << "Left"
                                 << "9"
                                 << "Up"
                                 << "10";
    }
    void cropButtons()
    {
        QFETCH(QString, box);
        QFETCH(QString, start);
        QFETCH(QString, button);
        QFETCH(QString, result);
        Editor e;
        e.openNew(FilterKind::Crop, photo("small.png"));
        // box and button complete the control names txtCrop<box> and cmdCrop<box><button>.
        QLineEdit* input = e.edit(qPrintable(QStringLiteral("txtCrop") + box));
        input->setText(start);
        e.child<QToolButton>(qPrintable(QStringLiteral("cmdCrop") + box + button))->click();
        QCOMPARE(input->text(), result);
        QVERIFY(e.waitForPreview());
    }

    void cropBeyondThePhotoIsKept()
    {
        Editor e;
        e.openNew(FilterKind::Crop, photo("small.png"));
        // Left 40 with width 150 reaches past the 160-pixel photo.
        e.type("txtCropLeft", QStringLiteral("40"));
        e.type("txtCropWidth", QStringLiteral("150"));
        QVERIFY(e.waitForPreview());
        // The preview fits the rectangle into the photo (a left edge that
        // pushes it out goes back to 0); the boxes keep their numbers, and
        // the panel says which rectangle is used.
        QCOMPARE(e.modified()->imageSize(), QSize(150, 120));
        QCOMPARE(e.child<QLabel>("lblCropApplied")->text(),
            QStringLiteral("Applied to this photo: left 0, top 0, 150 x 120 (the rectangle is "
                           "held inside the photo)"));
        // Twenty presses raise the width from 150 to 170, wider than the photo.
        for (int i = 0; i < 20; ++i)
            e.child<QToolButton>("cmdCropWidthUp")->click();
        QCOMPARE(e.edit("txtCropWidth")->text(), QStringLiteral("170"));
        QVERIFY(e.waitForPreview());
        // A rectangle wider than the photo is applied as the whole 160 x 120 photo, and the note
        // says so.
        QCOMPARE(e.modified()->imageSize(), QSize(160, 120));
        QVERIFY(e.child<QLabel>("lblCropApplied")->text().contains(QStringLiteral("whole photo")));
        e.type("txtCropWidth", QStringLiteral("100")); // inside the photo: no note
        QVERIFY(e.child<QLabel>("lblCropApplied")->text().isEmpty());
        e.type("txtCropWidth", QStringLiteral("170"));
        QVERIFY(e.waitForPreview());
        // OK stores the boxes as typed, 40;0;170;120, not the rectangle applied.
        QCOMPARE(e.ok(), QStringLiteral("40;0;170;120"));
    }

    void cropWidthFocusRule()
    {
        Editor e;
        e.openNew(FilterKind::Crop, photo("small.png"));
        QLineEdit* width = e.edit("txtCropWidth");
        // Focus events are sent straight to the boxes, so no real focus change is needed.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);

        // Left empty: the text it had when it got the focus comes back.
        QApplication::sendEvent(width, &in);
        width->clear();
        QApplication::sendEvent(width, &out);
        // 160 is the width the box held at focus-in.
        QCOMPARE(width->text(), QStringLiteral("160"));
        const int requests = e.window.previewRequests();

        // Below 2 while typing: tolerated, not previewed; leaving makes it 2.
        QApplication::sendEvent(width, &in);
        e.type("txtCropWidth", QStringLiteral("1"));
        QCOMPARE(width->text(), QStringLiteral("1"));
        QCOMPARE(e.window.previewRequests(), requests);
        QApplication::sendEvent(width, &out);
        // Leaving the box raises 1 to 2 and requests one computation.
        QCOMPARE(width->text(), QStringLiteral("2"));
        QCOMPARE(e.window.previewRequests(), requests + 1);

        // Left and top: an emptied box gets its remembered text back.
        QLineEdit* top = e.edit("txtCropTop");
        // setText comes before focus-in, so 7 is the text remembered.
        top->setText(QStringLiteral("7"));
        QApplication::sendEvent(top, &in);
        top->clear();
        QApplication::sendEvent(top, &out);
        QCOMPARE(top->text(), QStringLiteral("7"));
        QVERIFY(e.waitForPreview());
        // The preview uses width 2 from above with the photo's full height.
        QCOMPARE(e.modified()->imageSize(), QSize(2, 120));
    }

    void positionButtonsAndStyleToggles()
    {
        Editor e;
        e.openNew(FilterKind::WatermarkText, photo("small.png"));
        const auto pressed = [&] {
            QStringList words;
            // positionWords supplies the words; each names a button cmdComment<word>.
            for (const char* word : kelbrin::positionWords()) {
                if (e.button(qPrintable(QStringLiteral("cmdComment") + QLatin1String(word)))
                        ->isChecked())
                    words << QLatin1String(word);
            }
            return words;
        };
        QCOMPARE(pressed(), QStringList { "LeftTop" });
        // Only the pressed position button shows an icon.
        QVERIFY(e.button("cmdCommentLeftTop")->icon().isNull() == false);
        QVERIFY(e.button("cmdCommentCenterCenter")->icon().isNull());
        // The first tick draws the empty text; taking it here keeps it out of the counts below.
        e.window.timer1Tick(); // the timer's first redraw, out of the way
        const int requests = e.window.previewRequests();

        e.button("cmdCommentCenterCenter")->click();
        QCOMPARE(pressed(), QStringList { "CenterCenter" });
        // Pressing the pressed button keeps it and recomputes.
        e.button("cmdCommentCenterCenter")->click();
        QCOMPARE(pressed(), QStringList { "CenterCenter" });
        // Two clicks, two requests: pressing the button already pressed recomputes.
        QCOMPARE(e.window.previewRequests(), requests + 2);

        QPushButton* bold = e.button("cmdCommentFontBold");
        bold->click();
        QVERIFY(bold->isChecked());
        bold->click();
        QVERIFY(!bold->isChecked());
        // Bold on and off again: two more requests.
        QCOMPARE(e.window.previewRequests(), requests + 4);

        // ";" can never get into the text.
        QTest::keyClicks(e.edit("txtComment"), QStringLiteral("a;b;"));
        QCOMPARE(e.edit("txtComment")->text(), QStringLiteral("ab"));
        QVERIFY(e.waitForPreview());
        QVERIFY(e.ok().startsWith(QStringLiteral("ab;")));
        // Bold was turned off again, so both style flags are False, with colour 0 and anti-alias 0
        // before CenterCenter.
        QVERIFY(e.window.result()->contains(QStringLiteral(";False;False;0;0;CenterCenter;")));
    }

    void colourButtons()
    {
        Editor e;
        e.openNew(FilterKind::AddBorder, photo("small.png"));
        // Width index 10, so the border is 10 pixels wide.
        e.list("cboBorderWidth")->setCurrentIndex(10);
        const int requests = e.window.previewRequests();
        auto* colour = e.child<editor::ColourButton>("cmdBorderColor");

        e.answers.answerColour(QColor(0, 255, 0));
        colour->click();
        // Green is stored as 255 x 256 = 65280.
        QCOMPARE(colour->colour(), qint64(65280));
        QCOMPARE(e.window.previewRequests(), requests + 1);
        // The dialog was asked with the colour the button held, black.
        QCOMPARE(e.answers.questions().last().text, QStringLiteral("#000000"));

        // Cancelled: the colour stays, nothing is computed.
        e.answers.answerColour(QColor());
        colour->click();
        QCOMPARE(colour->colour(), qint64(65280));
        QCOMPARE(e.window.previewRequests(), requests + 1);
        QVERIFY(e.waitForPreview());
        // Pixel (2, 2) lies inside the 10-pixel border, now green.
        QVERIFY(near(e.modified()->image().pixelColor(2, 2), QColor(0, 255, 0)));
        QCOMPARE(e.ok(), QStringLiteral("10;65280"));
    }

    void watermarkImageChooser()
    {
        const QString mark = photo("chosen.png", QSize(20, 20), Qt::blue);
        Editor e;
        e.openNew(FilterKind::WatermarkImage, photo("small.png"));
        QLineEdit* file = e.edit("txtWatermarkImage");
        QPushButton* browse = e.button("cmdBrowseWatermarImage");
        QCOMPARE(browse->text(), QStringLiteral("Browse..."));
        QCOMPARE(browse->toolTip(), QStringLiteral("Browse for watermark image"));

        e.answers.answerFile(mark);
        browse->click();
        const ScriptedDialogs::Question asked = e.answers.questions().last();
        // The chooser's title is fixed, and its name filters come from watermarkDialogFilter.
        QCOMPARE(asked.title, QStringLiteral("Select Photo(s)"));
        QCOMPARE(asked.nameFilters, kelbrin::toQtNameFilters(kelbrin::watermarkDialogFilter()));
        QCOMPARE(file->text(), mark);
        // Choosing a file computes once.
        QCOMPARE(e.window.previewRequests(), 1);

        // Cancelled: nothing changes and nothing is computed.
        e.answers.answerFile(QString());
        browse->click();
        QCOMPARE(file->text(), mark);
        QCOMPARE(e.window.previewRequests(), 1);

        // Typing a path computes nothing.
        QTest::keyClicks(file, QStringLiteral("x"));
        QCOMPARE(e.window.previewRequests(), 1);
        QVERIFY(e.waitForPreview());
        // The box gets the mark's path back with setText; the preview computed earlier shows blue
        // at pixel (1, 1).
        file->setText(mark);
        QVERIFY(near(e.modified()->image().pixelColor(1, 1), QColor(0, 0, 255)));
    }

    // Not a watermark format, or an empty file: the text stays, the preview
    // is computed again with it.
    void watermarkImageChooserRefuses_data()
    {
        QTest::addColumn<QString>("refused");
        // A PDF, which is not a watermark format, and an empty .png file.
        const QString pdf = m_files.filePath(QStringLiteral("doc.pdf"));
        QVERIFY(kelbrin::test::writeTestPdf(pdf, QSizeF(100, 100)));
        const QString empty = m_files.filePath(QStringLiteral("empty.png"));
        QVERIFY(kelbrin::test::writeFile(empty, QByteArray()));
        QTest::newRow("PDF") << pdf;
        QTest::newRow("empty file") << empty;
    }
    void watermarkImageChooserRefuses()
    {
        QFETCH(QString, refused);
        const QString mark = photo("chosen.png", QSize(20, 20), Qt::blue);
        Editor e;
        e.openNew(FilterKind::WatermarkImage, photo("small.png"));
        QLineEdit* file = e.edit("txtWatermarkImage");
        QPushButton* browse = e.button("cmdBrowseWatermarImage");
        e.answers.answerFile(mark);
        browse->click();
        QCOMPARE(e.window.previewRequests(), 1);

        // The refused file leaves the box on the earlier mark, yet the preview is requested again
        // with it.
        e.answers.answerFile(refused);
        browse->click();
        QCOMPARE(file->text(), mark);
        QCOMPARE(e.window.previewRequests(), 2);
        QVERIFY(e.waitForPreview());
        QVERIFY(near(e.modified()->image().pixelColor(1, 1), QColor(0, 0, 255)));
    }
};

KELBRIN_GUI_TEST_MAIN(FilterEditorTest)
#include "tst_filtereditor.moc"
