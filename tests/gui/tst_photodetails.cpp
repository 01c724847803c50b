// The photo page's details and preview: the labels in their three states, the
// size and date texts, the zoom choice with its 210-pixel rule, and the
// loader that keeps previews off the GUI thread.
#include "gui/app/mainwindow.h"
#include "gui/photos/photodetails.h"
#include "gui/photos/photolistmodel.h"
#include "gui/photos/photopage.h"
#include "gui/viewer/imageviewer.h"
#include "gui/viewer/previewloader.h"
#include "support/guitestsupport.h"
#include "support/recordingwindow.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

using kelbrin::test::RecordingWindow;
namespace gui = kelbrin::gui;

// Each test builds its own RecordingWindow over the shared temporary folders, so photos written by
// one test can be reused by a later one, but no window state carries over between tests.
class PhotoDetailsTest : public QObject {
    Q_OBJECT

private:
    // Folder passed to each MainWindow as its Options path; it lives as long as the test object,
    // so every test in the class sees the same one.
    QTemporaryDir m_program;
    // Holds the test photos; image() reuses a file already here, so names must stay unique when
    // sizes differ.
    QTemporaryDir m_files;

    // Returns the path even when writing failed; the warning is then the only hint, and the test
    // fails later at its first check on the preview.
    QString image(const QString& name, const QSize& size)
    {
        const QString path = m_files.filePath(name);
        if (!QFileInfo::exists(path) && !kelbrin::test::writeTestImage(path, size))
            qWarning("could not write %s", qPrintable(path));
        return path;
    }

    // Builds the entry from the file itself and hands its name, format, status and path to the
    // page, the same fields a real addition would fill.
    static void add(gui::MainWindow& window, const QString& path)
    {
        const kelbrin::PhotoEntry e = kelbrin::PhotoEntry::fromPath(path);
        window.photoPage()->addRecord(e.name, e.format, e.status, e.path);
    }

