// The output settings controls: format panels and their enable rules, the
// resize box's presets, units, clamps and arrows, the rename box with its
// preview and token menu, the token windows, the output folder with its write
// test, the modified flag, and a project round trip through the controls.
#include "core/output/jobsettings.h"
#include "core/presets/presets.h"
#include "gui/app/mainwindow.h"
#include "gui/dialogs/dialogs.h"
#include "gui/filters/filterpage.h"
#include "gui/output/elidinglabel.h"
#include "gui/photos/photolistmodel.h"
#include "gui/photos/photopage.h"
#include "gui/project/projectcommands.h"
#include "support/guitestsupport.h"
#include "support/imagefixtures.h"
#include "support/scripteddialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>

using namespace kelbrin;
using kelbrin::test::ScriptedDialogs;

namespace {

// Finds a control by object name anywhere below `parent`. A name that is not there stops the whole
// run at once with that name printed, so a renamed control shows up as a clear message and not as
// a null pointer in the caller.
template<class T> T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Delivers a FocusIn event straight to the widget without moving the application's real focus. The
// boxes' focus-driven handling can then be driven without showing the window; it pairs with
// focusOut below.
void focusIn(QWidget* w)
{
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &event);
}

// The matching FocusOut. Tests send focusIn, edit, then focusOut, so the box sees a whole edit
// session and runs whatever it does when the focus leaves.
void focusOut(QWidget* w)
{
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &event);
}

// Types into a box from empty, key by key, as a user would.
void retype(QLineEdit* edit, const QString& text)
{
    // Clearing first makes keyClicks start from an empty box. Key events go through the box's
    // validator and emit textEdited, which setText does not, so the clamps and the modified flag
    // react as they would to a user.
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Presses a button of a modal token window as soon as it is up, after
// `inside` has worked on the open window.
void answerWindow(QDialog* window, const char* button, std::function<void()> inside = {})
{
    // The zero timer is queued before the caller triggers the menu entry that opens the modal
    // window, and it fires from that window's own event loop once it is up. With `window` as the
    // context object, the lambda is dropped if the window is destroyed first. A failing QVERIFY
    // here only returns from the lambda, but the failure is still recorded.
    QTimer::singleShot(0, window, [window, button, inside] {
        QVERIFY(window->isVisible());
        if (inside)
            inside();
        // The button is clicked after `inside` has run, so OK or Cancel acts on the changes just
        // made in the window.
        child<QPushButton>(window, button)->click();
    });
}

// Reads the rename pattern box as shown, which several tests compare after adding tokens.
QString customName(gui::MainWindow& w)
{
    return child<QLineEdit>(&w, "txtCustomName")->text();
}

} // namespace

// Each test function builds its own MainWindow. The only state they share is the temporary folder,
// which serves as the window's options and holds the projects, photos and folders the tests write.
class TestOutputPage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives each window the temporary folder's path as the first field of its Options.
    gui::MainWindow::Options options() const { return { m_dir.path() }; }

