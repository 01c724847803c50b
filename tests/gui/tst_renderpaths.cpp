// What the windows show is what the run writes: the chain preview, the filter
// editor's preview, the photo page's preview and the processing run give the
// same pixels for the same photo and chain at the same size, on a JPEG, a PNG
// with alpha and a portrait JPEG stored on its side with an EXIF orientation.
#include "core/imaging/enginepageworker.h"
#include "core/output/jobsettings.h"
#include "gui/editor/editorpreview.h"
#include "gui/filters/chainpreview.h"
#include "gui/viewer/photosource.h"
#include "support/guitestsupport.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include "engine/vipsimage.h"

#include <QSignalSpy>

#include <QTemporaryDir>
#include <algorithm>

using namespace kelbrin;

Q_DECLARE_METATYPE(QList<kelbrin::FilterEntry>)

namespace {

// A photo-like picture: smooth ramps with grain and an edge, so that
// resampling, sharpening and JPEG's rounding all have something to change.
engine::Image photoLike(int width, int height, bool alpha)
{
    const engine::Image base = test::makePicture(width, height, alpha);
    vips::VImage x = engine::vipsOf(base);
    const vips::VImage grain = vips::VImage::gaussnoise(
        width, height, vips::VImage::option()->set("sigma", 6.0)->set("seed", 5));
    vips::VImage colour = alpha ? x.extract_band(0, vips::VImage::option()->set("n", 3)) : x;
    colour = (colour + grain).cast(VIPS_FORMAT_UCHAR);
    if (alpha)
        colour = colour.bandjoin(x.extract_band(3));
    return engine::Image(
        colour.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
}

// The run of one photo through the engine's worker: the chain, then a resize
// to exactly `size` (the preview's size), saved as a PNG without alpha.
QImage runOutput(const QString& source, const QList<FilterEntry>& chain, const QSize& size,
    const QString& out, QString* reason)
{
    JobSettings s = JobSettings::startupDefaults(QFileInfo(out).path());
    s.output.format = OutputFormat::Png;
    s.output.options.png.depth = PngDepth::Rgb24;
    s.output.size.choice = ResizeChoice::Screen1600x1200;
    s.output.size.unit = SizeUnit::Pixels;
    s.output.size.keepAspect = false;
    s.output.size.width = QString::number(size.width());
    s.output.size.height = QString::number(size.height());
    const std::unique_ptr<PageWorker> worker = imaging::enginePageWorkers()();
    worker->begin(s.output, chain);
    Outcome done = worker->open(source, 0, 1);
    const std::atomic<bool> cancel { false };
    if (done && !chain.isEmpty())
        done = worker->applyChain(chain, source, cancel, [](const FilterEntry&) {});
    if (done) {
        if (const Result<QSize> saved = worker->save(s.output, { source, out, 0, 1, false });
            !saved)
            done = Outcome::failure(saved.reason());
    }
    if (!done) {
        *reason = done.reason();
        return {};
    }
    return QImage(out).convertToFormat(QImage::Format_RGB888);
}

// The first pixel where two images differ, for the failure message.
QString firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes %1 x %2 and %3 x %4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 and %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return {};
}

} // namespace

class TestRenderPaths : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_jpeg;
    QString m_png;
    QString m_turned;