    // Focuses a row and waits until its details are final.
    static bool show(gui::MainWindow& window, int row)
    {
        auto* grid = window.findChild<QTableView*>(QStringLiteral("lvPhoto"));
        // ClearAndSelect with Rows makes the given row the only selected one, so the details
        // cannot come from an earlier selection.
        grid->selectionModel()->setCurrentIndex(window.photoModel()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Called directly rather than waiting for the selection signal, so the details start
        // loading at once.
        window.photoPage()->setSelectedPhotoDetails();
        // Returns false after 20 seconds of loading, so QVERIFY(show(...)) fails instead of
        // checking half-loaded labels.
        return QTest::qWaitFor([&] { return !window.photoPage()->isPreviewLoading(); }, 20000);
    }

    static QStringList labels(const gui::MainWindow& window)
    {
        QStringList texts;
        // Fixed order of the five labels; every QStringList compared against labels() must follow
        // it.
        for (const char* name :
            { "lblName", "lblFormat", "lblSize", "lblDimension", "lblLastModified" })
            texts << window.findChild<QLabel*>(QLatin1String(name))->text();
        return texts;
    }

    static gui::ImageViewer* viewer(const gui::MainWindow& window)
    {
        return window.findChild<gui::ImageViewer*>(QStringLiteral("GdViewer1"));
    }

private Q_SLOTS:
    void sizeInKilobytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("2048") << qint64(2048) << "C"
                              << "2";
        QTest::newRow("1536") << qint64(1536) << "C"
                              << "1.5";
        QTest::newRow("100") << qint64(100) << "C"
                             << "0.1";
        QTest::newRow("0") << qint64(0) << "C"
                           << "0";
        // 1100 / 1024 is 1.0742..., shown with at most two decimals as 1.07.
        QTest::newRow("two decimals") << qint64(1100) << "C"
                                      << "1.07";
        // 2047 / 1024 is 1.999..., which rounds to 2, and the trailing zeros of 2.00 are dropped.
        QTest::newRow("rounds up to whole") << qint64(2047) << "C"
                                            << "2";
        // 10 MiB is 10240 KB; even in a locale with a thousands separator none is inserted.
        QTest::newRow("no group separator") << qint64(10 * 1024 * 1024) << "en_US"
                                            << "10240";
        // The locale argument decides the decimal mark: 1.5 becomes 1,5.
        QTest::newRow("user's separator") << qint64(1536) << "de_DE"
                                          << "1,5";
    }
    void sizeInKilobytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(gui::formatSizeInKB(bytes, QLocale(locale)), text);
    }

    void detailsOfAnOpenedPhoto()
    {
        const QString path = image("sunset.view.jpg", QSize(300, 200));
        RecordingWindow window(gui::MainWindow::Options { m_program.path() });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        add(window, path);
        QVERIFY(show(window, 0));
        const QFileInfo info(path);
        // The size and date texts go through the same helpers as the page, so only the captions
        // and the fixed values are really pinned here.
        QCOMPARE(labels(window),
            (QStringList { "Name: sunset.view", "Format: JPG",
                "Size: " + gui::formatSizeInKB(info.size()) + " KB", "Dimensions: 300 x 200",
                "Last Modified: " + gui::formatLastModified(info.lastModified()) }));
        QVERIFY(viewer(window)->hasImage());
        // imageSize reports the photo's own size, checked against the 300 x 200 file written
        // above.
        QCOMPARE(viewer(window)->imageSize(), QSize(300, 200));
    }

    void detailsOfAPhotoThatCannotBeOpened_data()
    {
        QTest::addColumn<QByteArray>("contents"); // null: the file is gone
        QTest::newRow("not an image") << QByteArray("this is no JPEG at all");
        // The length is passed so the array is not cut at its first zero byte.
        QTest::newRow("truncated header") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10);
        QTest::newRow("file gone") << QByteArray();
    }
    void detailsOfAPhotoThatCannotBeOpened()
    {
        QFETCH(QByteArray, contents);
        const QString path = m_files.filePath("broken.jpg");
        // The data rows share one file name, so the previous row's file is removed first; the
        // "file gone" row relies on this.
        QFile::remove(path);
        if (!contents.isNull())
            QVERIFY(kelbrin::test::writeFile(path, contents));
        RecordingWindow window(gui::MainWindow::Options { m_program.path() });
        // A good photo is shown first so that the later hasImage() check proves the preview is
        // cleared, not just never set.
        add(window, image("good.png", QSize(40, 30)));
        QVERIFY(show(window, 0));
        QVERIFY(viewer(window)->hasImage());
        window.photoPage()->addRecord("broken", "JPG", "0 %", path);
        QVERIFY(show(window, 1));
        QCOMPARE(labels(window),
            (QStringList { "Name: broken", "Format: N/A", "Size: N/A", "Dimensions: N/A",
                "Last Modified: N/A" }));
        QVERIFY(!viewer(window)->hasImage());
        // the reason shows where the photo would be
        QVERIFY(!viewer(window)->message().isEmpty());
    }

    void detailsOfAPdf()
    {
        // 144 x 72 points at 110 dots per inch: 220 x 110 pixels.
        const QString path = m_files.filePath("letter.pdf");
        QVERIFY(kelbrin::test::writeTestPdf(path, QSizeF(144, 72), 2));
        RecordingWindow window(gui::MainWindow::Options { m_program.path() });
        add(window, path);
        QVERIFY(show(window, 0));
        // Only format and dimensions are checked; the other labels depend on the generated file.
        const QStringList texts = labels(window);
        QCOMPARE(texts.at(1), QStringLiteral("Format: PDF"));
        QCOMPARE(texts.at(3), QStringLiteral("Dimensions: 220 x 110"));
        QVERIFY(viewer(window)->hasImage());
        // The zoom rule looks at the page's size: 220 pixels wide is not small.
        QCOMPARE(viewer(window)->zoomMode(), int(gui::ImageViewer::ZoomFit));
    }

    void emptyGridShowsBareCaptions()
    {
        RecordingWindow window(gui::MainWindow::Options { m_program.path() });
        add(window, image("a.png", QSize(40, 30)));
        QVERIFY(show(window, 0));
        add(window, image("b.png", QSize(40, 30)));
        // Removing every row by selection leaves no preview behind either.
        auto* grid = window.findChild<QTableView*>(QStringLiteral("lvPhoto"));
        grid->selectAll();
        window.photoPage()->removeSelected();
        QCOMPARE(window.photoModel()->rowCount(), 0);
        QVERIFY(!viewer(window)->hasImage());
        add(window, image("a.png", QSize(40, 30)));
        QVERIFY(show(window, 0));
        window.photoPage()->removeAll();
        QCOMPARE(labels(window),
            (QStringList { "Name:", "Format:", "Size:", "Dimensions:", "Last Modified:" }));
        QVERIFY(!viewer(window)->hasImage());
    }

    void zoomRule_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("aspectMode");
        QTest::addColumn<int>("fullMode");
        // Below 210 on both sides the mode does not depend on the zoom choice.
        QTest::newRow("100 x 80") << QSize(100, 80) << 1 << 1;
        QTest::newRow("209 x 209") << QSize(209, 209) << 1 << 1;
        // Either side reaching 210 is enough; the next row swaps the sides to show the rule is not
        // width-only.
        QTest::newRow("210 x 100") << QSize(210, 100) << 2 << 6;
        QTest::newRow("100 x 210") << QSize(100, 210) << 2 << 6;
        QTest::newRow("3000 x 2000") << QSize(3000, 2000) << 2 << 6;
    }
    void zoomRule()
    {
        QFETCH(QSize, size);
        QFETCH(int, aspectMode);
        QFETCH(int, fullMode);
        QCOMPARE(gui::PhotoPage::zoomModeFor(size, false), aspectMode);
        QCOMPARE(gui::PhotoPage::zoomModeFor(size, true), fullMode);
    }

    void zoomChoiceFollowsThePhotos()
    {
        RecordingWindow window(gui::MainWindow::Options { m_program.path() });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        add(window, image("small.png", QSize(100, 80)));
        add(window, image("large.jpg", QSize(3000, 2000)));
        add(window, image("large2.jpg", QSize(3000, 2000)));
        auto* full = window.findChild<QAction*>(QStringLiteral("mnuZoomFull"));
        auto* aspect = window.findChild<QAction*>(QStringLiteral("mnuZoomFullAspectRatio"));
        QVERIFY(aspect->isChecked());
        QVERIFY(!full->isChecked());

        // Row 0 is the 100 x 80 photo: with the aspect choice it keeps its natural size.
        QVERIFY(show(window, 0));
        QCOMPARE(viewer(window)->zoomMode(), 1);
        QCOMPARE(viewer(window)->imageRect().size(), QSize(100, 80));
        QVERIFY(show(window, 1));
        QCOMPARE(viewer(window)->zoomMode(), 2);
        // Fitted: as large as the viewer allows, proportions kept.
        const QSize area = viewer(window)->viewport()->size();
        const QSize drawn = viewer(window)->imageRect().size();
        QVERIFY(drawn.width() == area.width() || drawn.height() == area.height());
        // 3000 x 2000 is 3:2, so 2w equals 3h; a tolerance of 3 allows rounding, e.g. 601 x 400
        // gives 1202 - 1200 = 2.
        QVERIFY(qAbs(drawn.width() * 2 - drawn.height() * 3) <= 3);

        // Triggering one zoom action unchecks the other, so the two behave as exclusive choices.
        full->trigger();
        QVERIFY(full->isChecked());
        QVERIFY(!aspect->isChecked());
        QCOMPARE(viewer(window)->zoomMode(), 6);
        // With the full choice the drawn rectangle fills the viewport exactly, proportions not
        // kept.
        QCOMPARE(viewer(window)->imageRect().size(), area);
        // The choice holds for the next photo, and small photos keep their size.
        QVERIFY(show(window, 2));
        QCOMPARE(viewer(window)->zoomMode(), 6);
        // Back on the small photo the full choice does not enlarge it: the mode returns to 1.
        QVERIFY(show(window, 0));
        QCOMPARE(viewer(window)->zoomMode(), 1);

        aspect->trigger();
        QVERIFY(!full->isChecked());
        QVERIFY(show(window, 1));
        QCOMPARE(viewer(window)->zoomMode(), 2);

        // Zoom in and out work on the shown photo.
        const double before = viewer(window)->zoomFactor();
        window.findChild<QAction*>(QStringLiteral("mnuZoomin"))->trigger();
        // One zoom-in then two zoom-outs, so the factor ends below where it started rather than
        // back at it.
        QVERIFY(viewer(window)->zoomFactor() > before);
        window.findChild<QAction*>(QStringLiteral("mnuZoomOut"))->trigger();
        window.findChild<QAction*>(QStringLiteral("mnuZoomOut"))->trigger();
        QVERIFY(viewer(window)->zoomFactor() < before);
    }

    void largePhotoIsShownFromADisplaySizedRendering()
    {
        RecordingWindow window(gui::MainWindow::Options { m_program.path() });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        add(window, image("huge.jpg", QSize(6000, 4000)));
        QVERIFY(show(window, 0));
        // imageSize stays the source size while image() holds a smaller rendering, capped here at
        // 4096 pixels wide.
        QCOMPARE(viewer(window)->imageSize(), QSize(6000, 4000));
        QVERIFY(viewer(window)->image().width() <= 4096);
        QVERIFY(viewer(window)->image().width() < 6000);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblDimension"))->text(),
            QStringLiteral("Dimensions: 6000 x 4000"));

        // Zoomed in beyond the rendering, a sharper one replaces it.
        const int before = viewer(window)->image().width();
        auto* zoomIn = window.findChild<QAction*>(QStringLiteral("mnuZoomin"));
        // Twelve zoom steps push the scale past the first rendering, which should start a new,
        // larger one in the background.
        for (int i = 0; i < 12; ++i)
            zoomIn->trigger();
        // The sharper rendering arrives asynchronously, hence the retrying check with a 20-second
        // limit.
        QTRY_VERIFY_WITH_TIMEOUT(viewer(window)->image().width() > before, 20000);
        QCOMPARE(viewer(window)->imageSize(), QSize(6000, 4000));
        QCOMPARE(viewer(window)->zoomMode(), int(gui::ImageViewer::ZoomCustom));
    }

    void newestPreviewRequestWins()
    {
        gui::PreviewLoader loader;
        QSignalSpy loaded(&loader, &gui::PreviewLoader::loaded);
        const QString first = image("first.jpg", QSize(2000, 1500));
        const QString second = image("second.png", QSize(64, 48));
        // The first request is repeated and then replaced; only the id returned by the last
        // request may reach the loaded signal.
        loader.request(first, 0, QSize(512, 512));
        loader.request(first, 0, QSize(512, 512));
        const quint64 last = loader.request(second, 0, QSize(512, 512));
        QTRY_VERIFY_WITH_TIMEOUT(!loader.isBusy(), 20000);
        // The signal carries the request id, the path and a PhotoPreview, read back by position
        // below.
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().at(0).toULongLong(), last);
        QCOMPARE(loaded.first().at(1).toString(), second);
        const auto preview = loaded.first().at(2).value<gui::PhotoPreview>();
        QVERIFY(preview.opened);
        QCOMPARE(preview.image.size(), QSize(64, 48)); // never enlarged

        loader.request(first, 0, QSize(512, 512));
        // Cancelling right after a request drops it: the spy count stays at the one earlier
        // emission.
        loader.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!loader.isBusy(), 20000);
        QCOMPARE(loaded.size(), 1);
    }
};

KELBRIN_GUI_TEST_MAIN(PhotoDetailsTest)
#include "tst_photodetails.moc"