private Q_SLOTS:
    // Checks a new window's output page before anything is touched: the format list, each panel's
    // default values, the resize and rename groups greyed, the folder group and its boxes, the
    // hidden token windows, and a project that is not modified.
    void startupShowsTheDefaults()
    {
        gui::MainWindow w(options());
        w.showOutputPage();
        auto* format = child<QComboBox>(&w, "cboPhotoFormat");
        // Eighteen formats, indexes 0 to 17; the last four are checked one by one below.
        QCOMPARE(format->count(), 18);
        QCOMPARE(format->currentText(), QStringLiteral("JPG - Joint Photographic Expert Group"));
        // the newer formats come after the first fourteen, so stored indexes keep their meaning
        QCOMPARE(format->itemText(13), QStringLiteral("XPM - X Windows System Pixmap Format"));
        QCOMPARE(format->itemText(14), QStringLiteral("WEBP - WebP"));
        QCOMPARE(format->itemText(15), QStringLiteral("AVIF - AV1 Image File Format"));
        QCOMPARE(format->itemText(16), QStringLiteral("HEIC - High Efficiency Image File Format"));
        QCOMPARE(format->itemText(17), QStringLiteral("JXL - JPEG XL"));
        // The newer formats' quality sliders each start at their own default, and the JXL and JPG
        // value labels show their slider's number.
        QCOMPARE(child<QSlider>(&w, "sldWEBPQuality")->value(), 85);
        QCOMPARE(child<QSlider>(&w, "sldAVIFQuality")->value(), 70);
        QCOMPARE(child<QSlider>(&w, "sldHEICQuality")->value(), 45);
        QCOMPARE(child<QSlider>(&w, "sldJXLQuality")->value(), 85);
        QCOMPARE(child<QLabel>(&w, "lblJXLValue")->text(), QStringLiteral("85"));
        QVERIFY(!child<QCheckBox>(&w, "chkWEBPLossless")->isChecked());
        QVERIFY(!child<QCheckBox>(&w, "chkJXLLossless")->isChecked());
        QCOMPARE(child<QSlider>(&w, "sldJPGQuality")->value(), 75);
        QCOMPARE(child<QLabel>(&w, "lblJPGValue")->text(), QStringLiteral("75"));
        QVERIFY(child<QRadioButton>(&w, "rbJPG24bpp")->isChecked());
        // Twenty-five frame intervals are offered, with 100 selected at start.
        QCOMPARE(child<QComboBox>(&w, "cboGIFFrameInterval")->count(), 25);
        QCOMPARE(child<QComboBox>(&w, "cboGIFFrameInterval")->currentText(), QStringLiteral("100"));

        auto* resize = child<QComboBox>(&w, "cboResize");
        // Fourteen size presets; the size boxes start at 640 x 480 at 72 DPI but are greyed,
        // because the first entry ("Original Size") is selected.
        QCOMPARE(resize->count(), 14);
        QCOMPARE(resize->itemText(5), QStringLiteral("Photo  8 x 10 inch (20 x 25 cm)"));
        QCOMPARE(child<QLineEdit>(&w, "txtCustomWidth")->text(), QStringLiteral("640"));
        QCOMPARE(child<QLineEdit>(&w, "txtCustomHeight")->text(), QStringLiteral("480"));
        QCOMPARE(child<QLineEdit>(&w, "txtDPI")->text(), QStringLiteral("72"));
        QVERIFY(!child<QLineEdit>(&w, "txtCustomWidth")->isEnabled());
        QVERIFY(!child<QToolButton>(&w, "cmdDPIUp")->isEnabled());

        // The rename pattern starts as the single original-name token, and the box, its token
        // button and the case list are greyed until a custom name is chosen.
        QCOMPARE(customName(w), QStringLiteral("[OriginalName]"));
        QVERIFY(!child<QLineEdit>(&w, "txtCustomName")->isEnabled());
        QVERIFY(!child<QToolButton>(&w, "cmdRenameAdd")->isEnabled());
        QVERIFY(!child<QComboBox>(&w, "cboCases")->isEnabled());

        QVERIFY(child<QPushButton>(&w, "cmdBrowse")->isEnabled());
        QCOMPARE(child<QPushButton>(&w, "cmdBrowse")->text(), QStringLiteral("Browse..."));
        // The box shows the default output folder in the platform's separators.
        QCOMPARE(child<QLineEdit>(&w, "txtOutputFolder")->text(),
            QDir::toNativeSeparators(gui::MainWindow::defaultOutputFolder()));
        QVERIFY(child<QCheckBox>(&w, "chkOpenFolder")->isChecked());
        QVERIFY(child<QCheckBox>(&w, "chkOverwrite")->isChecked());
        QVERIFY(!child<QCheckBox>(&w, "chkAttributes")->isChecked());
        QVERIFY(child<QCheckBox>(&w, "chkNotify")->isChecked());

        // The three token windows exist from the start as hidden children of the window, which is
        // why tests can look them up before opening them.
        for (const char* name : { "frmCounter", "frmDate", "frmTime" })
            QVERIFY(child<QDialog>(&w, name)->isHidden());
        QVERIFY(!w.isModified());
    }

    // Each row pairs a format index with the panel that should show for it. An empty panel means
    // that format shows none of the eleven panels.
    void exactlyTheFormatsPanelShows_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("panel");
        // BMP, ICO and XPM have no options panel, and JP2 and J2C share one.
        QTest::newRow("BMP") << 0 << "";
        QTest::newRow("GIF") << 1 << "gbGIF";
        QTest::newRow("JP2") << 2 << "gbJPG2000";
        QTest::newRow("J2C") << 3 << "gbJPG2000";
        QTest::newRow("PDF") << 5 << "gbPDF";
        QTest::newRow("PNG") << 6 << "gbPNG";
        QTest::newRow("TIF") << 8 << "gbTIFF";
        QTest::newRow("ICO") << 9 << "";
        QTest::newRow("EXR") << 11 << "gbEXR";
        QTest::newRow("XPM") << 13 << "";
        QTest::newRow("WEBP") << 14 << "gbWEBP";
        QTest::newRow("AVIF") << 15 << "gbAVIF";
        QTest::newRow("HEIC") << 16 << "gbHEIC";
        QTest::newRow("JXL") << 17 << "gbJXL";
    }

    // Picks each format and checks both its settings value and which panels are visible.
    void exactlyTheFormatsPanelShows()
    {
        QFETCH(int, format);
        QFETCH(QString, panel);
        gui::MainWindow w(options());
        // The window is shown because isVisible only reports true for widgets whose window is on
        // screen.
        w.show();
        w.showOutputPage();
        child<QComboBox>(&w, "cboPhotoFormat")->setCurrentIndex(format);
        QCOMPARE(static_cast<int>(w.jobSettings().output.format),
            format); // the list is in the enum's order
        // Picking any format other than the current one marks the project.
        QVERIFY(w.isModified());
        // Every panel is checked: only the one named in the row is visible. For a row with an
        // empty name, all eleven must be hidden.
        for (const char* name : { "gbJPG", "gbJPG2000", "gbTIFF", "gbGIF", "gbEXR", "gbPDF",
                 "gbPNG", "gbWEBP", "gbAVIF", "gbHEIC", "gbJXL" })
            QCOMPARE(child<QGroupBox>(&w, name)->isVisible(), panel == QLatin1String(name));
    }

    // JP2 (index 2) and J2C (index 3) share one compression-rate slider. A rate set under JP2 is
    // still there, in the label and in the settings, after switching to J2C.
    void jp2AndJ2cShareTheRate()
    {
        gui::MainWindow w(options());
        auto* format = child<QComboBox>(&w, "cboPhotoFormat");
        format->setCurrentIndex(2);
        child<QSlider>(&w, "sldJPEG2000CompressRate")->setValue(40);
        format->setCurrentIndex(3);
        QCOMPARE(child<QSlider>(&w, "sldJPEG2000CompressRate")->value(), 40);
        QCOMPARE(child<QLabel>(&w, "lblJPEG2000Rate")->text(), QStringLiteral("40"));
        // The settings keep the rate as text, here "40".
        QCOMPARE(w.jobSettings().output.options.jpeg2000.rateText, QStringLiteral("40"));
    }

    // TIFF's quality slider is usable only for some compressions, and GIF's frame interval only
    // when chkGIFSingle is ticked. Values set while enabled are kept when greyed.
    void tiffQualityAndGifIntervalEnableRules()
    {
        gui::MainWindow w(options());
        w.show();
        // Index 8 is TIFF; with its default compression the quality slider and its rate label are
        // greyed.
        child<QComboBox>(&w, "cboPhotoFormat")->setCurrentIndex(8);
        auto* quality = child<QSlider>(&w, "sldTIFFQuality");
        QVERIFY(!quality->isEnabled());
        QVERIFY(!child<QLabel>(&w, "lblTIFFQualityRate")->isEnabled());
        // Compression index 2 enables the quality slider and its label; index 4 greys them again.
        child<QComboBox>(&w, "cboTIFFCompression")->setCurrentIndex(2);
        QVERIFY(quality->isEnabled());
        QVERIFY(child<QLabel>(&w, "lblTIFFQuality")->isEnabled());
        // 60 is set while enabled so the check after re-enabling can show it was kept.
        quality->setValue(60);
        child<QComboBox>(&w, "cboTIFFCompression")->setCurrentIndex(4);
        QVERIFY(!quality->isEnabled());
        child<QComboBox>(&w, "cboTIFFCompression")->setCurrentIndex(2);
        QCOMPARE(quality->value(), 60); // back with its last value
        QCOMPARE(child<QLabel>(&w, "lblTIFFQualityRate")->text(), QStringLiteral("60"));

        // Index 1 is GIF; its interval list stays greyed until the checkbox is ticked.
        child<QComboBox>(&w, "cboPhotoFormat")->setCurrentIndex(1);
        auto* interval = child<QComboBox>(&w, "cboGIFFrameInterval");
        QVERIFY(!interval->isEnabled());
        child<QCheckBox>(&w, "chkGIFSingle")->click();
        QVERIFY(interval->isEnabled());
        QVERIFY(child<QLabel>(&w, "lblFrameInterval")->isEnabled());
        // Index 9 of the interval list reads "200". After unticking, the list greys but keeps that
        // value, and the settings hold 200 ms.
        interval->setCurrentIndex(9);
        child<QCheckBox>(&w, "chkGIFSingle")->click();
        QVERIFY(!interval->isEnabled());
        QCOMPARE(interval->currentText(), QStringLiteral("200"));
        QCOMPARE(w.jobSettings().output.options.gif.frameIntervalMs, 200);
    }

    // Rows name a control and whether changing it should mark the project. The four rows marked
    // false expect a change that leaves the modified flag alone.
    void whichChangesMarkTheProject_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("marks");
        QTest::newRow("rbPNG32") << "rbPNG32" << false;
        QTest::newRow("cboEXRCompression") << "cboEXRCompression" << false;
        QTest::newRow("cboGIFFrameInterval") << "cboGIFFrameInterval" << false;
        // The folder row goes through setText, which emits no textEdited. A folder typed key by
        // key is checked separately and does mark the project.
        QTest::newRow("txtOutputFolder") << "txtOutputFolder" << false;
        QTest::newRow("rbJPG8bpp") << "rbJPG8bpp" << true;
        QTest::newRow("cboTIFFColorDepth") << "cboTIFFColorDepth" << true;
        QTest::newRow("sldPDFQuality") << "sldPDFQuality" << true;
        QTest::newRow("chkPDFSingle") << "chkPDFSingle" << true;
        QTest::newRow("chkAspectRatio") << "chkAspectRatio" << true;
        QTest::newRow("chkCases") << "chkCases" << true;
        QTest::newRow("chkNameToLastDot") << "chkNameToLastDot" << true;
        QTest::newRow("cboSameName") << "cboSameName" << true;
        QTest::newRow("chkOutputSourceFolder") << "chkOutputSourceFolder" << true;
        QTest::newRow("chkNotify") << "chkNotify" << true;
        QTest::newRow("cmdDPIDown") << "cmdDPIDown" << true;
    }

    // Changes one control by the kind of widget it is and checks the modified flag against the
    // row.
    void whichChangesMarkTheProject()
    {
        QFETCH(QString, control);
        QFETCH(bool, marks);
        gui::MainWindow w(options());
        // the resize and case controls wait for these
        child<QComboBox>(&w, "cboResize")->setCurrentIndex(1);
        child<QComboBox>(&w, "cboRename")->setCurrentIndex(1);
        // Cleared after the two setup changes, so only the control's own change can set the flag.
        w.setModified(false);
        // findChild with the QString name from the row; the widget kind decides how it is changed
        // below.
        QObject* target = w.findChild<QObject*>(control);
        QVERIFY(target);
        // Buttons are clicked, which toggles check boxes and radio buttons. Lists move to another
        // index (1 or 2), sliders move up by 5, and an edit box gets a path in the temporary
        // folder. For cmdDPIDown, a click takes the DPI from 72 to 71.
        if (auto* button = qobject_cast<QAbstractButton*>(target))
            button->click();
        else if (auto* list = qobject_cast<QComboBox*>(target))
            list->setCurrentIndex(list->currentIndex() == 1 ? 2 : 1);
        else if (auto* slider = qobject_cast<QSlider*>(target))
            slider->setValue(slider->value() + 5);
        else if (auto* edit = qobject_cast<QLineEdit*>(target))
            edit->setText(m_dir.filePath(QStringLiteral("elsewhere")));
        QCOMPARE(w.isModified(), marks);
    }

    // Checks that a size preset forces the pixel unit, that each unit keeps its own width and
    // height, and that "Original Size" greys the group without clearing it.
    void aPresetWhilePercentsSwitchesToPixels()
    {
        gui::MainWindow w(options());
        auto* width = child<QLineEdit>(&w, "txtCustomWidth");
        auto* height = child<QLineEdit>(&w, "txtCustomHeight");
        // Index 1 enables the size boxes. Switching to percent shows 100 in the width box.
        child<QComboBox>(&w, "cboResize")->setCurrentIndex(1);
        QVERIFY(width->isEnabled());
        child<QRadioButton>(&w, "rbPercent")->click();
        QCOMPARE(width->text(), QStringLiteral("100"));

        child<QComboBox>(&w, "cboResize")->setCurrentIndex(6); // 100 x 75 (avatar)
        // The preset puts the unit back to pixels and fills 100 x 75. Percent then shows 100 x 100
        // and pixels shows 100 x 75 again, so the preset changed only the pixel values.
        QVERIFY(child<QRadioButton>(&w, "rbPixel")->isChecked());
        QCOMPARE(width->text(), QStringLiteral("100"));
        QCOMPARE(height->text(), QStringLiteral("75"));
        child<QRadioButton>(&w, "rbPercent")->click();
        QCOMPARE(width->text(), QStringLiteral("100"));
        QCOMPARE(height->text(), QStringLiteral("100"));
        child<QRadioButton>(&w, "rbPixel")->click();
        QCOMPARE(width->text(), QStringLiteral("100"));
        QCOMPARE(height->text(), QStringLiteral("75"));
        // The settings follow the pixel values shown.
        QCOMPARE(w.jobSettings().output.size.height, QStringLiteral("75"));

        // "Original Size" greys the group and keeps the values
        child<QComboBox>(&w, "cboResize")->setCurrentIndex(0);
        QVERIFY(!width->isEnabled());
        QVERIFY(!child<QRadioButton>(&w, "rbPixel")->isEnabled());
        QCOMPARE(height->text(), QStringLiteral("75"));
    }

    // Each row: the unit, which box, what is typed, and what the box must show afterwards.
    void sizeBoxesClampWhatIsTyped_data()
    {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Pixel sizes are capped at 9000, percents at 100, DPI at 9999; zero is raised to 1.
        // Non-digits are refused key by key, so "1a2-3" leaves "123".
        QTest::newRow("pixels above 9000") << false << "txtCustomWidth"
                                           << "12000"
                                           << "9000";
        QTest::newRow("percent above 100") << true << "txtCustomWidth"
                                           << "250"
                                           << "100";
        QTest::newRow("percent height") << true << "txtCustomHeight"
                                        << "101"
                                        << "100";
        QTest::newRow("zero") << false << "txtCustomHeight"
                              << "0"
                              << "1";
        QTest::newRow("letters refused") << false << "txtCustomWidth"
                                         << "1a2-3"
                                         << "123";
        QTest::newRow("dpi above 9999") << false << "txtDPI"
                                        << "12345"
                                        << "9999";
        QTest::newRow("dpi zero") << false << "txtDPI"
                                  << "0"
                                  << "1";
    }

    // Types into one box and checks the clamped text, the value the settings encode for it, and
    // the modified flag.
    void sizeBoxesClampWhatIsTyped()
    {
        QFETCH(bool, percent);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        gui::MainWindow w(options());
        child<QComboBox>(&w, "cboResize")->setCurrentIndex(1);
        // Clicking unticks the aspect ratio box, which enables the Height box.
        child<QCheckBox>(&w, "chkAspectRatio")->click(); // the Height box counts
        if (percent)
            child<QRadioButton>(&w, "rbPercent")->click();
        // Reset after setup so only the typed value can set the flag.
        w.setModified(false);
        // The box name from the row is converted to Latin-1 for child(), which takes a C string.
        auto* edit = child<QLineEdit>(&w, box.toLatin1().constData());
        const QString before = edit->text();
        retype(edit, typed);
        QCOMPARE(edit->text(), shown);
        // The setting description for the box's name is looked up, and encodeSetting renders the
        // settings' value the way it is stored, which must equal the clamped text shown.
        const SettingSpec* spec = findSetting(box.toLatin1().constData());
        QCOMPARE(encodeSetting(w.jobSettings(), *spec), shown);
        // modified when the value kept differs from the one before
        QCOMPARE(w.isModified(), shown != before);
    }

    // Deleting the "1" of "100" leaves "00", which the box turns into "1", and the settings take
    // "1" too.
    void aZeroOfSeveralDigitsCountsAsOne()
    {
        gui::MainWindow w(options());
        child<QComboBox>(&w, "cboResize")->setCurrentIndex(1);
        auto* width = child<QLineEdit>(&w, "txtCustomWidth");
        width->setText(QStringLiteral("100"));
        width->setCursorPosition(1);
        QTest::keyClick(width, Qt::Key_Backspace); // "00"
        QCOMPARE(width->text(), QStringLiteral("1"));
        QCOMPARE(w.jobSettings().output.size.width, QStringLiteral("1"));
    }

    // An emptied box gets its earlier value back when the focus leaves, and what was typed is kept
    // for the current unit.
    void anEmptiedBoxGetsItsValueBack()
    {
        gui::MainWindow w(options());
        child<QComboBox>(&w, "cboResize")->setCurrentIndex(1);
        child<QCheckBox>(&w, "chkAspectRatio")->click(); // the Height box counts
        auto* height = child<QLineEdit>(&w, "txtCustomHeight");
        auto* dpi = child<QLineEdit>(&w, "txtDPI");
        // The edit session starts before the box is emptied, so there is a value to restore: the
        // Height box goes back to 480 and the settings do too.
        focusIn(height);
        height->clear();
        w.setModified(false);
        focusOut(height);
        QCOMPARE(height->text(), QStringLiteral("480"));
        QCOMPARE(w.jobSettings().output.size.height, QStringLiteral("480"));

        // what was typed is remembered for the unit when the focus leaves
        focusIn(height);
        // Typing 50 and leaving stores it as the remembered pixel height.
        retype(height, QStringLiteral("50"));
        focusOut(height);
        QCOMPARE(w.jobSettings().remembered.pixelHeight, QStringLiteral("50"));

        // "3" is typed and then deleted within one session. The DPI box returns to 72, the value
        // from before the session, not the 3 typed in between.
        focusIn(dpi);
        retype(dpi, QStringLiteral("3"));
        dpi->clear();
        focusOut(dpi);
        QCOMPARE(dpi->text(), QStringLiteral("72"));
    }

    // Each row: unit, box, arrow button, starting text and text after one click. The arrows stop
    // at the same limits the typed values are clamped to.
    void arrowsStopAtTheEnds_data()
    {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("arrow");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("after");
        QTest::newRow("width up at 9000") << false << "txtCustomWidth"
                                          << "cmdWidthUp"
                                          << "9000"
                                          << "9000";
        // Away from the limits an arrow moves by one: 640 becomes 641, and 50% becomes 49.
        QTest::newRow("width up") << false << "txtCustomWidth"
                                  << "cmdWidthUp"
                                  << "640"
                                  << "641";
        QTest::newRow("height up at 100%") << true << "txtCustomHeight"
                                           << "cmdHeightUp"
                                           << "100"
                                           << "100";
        QTest::newRow("height down at 1") << false << "txtCustomHeight"
                                          << "cmdHeightDown"
                                          << "1"
                                          << "1";
        QTest::newRow("width down") << true << "txtCustomWidth"
                                    << "cmdWidthDown"
                                    << "50"
                                    << "49";
        QTest::newRow("dpi up at 9999") << false << "txtDPI"
                                        << "cmdDPIUp"
                                        << "9999"
                                        << "9999";
        QTest::newRow("dpi down at 1") << false << "txtDPI"
                                       << "cmdDPIDown"
                                       << "1"
                                       << "1";
    }

    // Sets the starting text, clicks the arrow once and compares the box.
    void arrowsStopAtTheEnds()
    {
        QFETCH(bool, percent);
        QFETCH(QString, box);
        QFETCH(QString, arrow);
        QFETCH(QString, start);
        QFETCH(QString, after);
        gui::MainWindow w(options());
        child<QComboBox>(&w, "cboResize")->setCurrentIndex(1);
        // Unticking the aspect ratio box enables the Height box, which the height rows need.
        child<QCheckBox>(&w, "chkAspectRatio")->click(); // the Height box counts
        if (percent)
            child<QRadioButton>(&w, "rbPercent")->click();
        auto* edit = child<QLineEdit>(&w, box.toLatin1().constData());
        edit->setText(start);
        child<QToolButton>(&w, arrow.toLatin1().constData())->click();
        QCOMPARE(edit->text(), after);
    }

    // Each unit keeps its own arrowed value. Pixels 640 goes up to 641 and percent 100 goes down
    // to 99; switching back and forth shows 641 and 99 again.
    void anArrowedSizeSurvivesAUnitSwitch()
    {
        gui::MainWindow w(options());
        child<QComboBox>(&w, "cboResize")->setCurrentIndex(1);
        auto* width = child<QLineEdit>(&w, "txtCustomWidth");
        child<QToolButton>(&w, "cmdWidthUp")->click();
        child<QRadioButton>(&w, "rbPercent")->click();
        child<QToolButton>(&w, "cmdWidthDown")->click();
        QCOMPARE(width->text(), QStringLiteral("99"));
        child<QRadioButton>(&w, "rbPixel")->click();
        QCOMPARE(width->text(), QStringLiteral("641"));
        child<QRadioButton>(&w, "rbPercent")->click();
        QCOMPARE(width->text(), QStringLiteral("99"));
    }

    // A name longer than the box is drawn shortened in the middle, so that
    // its end (the extension) shows; the label's text stays whole.
    void longOutputNameIsShortenedInTheMiddle()
    {
        // The page's preview label must be an ElidingLabel; a copy of it is compared below, away
        // from the page layout.
        gui::MainWindow w(options());
        auto* shown = child<QLabel>(&w, "lblPreviewRename");
        QVERIFY(qobject_cast<gui::ElidingLabel*>(shown));
        // the window's label as it is set up, outside the page's layout,
        // which would give it the size of the page
        QWidget holder;
        // A copy with the same font, alignment and minimum width, sized on its own.
        auto* preview = new gui::ElidingLabel(&holder);
        preview->setFont(shown->font());
        preview->setAlignment(shown->alignment());
        preview->setMinimumWidth(shown->minimumWidth());
        const QString name = QStringLiteral("A_very_long_photo_name_from_a_camera_roll_0001.jpg");
        preview->setText(name);
        // At its minimum width the 51-character name cannot fit. text() still returns the whole
        // name.
        preview->resize(preview->minimumWidth(), preview->sizeHint().height());
        QCOMPARE(preview->text(), name);
        // The expected drawing is the name elided in the middle to the label's contents width.
        const QString shortened = preview->fontMetrics().elidedText(
            name, Qt::ElideMiddle, preview->contentsRect().width());
        // The check that it really is shortened and still ends in ".jpg" keeps the image
        // comparison below from passing on an uncut name.
        QVERIFY(shortened.endsWith(QStringLiteral(".jpg")) && shortened != name);

        // drawn as a label showing the shortened text would draw it
        QWidget parent;
        QLabel plain(&parent);
        plain.setFont(preview->font());
        // The plain label also gets vertical centring, so a QLabel showing the shortened text can
        // match the ElidingLabel's drawing pixel for pixel.
        plain.setAlignment(preview->alignment() | Qt::AlignVCenter);
        plain.setText(shortened);
        plain.resize(preview->size());
        QCOMPARE(plain.size(), preview->size());
        // The two grabs must be the same image: the ElidingLabel draws exactly what a plain label
        // with the shortened text would.
        QCOMPARE(preview->grab().toImage(), plain.grab().toImage());
    }

    // The rename preview follows the pattern, the counter value passed with the photo, the case
    // option and the output format.
    void renamePreviewFollowsNameCasesAndFormat()
    {
        gui::MainWindow w(options());
        auto* preview = child<QLabel>(&w, "lblPreviewRename");
        // no photo: just the extension
        QCOMPARE(preview->text(), QStringLiteral(".jpg"));
        // The 3 is the counter value used for the preview. The extension is taken from the output
        // format, so ".JPG" shows as ".jpg".
        w.setPreviewPhoto(QStringLiteral("/Pics/IMG_7.JPG"), 3);
        QCOMPARE(preview->text(), QStringLiteral("IMG_7.jpg"));

        child<QComboBox>(&w, "cboRename")->setCurrentIndex(1);
        auto* name = child<QLineEdit>(&w, "txtCustomName");
        QVERIFY(name->isEnabled());
        // A name with no counter token gets the counter appended in parentheses with two digits,
        // here "Trip(03)".
        name->setText(QStringLiteral("Trip"));
        QCOMPARE(preview->text(), QStringLiteral("Trip(03).jpg"));
        // the name the run gives the photo: tokens expanded, its counter value
        name->setText(QStringLiteral("[OriginalName]_[Counter]"));
        QCOMPARE(preview->text(), QStringLiteral("IMG_7_03.jpg"));
        // Ticking the case box enables the case list: index 1 gives upper case, index 0 lower
        // case, and both apply to the extension too.
        child<QCheckBox>(&w, "chkCases")->click();
        child<QComboBox>(&w, "cboCases")->setCurrentIndex(1);
        QCOMPARE(preview->text(), QStringLiteral("IMG_7_03.JPG"));
        child<QComboBox>(&w, "cboCases")->setCurrentIndex(0);
        QCOMPARE(preview->text(), QStringLiteral("img_7_03.jpg"));

        // Index 6 is PNG, so the preview's extension becomes ".png".
        child<QComboBox>(&w, "cboPhotoFormat")->setCurrentIndex(6);
        QCOMPARE(preview->text(), QStringLiteral("img_7_03.png"));
        // with no photo to show, the text as typed
        w.setPreviewPhoto(QString(), 0);
        QCOMPARE(preview->text(), QStringLiteral("[originalname]_[counter].png"));
        // The photo is set again so the checks after returning to the original name have one to
        // show.
        w.setPreviewPhoto(QStringLiteral("/Pics/IMG_7.JPG"), 3);

        // back to the original name: the custom text and the case option go
        child<QComboBox>(&w, "cboRename")->setCurrentIndex(0);
        QCOMPARE(name->text(), QStringLiteral("[OriginalName]"));
        QVERIFY(!child<QCheckBox>(&w, "chkCases")->isChecked());
        QCOMPARE(child<QComboBox>(&w, "cboCases")->currentIndex(), 0);
        QVERIFY(!name->isEnabled());
        // With the original name chosen again, the preview drops the case change and shows
        // IMG_7.png.
        QCOMPARE(preview->text(), QStringLiteral("IMG_7.png"));
        QCOMPARE(w.jobSettings().output.naming.customName, QStringLiteral("[OriginalName]"));
        // and back to the custom name: the typed pattern returns
        child<QComboBox>(&w, "cboRename")->setCurrentIndex(1);
        QCOMPARE(name->text(), QStringLiteral("[OriginalName]_[Counter]"));
        QCOMPARE(w.jobSettings().output.naming.customName, name->text());
        QCOMPARE(preview->text(), QStringLiteral("IMG_7_03.png"));
    }

    // The name box drops the nine characters not allowed in file names, key by key, and caps the
    // pattern at 120 characters.
    void customNameRefusesFileNameCharacters()
    {
        gui::MainWindow w(options());
        child<QComboBox>(&w, "cboRename")->setCurrentIndex(1);
        auto* name = child<QLineEdit>(&w, "txtCustomName");
        name->clear();
        QTest::keyClicks(name, QStringLiteral("a/b:c\\d?e*f\"g<h>i|j"));
        // Of the 19 characters typed, only the ten letters remain.
        QCOMPARE(name->text(), QStringLiteral("abcdefghij"));
        QCOMPARE(w.jobSettings().output.naming.customName, QStringLiteral("abcdefghij"));
        auto* box = child<QGroupBox>(&w, "gbRename");
        const int widthBefore = box->minimumSizeHint().width();
        // Ten letters plus 130 x's would be 140; the box stops at 120.
        QTest::keyClicks(name, QString(130, QLatin1Char('x')));
        QCOMPARE(name->text().size(), 120);
        // the long preview does not widen the window
        QCOMPARE(box->minimumSizeHint().width(), widthBefore);
    }

    // Tokens are appended from the menu. Counter, Date and Time open a window, and once the
    // pattern holds five tokens every menu entry greys.
    void tokenMenuAppendsAndGreysAtFive()
    {
        gui::MainWindow w(options());
        // Shown so the token button's menu can pop up.
        w.show();
        child<QComboBox>(&w, "cboRename")->setCurrentIndex(1);
        auto* menu = child<QMenu>(&w, "mnuRename");
        auto* add = child<QToolButton>(&w, "cmdRenameAdd");
        auto* counter = child<QDialog>(&w, "frmCounter");

        // The extension token is appended at once, without a window.
        child<QAction>(&w, "mnuExtension")->trigger();
        QCOMPARE(customName(w), QStringLiteral("[OriginalName][Extension]"));
        // a token window's Cancel leaves the name alone, OK appends
        answerWindow(counter, "cmdCancel");
        child<QAction>(&w, "mnuCounter")->trigger();
        QCOMPARE(customName(w), QStringLiteral("[OriginalName][Extension]"));
        // answerWindow is queued before each trigger so the timer fires once the window is up.
        answerWindow(counter, "cmdOK");
        child<QAction>(&w, "mnuCounter")->trigger();
        answerWindow(child<QDialog>(&w, "frmDate"), "cmdOK");
        child<QAction>(&w, "mnuDate")->trigger();
        // Extension, Counter and Date were appended after the original-name token, in the order
        // added.
        QCOMPARE(customName(w), QStringLiteral("[OriginalName][Extension][Counter][Date]"));
        QCOMPARE(w.jobSettings().output.naming.customName, customName(w));
        // The counter window is hidden again once its OK has been handled.
        QVERIFY(counter->isHidden());

        // With four tokens in the pattern, every entry is still enabled.
        add->click();
        for (QAction* action : menu->actions())
            QVERIFY(action->isEnabled());
        // Closes the menu the click opened before the next token is added.
        menu->hide();
        // Time is the fifth token, after which every entry is greyed; a failure names the entry
        // still enabled.
        answerWindow(child<QDialog>(&w, "frmTime"), "cmdOK");
        child<QAction>(&w, "mnuTime")->trigger();
        add->click();
        for (QAction* action : menu->actions())
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        menu->hide();
    }

    // A token added to a long pattern is never cut. 115 letters plus the 14 characters of
    // "[OriginalName]" exceed the 120 limit, yet the pattern still ends with the whole token, and
    // the settings hold the same text.
    void aTokenNeverGetsCut()
    {
        gui::MainWindow w(options());
        child<QComboBox>(&w, "cboRename")->setCurrentIndex(1);
        auto* name = child<QLineEdit>(&w, "txtCustomName");
        name->setText(QString(115, QLatin1Char('n')));
        child<QAction>(&w, "mnuOriginal")->trigger();
        QVERIFY(name->text().endsWith(QLatin1String("[OriginalName]")));
        QCOMPARE(w.jobSettings().output.naming.customName, name->text());
    }

    // Cancel in the date and time windows, or their close box, puts back their defaults and adds
    // no token; the counter window's changes stay even on Cancel.
    void tokenWindowsCancel()
    {
        gui::MainWindow w(options());
        w.show();
        auto* date = child<QDialog>(&w, "frmDate");
        auto* time = child<QDialog>(&w, "frmTime");
        auto* counter = child<QDialog>(&w, "frmCounter");
        child<QComboBox>(&w, "cboRename")->setCurrentIndex(1);

        // the date and time windows go back to their defaults on Cancel
        answerWindow(date, "cmdCancel", [date] {
            child<QRadioButton>(date, "rbPhotoDate")->click();
            child<QComboBox>(date, "cboFormat")->setCurrentIndex(3);
        });
        child<QAction>(&w, "mnuDate")->trigger();
        // After Cancel the window shows the current date and format index 1 again, and the
        // settings hold Now and MonthDayYearDashes.
        QVERIFY(child<QRadioButton>(date, "rbCurrentDate")->isChecked());
        QCOMPARE(child<QComboBox>(date, "cboFormat")->currentIndex(), 1);
        QCOMPARE(w.jobSettings().output.naming.dateSource, TimeSource::Now);
        QCOMPARE(w.jobSettings().output.naming.dateFormat, DateFormat::MonthDayYearDashes);

        // ... the close box acts as Cancel
        QTimer::singleShot(0, time, [time] {
            child<QRadioButton>(time, "rbPhotoTime")->click();
            // Closed without a button, as the close box would.
            time->close();
        });
        child<QAction>(&w, "mnuTime")->trigger();
        QCOMPARE(w.jobSettings().output.naming.timeSource, TimeSource::Now);
        QCOMPARE(customName(w), QStringLiteral("[OriginalName]"));

        // the counter window keeps what was changed
        w.setModified(false);
        answerWindow(counter, "cmdCancel", [counter] {
            child<QRadioButton>(counter, "rbSpecify")->click();
            QVERIFY(child<QLineEdit>(counter, "txtSpecify")->isEnabled());
            // One click up leaves the custom digit count at 5 in the settings, though Cancel was
            // pressed.
            child<QToolButton>(counter, "cmdDigitUp")->click();
        });
        child<QAction>(&w, "mnuCounter")->trigger();
        QVERIFY(w.jobSettings().output.naming.counter.digits == CounterDigits::Custom);
        QCOMPARE(w.jobSettings().output.naming.counter.customDigits, QStringLiteral("5"));
        QVERIFY(w.isModified());
        QCOMPARE(customName(w), QStringLiteral("[OriginalName]"));
    }

    // The counter window used directly, without opening it: digit count limits, the start value's
    // wrap-around, and restore when emptied.
    void counterWindowClampsAndWraps()
    {
        gui::MainWindow w(options());
        auto* counter = child<QDialog>(&w, "frmCounter");
        auto* specify = child<QLineEdit>(counter, "txtSpecify");
        auto* start = child<QLineEdit>(counter, "txtCounterStart");
        // The digit box and its arrows are greyed until "specify" is chosen.
        QVERIFY(!specify->isEnabled());
        QVERIFY(!child<QToolButton>(counter, "cmdDigitUp")->isEnabled());
        child<QRadioButton>(counter, "rbSpecify")->click();
        // The digit count is capped at 10, and the up arrow stops there. A typed 0 becomes 1, and
        // the down arrow stops there.
        retype(specify, QStringLiteral("12"));
        QCOMPARE(specify->text(), QStringLiteral("10"));
        child<QToolButton>(counter, "cmdDigitUp")->click();
        QCOMPARE(specify->text(), QStringLiteral("10"));
        retype(specify, QStringLiteral("0"));
        QCOMPARE(specify->text(), QStringLiteral("1"));
        child<QToolButton>(counter, "cmdDigitDown")->click();
        QCOMPARE(specify->text(), QStringLiteral("1"));
        // Going back to a fixed digit count greys the box again.
        child<QRadioButton>(counter, "rb3Digit")->click();
        QVERIFY(!specify->isEnabled());

        // The start value wraps: up from 999999 gives 0, and down from 0 gives 999999, which the
        // settings keep.
        start->setText(QStringLiteral("999999"));
        child<QToolButton>(counter, "cmdCounterStartUp")->click();
        QCOMPARE(start->text(), QStringLiteral("0"));
        child<QToolButton>(counter, "cmdCounterStartDown")->click();
        QCOMPARE(start->text(), QStringLiteral("999999"));
        QCOMPARE(w.jobSettings().output.naming.counter.start, QStringLiteral("999999"));
        QTest::keyClicks(start, QStringLiteral("9")); // six characters at most
        QCOMPARE(start->text(), QStringLiteral("999999"));

        // An emptied start box gets 999999 back when the focus leaves.
        focusIn(start);
        start->clear();
        focusOut(start);
        QCOMPARE(start->text(), QStringLiteral("999999"));
    }

    // Browse checks that the chosen folder can be written. A good folder is taken, a bad one gets
    // a message and the default, and a cancelled chooser also gives the default.
    void browseTestsTheFolder()
    {
        // The window's dialogs take the answers queued on `answers`, in order. Both objects are
        // declared before the window so they outlive it.
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        auto* folder = child<QLineEdit>(&w, "txtOutputFolder");
        const QString defaultFolder
            = QDir::toNativeSeparators(gui::MainWindow::defaultOutputFolder());

        // a writable folder is taken and the test file is gone again
        const QString good = m_dir.filePath(QStringLiteral("good"));
        QVERIFY(QDir().mkpath(good));
        answers.answerFolder(good);
        // The chosen folder is taken in native separators in the box and as given in the job.
        child<QPushButton>(&w, "cmdBrowse")->click();
        QCOMPARE(folder->text(), QDir::toNativeSeparators(good));
        QCOMPARE(w.currentJob().settings.output.folder.path, good);
        // The folder is empty again, so the file written to test it was removed.
        QVERIFY(QDir(good).isEmpty());
        QVERIFY(w.isModified());
        QCOMPARE(answers.questions().first().title, QStringLiteral("Select folder"));

        // a folder that cannot be written: the message, then the default folder
        QFile plain(m_dir.filePath(QStringLiteral("plain")));
        // A plain file is created so that the chosen path has a file as its parent folder and
        // cannot be written to.
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString bad = m_dir.filePath(QStringLiteral("plain/photos"));
        answers.answerFolder(bad);
        // This answers the message box that follows the failed test.
        answers.answerButton(QMessageBox::Ok);
        child<QPushButton>(&w, "cmdBrowse")->click();
        const auto& message = answers.questions().last();
        QCOMPARE(message.title, QStringLiteral("Select output folder"));
        QCOMPARE(message.text,
            QStringLiteral("You do not have write permission to that folder, please select "
                           "another\nand try again.\n\nPath: ")
                + QDir::toNativeSeparators(bad));
        // After the message the box goes back to the default folder.
        QCOMPARE(folder->text(), defaultFolder);

        // cancelling the chooser also gives the default folder, and marks the project
        answers.answerFolder(good);
        // The good folder is chosen first so the cancelled choice that follows starts from a
        // folder other than the default.
        child<QPushButton>(&w, "cmdBrowse")->click();
        w.setModified(false);
        // An empty answer is a cancelled chooser.
        answers.answerFolder(QString());
        child<QPushButton>(&w, "cmdBrowse")->click();
        QCOMPARE(folder->text(), defaultFolder);
        QVERIFY(w.isModified());
        // No dialog asked for an answer that was not queued, and every queued answer was used.
        QVERIFY(answers.failures().isEmpty());
        QVERIFY(answers.scriptUsedUp());
    }

    // The folder may be typed (or pasted): the job takes it, and the
    // project is marked.
    void aTypedFolderIsTheOutputFolder()
    {
        gui::MainWindow w(options());
        w.showOutputPage();
        auto* folder = child<QLineEdit>(&w, "txtOutputFolder");
        // The box is not read-only. Typed key by key, the path goes into the job at once and marks
        // the project.
        QVERIFY(!folder->isReadOnly());
        retype(folder, m_dir.filePath(QStringLiteral("typed/out")));
        QCOMPARE(w.currentJob().settings.output.folder.path,
            m_dir.filePath(QStringLiteral("typed/out")));
        QVERIFY(w.isModified());
    }

    // "Beside the source" greys Browse but leaves the folder text as it was; unticking enables
    // Browse again.
    void sourceFolderGreysBrowse()
    {
        gui::MainWindow w(options());
        auto* folder = child<QLineEdit>(&w, "txtOutputFolder");
        const QString before = folder->text();
        child<QCheckBox>(&w, "chkOutputSourceFolder")->click();
        QVERIFY(!child<QPushButton>(&w, "cmdBrowse")->isEnabled());
        QCOMPARE(folder->text(), before);
        QVERIFY(w.isModified());
        child<QCheckBox>(&w, "chkOutputSourceFolder")->click();
        QVERIFY(child<QPushButton>(&w, "cmdBrowse")->isEnabled());
    }

    // Each newer format's panel: its values go into the project file and come
    // back when it is opened; "Lossless" greys the quality it makes moot.
    void newerFormatPanelsComeBackFromTheProject_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("lossless");
        QTest::newRow("WebP") << 14 << "WEBP" << true;
        QTest::newRow("AVIF") << 15 << "AVIF" << false;
        QTest::newRow("HEIC") << 16 << "HEIC" << false;
        QTest::newRow("JPEG XL") << 17 << "JXL" << true;
    }

    // Sets a newer format's quality (and lossless, where offered), saves, starts a new project,
    // opens the file, and checks that everything is back with the project unmodified.
    void newerFormatPanelsComeBackFromTheProject()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(bool, lossless);
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        w.showOutputPage();
        // Builds a control's name from its kind, the row's name and a suffix; for WEBP, "sld" and
        // "Quality" give "sldWEBPQuality".
        const auto control = [&](const char* kind, const char* what) {
            return (QString::fromLatin1(kind) + name + QString::fromLatin1(what)).toLatin1();
        };
        child<QComboBox>(&w, "cboPhotoFormat")->setCurrentIndex(format);
        child<QSlider>(&w, control("sld", "Quality").constData())->setValue(37);
        QCOMPARE(
            child<QLabel>(&w, control("lbl", "Value").constData())->text(), QStringLiteral("37"));
        // Lossless greys the quality slider; only WebP and JPEG XL rows tick it.
        if (lossless) {
            child<QCheckBox>(&w, control("chk", "Lossless").constData())->click();
            QVERIFY(!child<QSlider>(&w, control("sld", "Quality").constData())->isEnabled());
        }
        QVERIFY(w.isModified());

        const QString path = m_dir.filePath(name + QStringLiteral(".kbpj"));
        answers.answerSaveFile(path);
        QVERIFY(w.projectCommands()->saveProjectAs());
        const QByteArray text = test::readFile(path);
        // The new keys are written in an [Extras] section that comes after the older chkPDFSingle
        // entry. Lines end in CR LF.
        QVERIFY(text.indexOf("[Extras]") > text.indexOf("chkPDFSingle="));
        QVERIFY(text.contains("sld" + name.toLatin1() + "Quality=37\r\n"));
        w.projectCommands()->newProject(); // saved: nothing to ask
        // A new project shows index 4, the JPG entry, with the quality slider at some value other
        // than 37.
        QCOMPARE(child<QComboBox>(&w, "cboPhotoFormat")->currentIndex(), 4);
        QVERIFY(child<QSlider>(&w, control("sld", "Quality").constData())->value() != 37);
        answers.answerFile(path);
        w.projectCommands()->openProject();
        QCOMPARE(child<QComboBox>(&w, "cboPhotoFormat")->currentIndex(), format);
        // isVisibleTo the page box works without showing the window.
        QVERIFY(child<QGroupBox>(&w, ("gb" + name).toLatin1().constData())
                    ->isVisibleTo(w.outputPageBox()));
        QCOMPARE(child<QSlider>(&w, control("sld", "Quality").constData())->value(), 37);
        if (lossless)
            QVERIFY(child<QCheckBox>(&w, control("chk", "Lossless").constData())->isChecked());
        // A freshly opened project is not modified.
        QVERIFY(!w.isModified());
        QVERIFY(answers.failures().isEmpty());
    }

    // What a published photo keeps: the metadata list and the colour list
    // go into the output's settings and the project; an old project's list
    // follows its attributes box; the size limit shows for the formats that
    // have a quality to search, empty for no limit.
    void publishingChoices()
    {
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        w.showOutputPage();
        // A new project shows the second entry of each list and an empty size limit, which is
        // visible for the default format.
        auto* metadata = child<QComboBox>(&w, "cboMetadata");
        auto* colour = child<QComboBox>(&w, "cboColourOut");
        auto* maxKB = child<QLineEdit>(&w, "txtMaxKB");
        QCOMPARE(metadata->currentIndex(), 1); // a new project: all but location
        QCOMPARE(colour->currentIndex(), 1); // converted to sRGB
        QCOMPARE(maxKB->text(), QString());
        QVERIFY(maxKB->isVisibleTo(w.outputPageBox()));

        // Reset so the metadata change is shown to mark the project.
        w.setModified(false);
        metadata->setCurrentIndex(2);
        QCOMPARE(w.jobSettings().output.metadata, MetadataChoice::CameraDateCopyright);
        QVERIFY(w.isModified());
        colour->setCurrentIndex(0);
        QCOMPARE(w.jobSettings().output.colour, ColourOut::KeepProfile);
        // The limit goes into the settings as typed.
        retype(maxKB, QStringLiteral("500"));
        QCOMPARE(w.jobSettings().output.maxKB, QStringLiteral("500"));
        // An emptied box is stored as "0", the same as no limit.
        maxKB->selectAll();
        QTest::keyClick(maxKB, Qt::Key_Backspace);
        QCOMPARE(w.jobSettings().output.maxKB, QStringLiteral("0"));
        retype(maxKB, QStringLiteral("1500"));
        child<QComboBox>(&w, "cboPhotoFormat")->setCurrentIndex(6); // PNG
        QVERIFY(!maxKB->isVisibleTo(w.outputPageBox()));
        // For PNG the limit box hides; for WebP it shows again with the 1500 typed before.
        child<QComboBox>(&w, "cboPhotoFormat")->setCurrentIndex(14); // WebP
        QVERIFY(maxKB->isVisibleTo(w.outputPageBox()));
        QCOMPARE(maxKB->text(), QStringLiteral("1500"));

        const QString path = m_dir.filePath(QStringLiteral("publishing.kbpj"));
        answers.answerSaveFile(path);
        QVERIFY(w.projectCommands()->saveProjectAs());
        const QByteArray text = test::readFile(path);
        // Each choice is stored as its index, or the box's text, on its own CR LF line.
        QVERIFY(text.contains("cboMetadata=2\r\n"));
        QVERIFY(text.contains("cboColourOut=0\r\n"));
        QVERIFY(text.contains("txtMaxKB=1500\r\n"));

        // a project from before the list: the attributes box decides it
        QByteArray old = text;
        // The copy keeps the file only up to its [Extras] section, so it lacks the newer keys,
        // like a project written before the lists existed.
        old.truncate(text.indexOf("[Extras]"));
        const QString oldPath = m_dir.filePath(QStringLiteral("before-the-list.kbpj"));
        QVERIFY(test::writeFile(oldPath, old));
        w.projectCommands()->newProject();
        answers.answerFile(oldPath);
        w.projectCommands()->openProject();
        QCOMPARE(metadata->currentIndex(), 3); // unticked: remove all
        QCOMPARE(colour->currentIndex(), 0); // the photos' own profiles
        // Ticking the attributes box moves the list to index 0, and the settings keep
        // FromAttributes.
        child<QCheckBox>(&w, "chkAttributes")->click();
        QCOMPARE(metadata->currentIndex(), 0); // ticked: keep all
        QCOMPARE(w.jobSettings().output.metadata, MetadataChoice::FromAttributes);
        QVERIFY(answers.failures().isEmpty());
    }

    // The fit modes: the Height box is enabled only where the mode reads it,
    // "Maintain aspect ratio" only for "Width decides"; both new values go to
    // the project file's Extras section.
    void fitModeEnablesWhatItReads()
    {
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        w.showOutputPage();
        auto* fit = child<QComboBox>(&w, "cboFitMode");
        auto* height = child<QLineEdit>(&w, "txtCustomHeight");
        auto* aspect = child<QCheckBox>(&w, "chkAspectRatio");
        // Five fit modes; the last one fills and crops.
        QCOMPARE(fit->count(), 5);
        QCOMPARE(fit->itemText(4), QStringLiteral("Fill width × height and crop the centre"));
        QVERIFY(!fit->isEnabled()); // "Original Size"
        child<QComboBox>(&w, "cboResize")->setCurrentIndex(1);
        // a new project keeps proportions: the width decides alone
        QVERIFY(fit->isEnabled() && aspect->isEnabled() && aspect->isChecked());
        QVERIFY(!height->isEnabled());
        // Unticking the aspect ratio box enables Height, and ticking it again greys it, for the
        // loop below.
        aspect->click();
        QVERIFY(height->isEnabled());
        aspect->click();
        // Modes 1 and 4 read the Height box, and the aspect box is enabled only in mode 0. The
        // loop checks both, with the width caption, for each mode.
        const bool reads[] = { false, true, false, false, true };
        // the first box's caption says which side it sets
        const char* const captions[]
            = { "Width:", "Width:", "Long edge:", "Short edge:", "Width:" };
        for (int mode = 0; mode < 5; ++mode) {
            fit->setCurrentIndex(mode);
            QCOMPARE(height->isEnabled(), reads[mode]);
            QCOMPARE(aspect->isEnabled(), mode == 0);
            QCOMPARE(child<QLabel>(&w, "lblWidth")->text(), QLatin1String(captions[mode]));
        }
        // The loop ends on mode 4, so the settings hold FillAndCrop with shrinkOnly ticked.
        child<QCheckBox>(&w, "chkShrinkOnly")->click();
        QVERIFY(w.jobSettings().output.size.shrinkOnly);
        QCOMPARE(w.jobSettings().output.size.fit, FitMode::FillAndCrop);

        const QString path = m_dir.filePath(QStringLiteral("fit.kbpj"));
        answers.answerSaveFile(path);
        QVERIFY(w.projectCommands()->saveProjectAs());
        // The two keys are written on consecutive lines, mode 4 then shrinkOnly 1.
        QVERIFY(test::readFile(path).contains("cboFitMode=4\r\nchkShrinkOnly=1\r\n"));
        w.projectCommands()->newProject(); // saved: nothing to ask
        // New puts the mode back to 0, and opening brings back 4 with the Height box enabled,
        // since mode 4 reads it.
        QCOMPARE(fit->currentIndex(), 0);
        answers.answerFile(path);
        w.projectCommands()->openProject();
        QCOMPARE(fit->currentIndex(), 4);
        QVERIFY(child<QCheckBox>(&w, "chkShrinkOnly")->isChecked());
        QVERIFY(height->isEnabled());
        QVERIFY(answers.failures().isEmpty());
    }

    // "Preview names..." lists every photo and page with the name the run
    // gives it, and marks names that collide or would replace a photo.
    // New projects name outputs after the whole name up to its last dot;
    // unticked, up to the first, as older projects do. The Name column and
    // the output name follow the box.
    void originalNameUpToTheLastDot()
    {
        // Writes a 30 x 20 photo whose name has two dots and lists it. Preview counter 1.
        gui::MainWindow w(options());
        const QString photo = m_dir.filePath(QStringLiteral("IMG_0001.edit.jpg"));
        QVERIFY(test::writeWithVips(test::makePicture(30, 20), photo));
        w.photoPage()->addRecord(
            QStringLiteral("IMG_0001"), QStringLiteral("JPG"), QStringLiteral("0 %"), photo);
        w.setPreviewPhoto(photo, 1);
        auto* box = child<QCheckBox>(&w, "chkNameToLastDot");
        auto* preview = child<QLabel>(&w, "lblPreviewRename");
        // New projects tick the box: the name runs up to the last dot, both in the preview and in
        // the list's Name column.
        QVERIFY(box->isChecked());
        QCOMPARE(preview->text(), QStringLiteral("IMG_0001.edit.jpg"));
        QCOMPARE(w.photoModel()->entry(0).name, QStringLiteral("IMG_0001.edit"));
        // Unticked, the name stops at the first dot: IMG_0001.jpg and IMG_0001.
        box->click();
        QVERIFY(!w.jobSettings().output.naming.nameToLastDot);
        QCOMPARE(preview->text(), QStringLiteral("IMG_0001.jpg"));
        QCOMPARE(w.photoModel()->entry(0).name, QStringLiteral("IMG_0001"));
    }

    // Opens "Preview names..." three times over three photos in two folders: beside their sources
    // as JPEG, into one folder as PNG, and as older projects treat the same names.
    void previewNamesMarksCollisions()
    {
        // A folder of its own, so the photos and their outputs are kept apart from the project
        // files.
        QTemporaryDir photos;
        QDir().mkpath(photos.filePath(QStringLiteral("a")));
        QDir().mkpath(photos.filePath(QStringLiteral("b")));
        const QString one = photos.filePath(QStringLiteral("a/beach.jpg"));
        const QString two = photos.filePath(QStringLiteral("b/beach.png"));
        const QString three = photos.filePath(QStringLiteral("b/dunes.jpg"));
        for (const QString& p : { one, two, three })
            QVERIFY(test::writeWithVips(test::makePicture(60, 40), p));
        gui::MainWindow w(options());
        w.show();
        for (const QString& p : { one, two, three })
            w.photoPage()->addRecord(QFileInfo(p).completeBaseName(),
                QFileInfo(p).suffix().toUpper(), QStringLiteral("0 %"), p);
        w.filterPage()->updatePhotoPreviewCombo();
        w.showOutputPage();
        // all three beside their sources, as JPEG
        child<QCheckBox>(&w, "chkOutputSourceFolder")->click();
        QVERIFY(w.jobSettings().output.folder.besideSource);

        child<QPushButton>(&w, "cmdPreviewNames")->click();
        auto* dialog = w.findChild<QDialog*>(QStringLiteral("frmPreviewNames"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // the names are decided off the window's thread
        const auto shownList = [&] {
            auto* view = child<QTreeView>(dialog, "lvPreviewNames");
            QSignalSpy shown(dialog, SIGNAL(namesShown()));
            if (view->model()->rowCount() == 0)
                shown.wait(30000);
            return view;
        };
        auto* list = shownList();
        QCOMPARE(list->model()->rowCount(), 3);
        // Columns 0 and 2 are reduced to file names, and column 3 is the mark's text, empty when
        // unmarked.
        const auto row = [&](int i) {
            const auto text
                = [&](int column) { return list->model()->index(i, column).data().toString(); };
            return QStringList { QFileInfo(text(0)).fileName(), QFileInfo(text(2)).fileName(),
                text(3) };
        };
        // beach.jpg would be written over itself; b/beach.png gives
        // b/beach.jpg, which no other photo takes; dunes.jpg replaces itself
        QCOMPARE(row(0),
            (QStringList { "beach.jpg", "beach.jpg", "would replace a photo of the list" }));
        QCOMPARE(row(1), (QStringList { "beach.png", "beach.jpg", "" }));
        QCOMPARE(row(2),
            (QStringList { "dunes.jpg", "dunes.jpg", "would replace a photo of the list" }));
        // Closing deletes the window later. Running the posted deletions lets the check show it is
        // gone, so the next lookup finds the new window.
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.findChild<QDialog*>(QStringLiteral("frmPreviewNames")));

        // into one folder, renamed to PNG: the second beach gets a number
        child<QCheckBox>(&w, "chkOutputSourceFolder")->click();
        child<QComboBox>(&w, "cboPhotoFormat")->setCurrentIndex(6);
        child<QPushButton>(&w, "cmdPreviewNames")->click();
        dialog = w.findChild<QDialog*>(QStringLiteral("frmPreviewNames"));
        QVERIFY(dialog);
        list = shownList();
        QCOMPARE(row(0), (QStringList { "beach.jpg", "beach.png", "" }));
        QCOMPARE(row(1), (QStringList { "beach.png", "beach_2.png", "" }));
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // as projects made before the choice: the two beaches collide
        child<QComboBox>(&w, "cboSameName")->setCurrentIndex(1);
        child<QPushButton>(&w, "cmdPreviewNames")->click();
        dialog = w.findChild<QDialog*>(QStringLiteral("frmPreviewNames"));
        QVERIFY(dialog);
        list = shownList();
        QCOMPARE(row(0), (QStringList { "beach.jpg", "beach.png", "same name as another photo" }));
        QCOMPARE(row(1), (QStringList { "beach.png", "beach.png", "same name as another photo" }));
        QCOMPARE(row(2), (QStringList { "dunes.jpg", "dunes.png", "" }));
        QVERIFY(child<QLabel>(dialog, "lblPreviewNamesSummary")->text().contains("2 marked"));
        dialog->close();
    }

    // The outputs row: each output keeps its own controls' values, the
    // filter page's rename and resize boxes say whose they show, and the
    // outputs come back from the project.
    void severalOutputsThroughTheControls()
    {
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        auto* outputs = child<QComboBox>(&w, "cboOutput");
        auto* format = child<QComboBox>(&w, "cboPhotoFormat");
        // A single output cannot be removed, and the resize group's title names no output.
        QCOMPARE(outputs->count(), 1);
        QVERIFY(!child<QPushButton>(&w, "cmdRemoveOutput")->isEnabled());
        QVERIFY(!child<QGroupBox>(&w, "gbResize")->title().contains(QStringLiteral("Output")));

        // Duplicating selects the copy and marks the project.
        child<QPushButton>(&w, "cmdDuplicateOutput")->click();
        QCOMPARE(outputs->count(), 2);
        QCOMPARE(outputs->currentIndex(), 1);
        QVERIFY(w.isModified());
        format->setCurrentIndex(6); // PNG
        child<QComboBox>(&w, "cboResize")->setCurrentIndex(8); // 320 x 240
        // The text answer is the new name asked for by the rename button; the resize group's title
        // then ends with it.
        answers.answerText(QStringLiteral("Thumbs"));
        child<QPushButton>(&w, "cmdRenameOutput")->click();
        QCOMPARE(outputs->currentText(), QStringLiteral("Thumbs"));
        QVERIFY(child<QGroupBox>(&w, "gbResize")->title().endsWith(QStringLiteral("Thumbs")));

        // The first output still shows JPG, "Original Size" and its default name; the second shows
        // PNG.
        outputs->setCurrentIndex(0);
        QCOMPARE(format->currentIndex(), 4);
        QCOMPARE(child<QComboBox>(&w, "cboResize")->currentIndex(), 0);
        QCOMPARE(outputs->itemText(0), QStringLiteral("Output 1"));
        outputs->setCurrentIndex(1);
        QCOMPARE(format->currentIndex(), 6);
        // The first output is `output`, and the second is moreOutputs[0].
        const JobSettings before = w.currentJob().settings;
        QCOMPARE(before.outputCount(), 2);
        QCOMPARE(before.moreOutputs[0].format, OutputFormat::Png);
        QCOMPARE(before.moreOutputs[0].name, QStringLiteral("Thumbs"));
        QCOMPARE(before.output.format, OutputFormat::Jpg);

        const QString path = m_dir.filePath(QStringLiteral("outputs.kbpj"));
        answers.answerSaveFile(path);
        QVERIFY(w.projectCommands()->saveProjectAs());
        w.projectCommands()->newProject();
        QCOMPARE(outputs->count(), 1);
        answers.answerFile(path);
        w.projectCommands()->openProject();
        QCOMPARE(outputs->count(), 2);
        // Opened, the project shows the first output, and its settings equal those saved except
        // for the remembered sizes.
        QCOMPARE(outputs->currentIndex(), 0);
        QCOMPARE(outputs->itemText(1), QStringLiteral("Thumbs"));
        JobSettings after = w.currentJob().settings;
        after.remembered = before.remembered;
        QCOMPARE(after, before);

        outputs->setCurrentIndex(1);
        // Removing the second output shows the first one's JPG again.
        child<QPushButton>(&w, "cmdRemoveOutput")->click();
        QCOMPARE(outputs->count(), 1);
        QCOMPARE(format->currentIndex(), 4);
        QCOMPARE(w.currentJob().settings.outputCount(), 1);
        QVERIFY(answers.failures().isEmpty());
    }

    // "All photos in one document" is offered for the formats that hold
    // several pages, and GIF's frame interval follows it.
    void oneDocumentChoiceShowsForDocumentFormats()
    {
        gui::MainWindow w(options());
        w.showOutputPage();
        auto* format = child<QComboBox>(&w, "cboPhotoFormat");
        auto* whole = child<QCheckBox>(&w, "chkOneDocument");
        // Each pair is a format index and whether the box shows: JPG and WebP hide it; PDF, TIFF
        // and GIF show it.
        for (const auto& [index, shown] : { std::pair { 4, false }, std::pair { 5, true },
                 std::pair { 8, true }, std::pair { 1, true }, std::pair { 14, false } }) {
            format->setCurrentIndex(index);
            QCOMPARE(whole->isVisibleTo(w.outputPageBox()), shown);
        }
        format->setCurrentIndex(1); // GIF
        QVERIFY(!child<QComboBox>(&w, "cboGIFFrameInterval")->isEnabled());
        // For GIF, ticking it sets listDocument and enables the frame interval.
        whole->click();
        QVERIFY(w.currentJob().settings.output.listDocument);
        QVERIFY(child<QComboBox>(&w, "cboGIFFrameInterval")->isEnabled());
    }

    // The presets of outputs and chains: a shipped one applied to the shown
    // output (its folder kept), this output saved and listed, the chain's
    // presets appended to the chain, a damaged file refused in words.
    void presetsFromTheButtons()
    {
        // the test's own data folder (the tests run in Qt's test mode)
        const QString presets = userPresetFolder();
        // The preset folder is emptied before and after, so presets saved by earlier runs do not
        // show in the menus.
        QDir(presets).removeRecursively();
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        // Invokes the menu's aboutToShow signal, so the menu fills in its entries as it would when
        // opened.
        const auto menuOf = [&](const char* button) {
            QMenu* menu = child<QPushButton>(&w, button)->menu();
            QMetaObject::invokeMethod(menu, "aboutToShow");
            return menu;
        };
        // Finds an entry by its text. An entry that is not there stops the run, so a bare lookup
        // serves as a check.
        const auto action = [](QMenu* menu, const QString& text) {
            for (QAction* a : menu->actions()) {
                if (a->text() == text)
                    return a;
            }
            qFatal("no menu entry %s", qPrintable(text));
            return static_cast<QAction*>(nullptr);
        };

        // Kept to show the shipped preset leaves the output folder alone.
        const QString folder = w.currentJob().settings.output.folder.path;
        QMenu* outputs = menuOf("cmdOutputPresets");
        // The entry's tooltip lists the settings it applies.
        QAction* web = action(outputs, QStringLiteral("Web: 2048 px JPEG 85"));
        QVERIFY(web->toolTip().contains(QStringLiteral("sldJPGQuality = 85")));
        web->trigger();
        QCOMPARE(child<QSlider>(&w, "sldJPGQuality")->value(), 85);
        QCOMPARE(child<QLineEdit>(&w, "txtCustomWidth")->text(), QStringLiteral("2048"));
        QCOMPARE(w.currentJob().settings.output.folder.path, folder);
        QVERIFY(w.isModified());

        answers.answerText(QStringLiteral("My web"));
        // The preset is saved under the name answered, as "My web.kbpreset". The menu is rebuilt,
        // and the new name must be found in it.
        action(outputs, QStringLiteral("Save Output as Preset..."))->trigger();
        QVERIFY(QFileInfo::exists(presets + QStringLiteral("/My web.kbpreset")));
        outputs = menuOf("cmdOutputPresets");
        action(outputs, QStringLiteral("My web"));

        QMenu* chains = menuOf("cmdChainPresets");
        // A chain preset appends its filter to the chain, here one sharpen filter.
        action(chains, QStringLiteral("Soft sharpen"))->trigger();
        QCOMPARE(w.chain().size(), 1);
        QCOMPARE(w.chain().at(0).displayName, QStringLiteral("Sharpen"));

        const QString damaged = m_dir.filePath(QStringLiteral("damaged.kbpreset"));
        // A chain preset whose filter entry the import refuses. The message names the file.
        QVERIFY(kelbrin::test::writeFile(
            damaged, "[Preset]\nname=x\nkind=chain\n[Filters]\n0lstFilter=Sharpen\n"));
        answers.answerFile(damaged);
        answers.answerButton(QMessageBox::Ok);
        action(chains, QStringLiteral("Import Preset..."))->trigger();
        QVERIFY(answers.questions().last().text.contains(
            QStringLiteral("The preset damaged.kbpreset has a damaged filter entry")));
        QVERIFY(answers.failures().isEmpty());
        QDir(presets).removeRecursively();
    }

    void aProjectRestoresTheControls()
    {
        ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        gui::MainWindow w(options());
        // TIFF with compression 2 so the quality slider is enabled and takes 33. Percent width 50
        // and 300 DPI are typed.
        child<QComboBox>(&w, "cboPhotoFormat")->setCurrentIndex(8);
        child<QComboBox>(&w, "cboTIFFCompression")->setCurrentIndex(2);
        child<QSlider>(&w, "sldTIFFQuality")->setValue(33);
        child<QComboBox>(&w, "cboResize")->setCurrentIndex(1);
        child<QRadioButton>(&w, "rbPercent")->click();
        retype(child<QLineEdit>(&w, "txtCustomWidth"), QStringLiteral("50"));
        retype(child<QLineEdit>(&w, "txtDPI"), QStringLiteral("300"));
        child<QComboBox>(&w, "cboRename")->setCurrentIndex(1);
        child<QLineEdit>(&w, "txtCustomName")->setText(QStringLiteral("Trip_"));
        auto* counter = child<QDialog>(&w, "frmCounter");
        // Three digits from 7, then OK appends the counter token: the pattern becomes
        // Trip_[Counter].
        answerWindow(counter, "cmdOK", [counter] {
            child<QRadioButton>(counter, "rb3Digit")->click();
            retype(child<QLineEdit>(counter, "txtCounterStart"), QStringLiteral("7"));
        });
        child<QAction>(&w, "mnuCounter")->trigger();
        child<QCheckBox>(&w, "chkOutputSourceFolder")->click();
        // Clicked once, unticking the notify box.
        child<QCheckBox>(&w, "chkNotify")->click();
        const JobSettings before = w.currentJob().settings;

        const QString path = m_dir.filePath(QStringLiteral("roundtrip.kbpj"));
        answers.answerSaveFile(path);
        QVERIFY(w.projectCommands()->saveProjectAs());
        w.projectCommands()->newProject(); // saved: nothing to ask
        // New shows JPG, its panel, the token windows' defaults, greyed size boxes at 640 and an
        // enabled Browse.
        QCOMPARE(child<QComboBox>(&w, "cboPhotoFormat")->currentIndex(), 4);
        QVERIFY(child<QGroupBox>(&w, "gbJPG")->isVisibleTo(w.outputPageBox()));
        // New shows the defaults again, in the token windows too
        QVERIFY(child<QRadioButton>(counter, "rb2Digit")->isChecked());
        QCOMPARE(child<QLineEdit>(counter, "txtCounterStart")->text(), QStringLiteral("1"));
        QVERIFY(!child<QLineEdit>(&w, "txtCustomWidth")->isEnabled());
        QCOMPARE(child<QLineEdit>(&w, "txtCustomWidth")->text(), QStringLiteral("640"));
        QVERIFY(child<QPushButton>(&w, "cmdBrowse")->isEnabled());
        QVERIFY(!child<QCheckBox>(&w, "chkNotify")->isChecked());
        answers.answerFile(path);
        w.projectCommands()->openProject();

        // the remembered sizes are not stored; everything else comes back
        JobSettings after = w.currentJob().settings;
        // The five remembered values are copied over, so the comparison covers all the rest.
        after.remembered.percentWidth = before.remembered.percentWidth;
        after.remembered.percentHeight = before.remembered.percentHeight;
        after.remembered.pixelWidth = before.remembered.pixelWidth;
        after.remembered.pixelHeight = before.remembered.pixelHeight;
        after.remembered.dpi = before.remembered.dpi;
        QCOMPARE(after, before);
        QVERIFY(!w.isModified());
        // The controls match the settings: TIFF panel with quality 33 enabled, percent unit, the
        // typed sizes, the pattern, the counter window's values and Browse greyed by "beside the
        // source".
        QVERIFY(child<QGroupBox>(&w, "gbTIFF")->isVisibleTo(w.outputPageBox()));
        QVERIFY(child<QSlider>(&w, "sldTIFFQuality")->isEnabled());
        QCOMPARE(child<QLabel>(&w, "lblTIFFQualityRate")->text(), QStringLiteral("33"));
        QVERIFY(child<QRadioButton>(&w, "rbPercent")->isChecked());
        QCOMPARE(child<QLineEdit>(&w, "txtCustomWidth")->text(), QStringLiteral("50"));
        QCOMPARE(child<QLineEdit>(&w, "txtDPI")->text(), QStringLiteral("300"));
        QCOMPARE(customName(w), QStringLiteral("Trip_[Counter]"));
        QVERIFY(child<QLineEdit>(&w, "txtCustomName")->isEnabled());
        QVERIFY(child<QRadioButton>(counter, "rb3Digit")->isChecked());
        QCOMPARE(child<QLineEdit>(counter, "txtCounterStart")->text(), QStringLiteral("7"));
        QVERIFY(!child<QPushButton>(&w, "cmdBrowse")->isEnabled());
        QVERIFY(!child<QCheckBox>(&w, "chkNotify")->isChecked());
        QVERIFY(answers.failures().isEmpty());
    }
};

KELBRIN_GUI_TEST_MAIN(TestOutputPage)
#include "tst_outputpage.moc"
