// The imaging objects and the viewer model as the processing run drives them:
// handles, current image, status, pages, documents.
#include "core/platform/imageregistry.h"
#include "core/platform/imaging.h"
#include "core/platform/viewer.h"
#include "engine/metadata.h"
#include "engine/multipage.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace kelbrin;
using platform::ImagingEngine;
using platform::ViewerModel;
using test::identify;
using test::run;

// Each slot builds its own ImagingEngine or ViewerModel; only the fixture files made once in
// initTestCase are shared, and m_dir keeps them until the test object is destroyed.
class ImagingObjectsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_jpg; // 400 x 300, 300 dpi
    QString m_tif; // 3 pages
    QString m_gif; // 4 frames
    QString m_pdf; // 3 pages with texts
    QString m_tga;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Every other fixture is made from the JPEG, so it is written first; the converter from
    // test::imConvert then joins three copies into a 3-page TIFF and four into a 4-frame GIF and
    // turns one into a TGA, each run required to exit with code 0.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_jpg = path("photo.jpg");
        QVERIFY(test::writeWithVips(
            engine::withResolution(test::makePicture(400, 300), 300, 300), m_jpg, "[Q=90]"));
        m_tif = path("three.tif");
        m_gif = path("four.gif");
        int code = 0;
        run(test::imConvert(), { m_jpg, m_jpg, m_jpg, m_tif }, &code);
        QCOMPARE(code, 0);
        run(test::imConvert(), { m_jpg, m_jpg, m_jpg, m_jpg, m_gif }, &code);
        QCOMPARE(code, 0);
        m_tga = path("photo.tga");
        run(test::imConvert(), { m_jpg, m_tga }, &code);
        QCOMPARE(code, 0);
        m_pdf = path("three.pdf");
        // The PDF fixture is a 220 x 110 picture at 110 dpi whose size in points gives three equal
        // pages; the metadata strings are passed in the order Title, Author, Subject, Keywords,
        // Creator.
        const engine::Image page = engine::withResolution(test::makePicture(220, 110), 110, 110);
        const double w = engine::pdfWidthPoints(page);
        const double h = engine::pdfHeightPoints(page);
        QVERIFY(engine::savePdf({ page },
            { { w, h, { { 0, 0, 0, w, h } } }, { w, h, { { 0, 0, 0, w, h } } },
                { w, h, { { 0, 0, 0, w, h } } } },
            { "Title", "Author", "Subject", "Keywords", "Creator" }, 90, m_pdf.toStdString())
                    .ok());
    }

    void loadGivesAHandleAndStatus()
    {
        // The count is read before and after a block scope, so the engine is destroyed before the
        // second read; the handle h, never released by hand, must be gone from the registry by
        // then.
        const int before = platform::ImageRegistry::instance().count();
        {
            ImagingEngine imaging;
            const qint32 h = imaging.loadImageFromFile(m_jpg);
            QCOMPARE(imaging.imagingStatus(), 0);
            QVERIFY(h != 0);
            QCOMPARE(imaging.currentImageHandle(), h);
            QCOMPARE(imaging.imageWidth(), 400);
            QCOMPARE(imaging.imageHeight(), 300);
            QCOMPARE(imaging.horizontalResolution(), 300.0f);

            const qint32 copy = imaging.cloneImage(h);
            QVERIFY(copy != 0 && copy != h);
            imaging.releaseImage(copy);
            QCOMPARE(imaging.imagingStatus(), 0);
            imaging.releaseImage(copy);
            QVERIFY(imaging.imagingStatus() != 0); // released twice

            // A failed load sets a nonzero status and a message that names the file.
            imaging.loadImageFromFile(path("missing.jpg"));
            QVERIFY(imaging.imagingStatus() != 0);
            QVERIFY(imaging.imagingMessage().contains("missing.jpg"));
            QCOMPARE(imaging.currentImageHandle(), h); // the old image stays current
            imaging.closeImage();
            QCOMPARE(imaging.currentImageHandle(), 0);
            // Asking for the width with no current image is how StatusNoImage is produced; the
            // returned value is ignored.
            imaging.imageWidth();
            QCOMPARE(imaging.imagingStatus(), qint32(platform::StatusNoImage));
        }
        QCOMPARE(platform::ImageRegistry::instance().count(), before);
    }

    void pagesAndFramesAreSelected()
    {
        ImagingEngine imaging;
        const qint32 t = imaging.loadImageFromFile(m_tif);
        QCOMPARE(imaging.tiffPageCount(t), 3);
        // Pages count from 1: page 3 of the 3-page TIFF succeeds and keeps the same handle
        // current, and page 4 gives StatusInvalidParameter.
        imaging.selectTiffPage(t, 3);
        QCOMPARE(imaging.imagingStatus(), 0);
        QCOMPARE(imaging.currentImageHandle(), t);
        imaging.selectTiffPage(t, 4);
        QCOMPARE(imaging.imagingStatus(), qint32(platform::StatusInvalidParameter));
        const qint32 g = imaging.loadImageFromFile(m_gif);
        QCOMPARE(imaging.gifFrameCount(g), 4);
        imaging.selectGifFrame(g, 2);
        QCOMPARE(imaging.imagingStatus(), 0);
        QCOMPARE(imaging.tiffPageCount(imaging.loadImageFromFile(m_jpg)), 1);
        imaging.releaseImage(t);
        imaging.releaseImage(g);
    }

    void viewerOpensPdfPagesForTheRun()
    {
        ViewerModel viewer;
        viewer.viewerDisplayFile(m_pdf);
        QCOMPARE(viewer.viewerStatus(), 0);
        QCOMPARE(viewer.viewerPageCount(), 3);
        // The info getters follow the savePdf metadata order: A gives the Author, B the Title and
        // E the Creator.
        QCOMPARE(viewer.viewerPdfInfoA(), QString("Author"));
        QCOMPARE(viewer.viewerPdfInfoB(), QString("Title"));
        QCOMPARE(viewer.viewerPdfInfoE(), QString("Creator"));
        viewer.viewerDisplayPage(2);
        QCOMPARE(viewer.viewerStatus(), 0);
        ImagingEngine imaging;
        // adoptImageHandle makes the viewer's rendered page the engine's current image.
        imaging.adoptImageHandle(viewer.viewerImageHandle());
        QCOMPARE(imaging.imagingStatus(), 0);
        QCOMPARE(imaging.imageWidth(), 220); // rendered at 110 dpi
        // Page 9 of a 3-page document sets a nonzero viewer status.
        viewer.viewerDisplayPage(9);
        QVERIFY(viewer.viewerStatus() != 0);
        viewer.viewerClear();
        viewer.viewerClose();
        QCOMPARE(imaging.imageWidth(), 220); // the adopted copy outlives the viewer's page
        imaging.closeImage();
        viewer.viewerDisplayFile(path("nothing.pdf"));
        QVERIFY(viewer.viewerStatus() != 0);
    }

    // The saving step of the run for a single page, format by format.
    void saveOutputSteps()
    {
        ImagingEngine imaging;
        imaging.loadImageFromFile(m_jpg);
        imaging.clearImageTags();
        // Height 800 first makes the 400 x 300 image about 1067 x 800; width 800 then scales the
        // height to 800 * 800 / 1067, about 600, giving 800 x 600.
        imaging.resizeToHeightKeepRatio(800, 7);
        imaging.resizeToWidthKeepRatio(800, 7);
        QCOMPARE(imaging.imageWidth(), 800);
        QCOMPARE(imaging.imageHeight(), 600);
        imaging.setHorizontalResolution(150);
        imaging.setVerticalResolution(150);

        const QString jpg = path("out.jpg");
        // Gray conversion before saving gives a one-band JPEG; identify's %Q and %x show the
        // quality 85 and the 150 dpi set above.
        imaging.convertTo8BitGray();
        imaging.saveAsJpeg(jpg, 85);
        QCOMPARE(imaging.imagingStatus(), 0);
        QCOMPARE(test::vipsField(jpg, "bands"), QString("1"));
        QCOMPARE(identify(jpg, "%Q %x"), QString("85 150"));

        // The 1-bit image saved as TIFF with code 4 comes out as CCITT Group 4 with one bit per
        // sample, as tiffinfo reports.
        imaging.convertTo1Bit();
        const QString fax = path("out.tif");
        imaging.saveAsTiff(fax, 4);
        QCOMPARE(imaging.imagingStatus(), 0);
        const QString info = QString::fromUtf8(run("tiffinfo", { fax }));
        QVERIFY(info.contains("CCITT Group 4") && info.contains("Bits/Sample: 1"));

        // Code 9 for TIFF and 3 for EXR are refused with StatusInvalidParameter while 64 for EXR
        // saves; a zero width in resizeImage gives a nonzero status.
        imaging.saveAsTiff(fax, 9);
        QCOMPARE(imaging.imagingStatus(), qint32(platform::StatusInvalidParameter));
        imaging.saveAsExr(path("out.exr"), 3);
        QCOMPARE(imaging.imagingStatus(), qint32(platform::StatusInvalidParameter));
        imaging.saveAsExr(path("out.exr"), 64);
        QCOMPARE(imaging.imagingStatus(), 0);
        imaging.resizeImage(0, 5, 7);
        QVERIFY(imaging.imagingStatus() != 0);
        // Saving into a folder that does not exist gives StatusCannotSave and a non-empty message.
        imaging.saveAsPng(path("nofolder/out.png"));
        QCOMPARE(imaging.imagingStatus(), qint32(platform::StatusCannotSave));
        QVERIFY(!imaging.imagingMessage().isEmpty());
        imaging.closeImage();
    }

    // PDF output from a JPEG source: one page, filled by the image at 110 dpi.
    void onePagePdf()
    {
        ImagingEngine imaging;
        imaging.loadImageFromFile(m_jpg);
        imaging.setPdfImageQuality(70);
        imaging.setHorizontalResolution(110);
        imaging.setVerticalResolution(110);
        const QString pdf = path("one.pdf");
        imaging.beginPdfDocument(pdf, "", "", "", "", "", 0, -1, "", "");
        const qint32 copy = imaging.cloneImage(imaging.currentImageHandle());
        // The clone is added and then released at once; addPdfImage returns the image's number in
        // the document, 1 for the first, and that number is used below for the size and the
        // drawing.
        QCOMPARE(imaging.addPdfImage(copy), 1);
        imaging.releaseImage(copy);
        // The image size in points is pixels * 72 / dpi: 400 * 72 / 110 = 261.82 and 300 * 72 /
        // 110 = 196.36, the page size pdfinfo must report.
        const float w = imaging.pdfImageWidth(1);
        const float h = imaging.pdfImageHeight(1);
        QCOMPARE(qRound(w), qRound(400 * 72.0 / 110));
        // The page is sized to the image and the image drawn from 0,0 over the full page, so the
        // page fits the picture exactly.
        imaging.setPdfPageSize(w, h);
        imaging.newPdfPage();
        imaging.drawPdfImage(1, 0, 0, w, h);
        imaging.endPdfPage();
        imaging.endPdfDocument();
        QCOMPARE(imaging.imagingStatus(), 0);
        const QString out = QString::fromUtf8(run("pdfinfo", { pdf }));
        QVERIFY(out.contains(QRegularExpression("Pages:\\s+1")));
        QVERIFY2(out.contains(QRegularExpression("Page size:\\s+261.8\\d* x 196.3\\d* pts")),
            qPrintable(out));
        imaging.closeImage();
    }

    // Single-document mode: every page of a source into one GIF, TIFF, PDF.
    void singleDocuments()
    {
        ImagingEngine imaging;
        // GIF: four frames, interval "200" ms -> 20 hundredths.
        qint32 gifDoc = 0;
        // Each pass reloads the GIF, selects one frame and adds a clone: the first clone starts
        // the document and returns its handle, the rest are appended, and the clone and the loaded
        // image are released every time.
        for (int frame = 1; frame <= 4; ++frame) {
            const qint32 h = imaging.loadImageFromFile(m_gif);
            imaging.selectGifFrame(h, frame);
            const qint32 copy = imaging.cloneImage(imaging.currentImageHandle());
            if (frame == 1)
                gifDoc = imaging.beginMultiFrameGif(copy);
            else
                imaging.addGifFrame(gifDoc, copy);
            imaging.releaseImage(copy);
            imaging.closeImage();
        }
        // Delays are in hundredths of a second, so 200 ms becomes 200 / 10 = 20 per frame, which
        // identify's %T prints for each of the four frames.
        for (int i = 1; i <= 4; ++i)
            imaging.setGifFrameDelay(gifDoc, i, 200 / 10);
        imaging.setGifAnimationOption(gifDoc, 0);
        const QString gif = path("single.gif");
        imaging.saveMultiFrameGif(gifDoc, gif);
        QCOMPARE(imaging.imagingStatus(), 0);
        imaging.releaseImage(gifDoc);
        QCOMPARE(identify(gif, "%T,"), QString("20,20,20,20,"));

        // TIFF: three pages, the "JPEG" entry passes its quality as the code.
        qint32 tiffDoc = 0;
        for (int page = 1; page <= 3; ++page) {
            const qint32 h = imaging.loadImageFromFile(m_tif);
            imaging.selectTiffPage(h, page);
            const qint32 copy = imaging.cloneImage(imaging.currentImageHandle());
            page == 1 ? (void)(tiffDoc = imaging.beginMultiPageTiff(copy))
                      : imaging.addTiffPage(tiffDoc, copy);
            imaging.releaseImage(copy);
            imaging.closeImage();
        }
        const QString tif = path("single.tif");
        // Saved with 75, all three pages report JPEG compression.
        imaging.saveMultiPageTiff(tiffDoc, tif, 75);
        QCOMPARE(imaging.imagingStatus(), 0);
        imaging.releaseImage(tiffDoc);
        imaging.endMultiPageTiff();
        const QString info = QString::fromUtf8(run("tiffinfo", { tif }));
        QCOMPARE(info.count("Compression Scheme: JPEG"), 3);
        // Quality 5 through the explicit call is JPEG, not PackBits.
        tiffDoc = imaging.beginMultiPageTiff(imaging.loadImageFromFile(m_jpg));
        imaging.saveMultiPageTiffJpeg(tiffDoc, path("q5.tif"), 5);
        QCOMPARE(imaging.imagingStatus(), 0);
        imaging.releaseImage(tiffDoc);
        imaging.closeImage();
        QVERIFY(QString::fromUtf8(run("tiffinfo", { path("q5.tif") }))
                    .contains("Compression Scheme: JPEG"));

        // PDF: three pages from a 3-page PDF source, texts passed on.
        ViewerModel viewer;
        viewer.viewerDisplayFile(m_pdf);
        const QString pdf = path("single.pdf");
        // beginPdfDocument receives B (Title) before A (Author), and pdfinfo then shows each text
        // in its own field.
        imaging.beginPdfDocument(pdf, viewer.viewerPdfInfoB(), viewer.viewerPdfInfoA(),
            viewer.viewerPdfInfoC(), viewer.viewerPdfInfoD(), viewer.viewerPdfInfoE());
        // Each page is adopted, set to 110 dpi, cloned into the document and closed; drawing waits
        // until all images are added, then each goes on a page sized to it.
        for (int page = 1; page <= viewer.viewerPageCount(); ++page) {
            viewer.viewerDisplayPage(page);
            imaging.adoptImageHandle(viewer.viewerImageHandle());
            imaging.setHorizontalResolution(110);
            imaging.setVerticalResolution(110);
            const qint32 copy = imaging.cloneImage(imaging.currentImageHandle());
            imaging.addPdfImage(copy);
            imaging.releaseImage(copy);
            imaging.closeImage();
        }
        for (int i = 1; i <= 3; ++i) {
            const float w = imaging.pdfImageWidth(i);
            const float h = imaging.pdfImageHeight(i);
            imaging.setPdfPageSize(w, h);
            imaging.newPdfPage();
            imaging.drawPdfImage(i, 0, 0, w, h);
            imaging.endPdfPage();
        }
        imaging.endPdfDocument();
        QCOMPARE(imaging.imagingStatus(), 0);
        const QString out = QString::fromUtf8(run("pdfinfo", { pdf }));
        QVERIFY(out.contains(QRegularExpression("Pages:\\s+3")));
        QVERIFY(out.contains(QRegularExpression("Title:\\s+Title")));
        QVERIFY(out.contains(QRegularExpression("Author:\\s+Author")));
        // pdfimages -list prints one line per image, so three " jpeg " entries mean every page
        // image was stored as JPEG.
        QCOMPARE(QString::fromUtf8(run("pdfimages", { "-list", pdf })).count(" jpeg "), 3);
    }

    // Two runs at once, each with its own imaging object, as the batch does.
    void twoThreadsAtOnce()
    {
        // Each thread owns its engine and its flag; the flags are read only after both joins, and
        // a thread stops at its first nonzero status.
        auto worker = [this](int id, bool* good) {
            ImagingEngine imaging;
            *good = true;
            // JPEG through libvips, TGA through ImageMagick, TIFF pages.
            const QString sources[] = { m_jpg, m_tga, m_tif };
            for (int i = 0; i < 15 && *good; ++i) {
                // (i + id) % 3 starts the two threads on different sources, so JPEG, TGA and TIFF
                // loads overlap across threads.
                imaging.loadImageFromFile(sources[(i + id) % 3]);
                // The widths 201 and 202 and the files t1.jpg and t2.jpg keep the threads' outputs
                // apart; the final check expects 200 + 2 = 202 for thread 2.
                imaging.resizeToWidthKeepRatio(200 + id, 7);
                imaging.convertTo24BitRGB();
                imaging.saveAsJpeg(path(QString("t%1.jpg").arg(id)), 80);
                *good = imaging.imagingStatus() == 0;
                imaging.closeImage();
            }
        };
        bool a = false;
        bool b = false;
        std::thread ta(worker, 1, &a);
        std::thread tb(worker, 2, &b);
        ta.join();
        tb.join();
        QVERIFY(a && b);
        QCOMPARE(identify(path("t2.jpg"), "%w"), QString("202"));
    }
};

KELBRIN_TEST_MAIN(ImagingObjectsTest)
#include "tst_imagingobjects.moc"