private Q_SLOTS:
    void initTestCase()
    {
        m_jpeg = m_dir.filePath(QStringLiteral("photo.jpg"));
        m_png = m_dir.filePath(QStringLiteral("alpha.png"));
        QVERIFY(test::writeWithVips(photoLike(1200, 800, false), m_jpeg, "[Q=90]"));
        QVERIFY(test::writeWithVips(photoLike(900, 700, true), m_png));
        // as a phone stores a portrait photo: pixels on their side, EXIF
        // orientation 6 to turn them upright
        m_turned = m_dir.filePath(QStringLiteral("orientation-6.jpg"));
        vips::VImage turned = engine::vipsOf(photoLike(1000, 1400, false)).rot270().copy();
        turned.set("orientation", 6);
        QVERIFY(test::writeWithVips(engine::Image(turned), m_turned, "[Q=90]"));
    }

    void everyPathShowsWhatTheRunWrites_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QList<FilterEntry>>("chain");
        const QList<QPair<const char*, QList<FilterEntry>>> chains = {
            { "no filter", {} },
            { "sharpen", { { "Sharpen", "1", true } } },
            { "brightness", { { "Brightness", "25", true } } },
            { "blur twice", { { "Blur", "2", true } } },
            { "rotate", { { "Rotate", "30", true } } },
            { "crop", { { "Crop", "100;50;500;400", true } } },
            { "text",
                { { "Watermark Text", "Kelbrin;DejaVu Sans;28;True;False;16777215;1;CenterCenter",
                    true } } },
            { "sepia, swirl, border",
                { { "Sepia", "0", true }, { "Swirl", "40", true },
                    { "Add Border", "12;255", true } } },
            { "unticked entry", { { "Negative", "0", false }, { "Contrast", "30", true } } },
        };
        for (const auto& [name, chain] : chains) {
            QTest::addRow("jpeg, %s", name) << m_jpeg << chain;
            QTest::addRow("png with alpha, %s", name) << m_png << chain;
            QTest::addRow("jpeg with orientation 6, %s", name) << m_turned << chain;
        }
    }

    void everyPathShowsWhatTheRunWrites()
    {
        QFETCH(QString, photo);
        QFETCH(QList<FilterEntry>, chain);
        const QSize box(500, 500);

        // the chain preview
        const gui::ChainPreviewResult chained = gui::computeChainPreview(photo, chain, box);
        QVERIFY2(chained.opened, qPrintable(chained.error));
        const QImage shown = chained.image.convertToFormat(QImage::Format_RGB888);
        if (photo == m_turned)
            QVERIFY(chained.photoSize.height() > chained.photoSize.width()); // upright

        // the run, resized to the size the preview shows
        QString reason;
        const QImage written = runOutput(
            photo, chain, shown.size(), m_dir.filePath(QStringLiteral("out.png")), &reason);
        QVERIFY2(!written.isNull(), qPrintable(reason));
        const QString runDiff = firstDifference(shown, written);
        QVERIFY2(runDiff.isEmpty(), qPrintable(QStringLiteral("run: ") + runDiff));

        // the photo page shows the photo unfiltered
        if (chain.isEmpty()) {
            const gui::PhotoPreview page = gui::loadPreview(photo, 0, box);
            QVERIFY2(page.opened, qPrintable(page.error));
            const QString diff
                = firstDifference(shown, page.image.convertToFormat(QImage::Format_RGB888));
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("photo page: ") + diff));
        }

        // the window's chain previewer: a quick look on a display-size copy
        // first when there is something to apply, then the exact pixels
        const bool twoSteps = std::any_of(
            chain.begin(), chain.end(), [](const FilterEntry& e) { return e.ticked; });
        {
            gui::ChainPreviewer previewer;
            QSignalSpy finished(&previewer, &gui::ChainPreviewer::finished);
            previewer.request(photo, chain, box);
            QVERIFY(QTest::qWaitFor([&] { return previewer.pending() == 0; }, 60000));
            QCOMPARE(finished.size(), twoSteps ? 2 : 1);
            const auto first = finished.first().at(2).value<gui::ChainPreviewResult>();
            const auto last = finished.last().at(2).value<gui::ChainPreviewResult>();
            QVERIFY2(first.opened, qPrintable(first.error));
            QCOMPARE(first.exact, !twoSteps);
            // sizes in the photo's pixels, give or take the copy's rounding
            QVERIFY2(qAbs(first.fullSize.width() - chained.fullSize.width()) <= 3
                    && qAbs(first.fullSize.height() - chained.fullSize.height()) <= 3,
                qPrintable(QStringLiteral("%1 x %2")
                               .arg(first.fullSize.width())
                               .arg(first.fullSize.height())));
            QVERIFY(last.exact);
            const QString diff
                = firstDifference(shown, last.image.convertToFormat(QImage::Format_RGB888));
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("previewer: ") + diff));

            // the same chain again: its exact result is kept and shown at
            // once, with no quick look before it
            finished.clear();
            previewer.request(photo, chain, box);
            QVERIFY(QTest::qWaitFor([&] { return previewer.pending() == 0; }, 60000));
            QCOMPARE(finished.size(), 1);
            const auto again = finished.first().at(2).value<gui::ChainPreviewResult>();
            QVERIFY(again.exact);
            QCOMPARE(firstDifference(shown, again.image.convertToFormat(QImage::Format_RGB888)),
                QString());
        }

        // the filter editor applies one entry at a time, in the same two steps
        if (chain.size() == 1) {
            gui::editor::EditorPreview editor;
            QSignalSpy opened(&editor, &gui::editor::EditorPreview::opened);
            QSignalSpy computed(&editor, &gui::editor::EditorPreview::computed);
            editor.open(photo, box);
            QVERIFY(opened.wait(60000) || opened.size() == 1);
            editor.request(chain[0].displayName, chain[0].value);
            QVERIFY(QTest::qWaitFor([&] { return !editor.isBusy(); }, 60000));
            QCOMPARE(computed.size(), 2);
            QVERIFY(!computed.first().at(1).value<gui::editor::EditorRendering>().exact);
            const auto result = computed.last().at(1).value<gui::editor::EditorRendering>();
            QVERIFY2(result.ok(), qPrintable(result.rendered.reason()));
            QVERIFY(result.exact);
            const QString diff
                = firstDifference(shown, result.image.convertToFormat(QImage::Format_RGB888));
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("editor: ") + diff));
        }
    }
};

KELBRIN_GUI_TEST_MAIN(TestRenderPaths)
#include "tst_renderpaths.moc"
