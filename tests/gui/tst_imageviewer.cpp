// The viewer: its zoom modes, zoom steps, the right-click signal, and a
// display-sized rendering standing in for a larger photo.
#include "gui/viewer/imageviewer.h"
#include "support/guitestsupport.h"

#include <QScrollBar>
#include <QSignalSpy>

namespace gui = kelbrin::gui;

// Each test builds its own viewer at 400 x 300 and waits for it to be exposed before placing an
// image, so the viewport already has its real size when the image rectangle is worked out.
class ImageViewerTest : public QObject {
    Q_OBJECT

private:
    // A solid dark cyan image, so a grabbed pixel tells the picture apart from the white
    // background; its size may differ from the photo size that displayImage is given.
    static QImage rendering(const QSize& size)
    {
        QImage image(size, QImage::Format_RGB888);
        image.fill(Qt::darkCyan);
        return image;
    }

private Q_SLOTS:
    // The mode column holds the int that setZoomMode takes and zoomMode returns; drawn is the
    // expected imageRect in viewport coordinates.
    void zoomModes_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("renderingSize");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("drawn");
        // The viewport is 400 x 300.
        QTest::newRow("fit, wide")
            << QSize(800, 400) << QSize(800, 400) << 2 << QRect(0, 50, 400, 200);
        // Fit takes the smaller of 400 / 300 and 300 / 600, which is 0.5, giving 150 x 300 centred
        // at x = (400 - 150) / 2 = 125; the wide row above works the same way, 0.5 of 800 x 400
        // being 400 x 200 at y = 50.
        QTest::newRow("fit, tall")
            << QSize(300, 600) << QSize(300, 600) << 2 << QRect(125, 0, 150, 300);
        // Fitting also enlarges: 100 x 75 times 4 fills the viewport exactly.
        QTest::newRow("fit enlarges")
            << QSize(100, 75) << QSize(100, 75) << 2 << QRect(0, 0, 400, 300);
        QTest::newRow("stretch") << QSize(800, 400) << QSize(800, 400) << 6
                                 << QRect(0, 0, 400, 300);
        // At its own size a small picture is centred: (400 - 100) / 2 = 150 and (300 - 80) / 2 =
        // 110.
        QTest::newRow("own size, small")
            << QSize(100, 80) << QSize(100, 80) << 1 << QRect(150, 110, 100, 80);
        // Placement follows the photo size, not the rendering's: 8000 x 4000 fits at min(0.05,
        // 0.075) = 0.05, which gives the same 400 x 200 as the 800 x 400 row.
        QTest::newRow("fit from a rendering")
            << QSize(8000, 4000) << QSize(1000, 500) << 2 << QRect(0, 50, 400, 200);
        // Own size means the photo's 200 x 100, drawn from the 50 x 25 rendering and centred at
        // (100, 100).
        QTest::newRow("own size from a rendering")
            << QSize(200, 100) << QSize(50, 25) << 1 << QRect(100, 100, 200, 100);
    }
    void zoomModes()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, renderingSize);
        QFETCH(int, mode);
        QFETCH(QRect, drawn);
        gui::ImageViewer viewer;
        viewer.resize(400, 300);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Every expected rectangle assumes exactly this viewport; a frame or scroll bar taking
        // room would shift them all.
        QCOMPARE(viewer.viewport()->size(), QSize(400, 300));
        viewer.setZoomMode(mode);
        viewer.displayImage(rendering(renderingSize), photo);
        QCOMPARE(viewer.zoomMode(), mode);
        // The reported size is the photo size passed in, not the size of the rendering that is
        // drawn.
        QCOMPARE(viewer.imageSize(), photo);
        QCOMPARE(viewer.imageRect(), drawn);
        // The picture really is drawn there, on white.
        const QImage shot = viewer.viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(drawn.center())), QColor(Qt::darkCyan));
        // The white check needs a margin to the left of the picture, so rows drawn from x = 0 skip
        // it.
        if (drawn.left() > 0)
            QCOMPARE(QColor(shot.pixel(drawn.left() - 1, drawn.center().y())), QColor(Qt::white));
    }

    // On a screen of two pixels per point the picture is drawn with the
    // screen's own pixels: a rendering of one-pixel stripes fitted to half
    // its size in points keeps every stripe (run with QT_SCALE_FACTOR=2).
    void sharpAtTheScreensPixelRatio()
    {
        gui::ImageViewer viewer;
        viewer.resize(400, 300);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // grab() returns device pixels, so this ratio converts the point geometry below into pixel
        // coordinates.
        const qreal dpr = viewer.viewport()->devicePixelRatioF();
        if (dpr < 2)
            QSKIP("runs at QT_SCALE_FACTOR=2 (ctest: tst_imageviewer_scale2)");
        QImage stripes(800, 600, QImage::Format_RGB32);
        for (int x = 0; x < stripes.width(); ++x) {
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
        viewer.setZoomMode(gui::ImageViewer::ZoomFit);
        viewer.displayImage(stripes, stripes.size());
        // 800 x 600 fitted into 400 x 300 points is a scale of 0.5, so at a ratio of 2 each image
        // pixel lands on exactly one device pixel.
        QCOMPARE(viewer.imageRect().size(), QSize(400, 300));
        const QImage shot = viewer.viewport()->grab().toImage();
        const QPoint middle = viewer.imageRect().center() * dpr;
        const int a = qGray(shot.pixel(middle));
        const int b = qGray(shot.pixel(middle + QPoint(1, 0)));
        // Neighbouring device pixels must differ by more than 200 in grey; drawing at point
        // resolution and then scaling up would blend the stripes towards mid grey.
        QVERIFY2(std::abs(a - b) > 200, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
    }

    void ownSizeOfALargePhotoScrolls()
    {
        gui::ImageViewer viewer;
        viewer.resize(400, 300);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        viewer.setZoomMode(gui::ImageViewer::ZoomOwnSize);
        viewer.displayImage(rendering(QSize(500, 250)), QSize(2000, 1000));
        QCOMPARE(viewer.imageRect().size(), QSize(2000, 1000));
        // 2000 x 1000 exceeds the 400 x 300 viewport both ways, so both scroll bars need a range.
        QVERIFY(viewer.horizontalScrollBar()->maximum() > 0);
        QVERIFY(viewer.verticalScrollBar()->maximum() > 0);
    }

    void zoomSteps()
    {
        gui::ImageViewer viewer;
        viewer.resize(400, 300);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        viewer.zoomIn(); // nothing shown: nothing happens
        QCOMPARE(viewer.zoomMode(), int(gui::ImageViewer::ZoomFit));
        viewer.displayImage(rendering(QSize(800, 400)));
        // The spy is made after displayImage, so it counts only the three zoom steps below.
        QSignalSpy changed(&viewer, &gui::ImageViewer::zoomChanged);
        const double fit = viewer.zoomFactor();
        // 800 x 400 in 400 x 300 fits at min(0.5, 0.75) = 0.5.
        QCOMPARE(fit, 0.5);
        viewer.zoomIn();
        QCOMPARE(viewer.zoomMode(), int(gui::ImageViewer::ZoomCustom));
        QVERIFY(viewer.zoomFactor() > fit);
        viewer.zoomOut();
        // One step in and one out return to the fit factor within rounding, so the two steps undo
        // each other.
        QVERIFY(qAbs(viewer.zoomFactor() - fit) < 1e-9);
        viewer.zoomOut();
        QVERIFY(viewer.zoomFactor() < fit);
        QCOMPARE(changed.size(), 3);
        // Back to a mode of its own.
        viewer.setZoomMode(gui::ImageViewer::ZoomFit);
        // Choosing the fit mode again recomputes the factor from the viewport, giving exactly 0.5
        // again.
        QCOMPARE(viewer.zoomFactor(), fit);
        viewer.clear();
        QVERIFY(!viewer.hasImage());
        QCOMPARE(viewer.zoomFactor(), 0.0);
    }

    void rightClickIsSignalled()
    {
        gui::ImageViewer viewer;
        viewer.resize(200, 200);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QSignalSpy clicked(&viewer, &gui::ImageViewer::rightClicked);
        QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(clicked.size(), 0);
        QTest::mouseClick(viewer.viewport(), Qt::RightButton, {}, QPoint(50, 50));
        QCOMPARE(clicked.size(), 1);
        // The signal carries the click's global position, not the viewport position.
        QCOMPARE(clicked.first().first().toPoint(), viewer.viewport()->mapToGlobal(QPoint(50, 50)));
    }
};

KELBRIN_GUI_TEST_MAIN(ImageViewerTest)
#include "tst_imageviewer.moc"
