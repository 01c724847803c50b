// Previews in two steps: a quick one on a display-size copy whose placements
// are those of the full-size photo, and the exact one, each recomputing only
// from the first entry that changed.
#include "core/filters/catalogue.h"
#include "core/imaging/previewcache.h"
#include "core/imaging/startup.h"
#include "support/fixtureimages.h"
#include "support/testsupport.h"

#include <vips/vips8>

#include <QFileInfo>
#include <QPointF>
#include <QTemporaryDir>
#include <QTest>

using namespace kelbrin;

namespace {

// A plain photo of one grey level, written as PNG.
bool writePlain(const QString& path, QSize size, int grey)
{
    try {
        (vips::VImage::black(size.width(), size.height(), vips::VImage::option()->set("bands", 3))
            + grey)
            .cast(VIPS_FORMAT_UCHAR)
            .write_to_file(path.toUtf8().constData());
        return true;
    } catch (const vips::VError&) {
        return false;
    }
}

int greyAt(const imaging::DisplayPixels& pixels, int x, int y)
{
    return uchar(pixels.rgb[(y * pixels.width + x) * 3 + 1]);
}

// The centre of the dark pixels, as a share of the image's width and height.
QPointF darkCentre(const imaging::DisplayPixels& pixels)
{
    double x = 0, y = 0, n = 0;
    for (int row = 0; row < pixels.height; ++row)
        for (int col = 0; col < pixels.width; ++col)
            if (greyAt(pixels, col, row) < 80) {
                x += col;
                y += row;
                ++n;
            }
    return n > 0 ? QPointF(x / n / pixels.width, y / n / pixels.height) : QPointF(-1, -1);
}

// A camera-like photo: smooth colour gradients, hard-edged blocks, fine grain
// and detail that varies over the frame, written as a JPEG.
bool writeCameraLike(const QString& path, QSize size)
{
    try {
        using vips::VImage;
        const int w = size.width(), h = size.height();
        const VImage xy = VImage::xyz(w, h);
        const VImage x = xy.extract_band(0) / double(w), y = xy.extract_band(1) / double(h);
        const VImage blocks = (((x * 12).floor() + (y * 9).floor()).remainder_const({ 2 })) * 40;
        const VImage grain
            = VImage::gaussnoise(w, h, VImage::option()->set("sigma", 30.0)->set("seed", 7))
                  .gaussblur(1.0)
            * (x * 1.5 + 0.2);
        const VImage red = x * 140 + 50 + blocks + grain;
        const VImage green = y * 120 + 40 + grain * 0.8;
        const VImage blue = (1 - x) * 90 + 70 - blocks * 0.5 + grain * 0.6;
        VImage::bandjoin({ red, green, blue })
            .cast(VIPS_FORMAT_UCHAR)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .write_to_file((path + QStringLiteral("[Q=92]")).toUtf8().constData());
        return true;
    } catch (const vips::VError&) {
        vips_error_clear();
        return false;
    }
}

// The mean difference of two renderings' bytes, the larger scaled to the
// smaller's size first (a quick look may be smaller than the display).
double meanDifference(const imaging::DisplayPixels& a, const imaging::DisplayPixels& b)
{
    using vips::VImage;
    const auto image = [](const imaging::DisplayPixels& p) {
        return VImage::new_from_memory(const_cast<char*>(p.rgb.constData()), size_t(p.rgb.size()),
            p.width, p.height, 3, VIPS_FORMAT_UCHAR);
    };
    VImage small = image(a), large = image(b);
    if (small.width() > large.width())
        std::swap(small, large);
    if (small.width() != large.width() || small.height() != large.height())
        large = large.resize(double(small.width()) / large.width(),
            VImage::option()->set("vscale", double(small.height()) / large.height()));
    return (small.cast(VIPS_FORMAT_FLOAT) - large).abs().avg();
}

// A setting of the kind that visibly changes a photo.
QString typicalValue(FilterKind kind)
{
    switch (filterInfo(kind).layout) {
    case ValueLayout::RepeatCount:
        return QStringLiteral("1");
    case ValueLayout::Level:
        return QStringLiteral("40");
    case ValueLayout::SignedLevel:
        return QStringLiteral("30");
    case ValueLayout::Angle:
        return QStringLiteral("15");
    case ValueLayout::BlackAndWhiteMode:
        return QStringLiteral("1");
    case ValueLayout::WaveSize:
        return QStringLiteral("20;20");
    case ValueLayout::ColourBalance:
        return QStringLiteral("30;0;-30");
    case ValueLayout::HueSaturation:
        return QStringLiteral("10;70;50");
    case ValueLayout::FlipFlags:
        return QStringLiteral("1;1");
    case ValueLayout::CropRectangle:
        return QStringLiteral("400;300;3000;2000");
    case ValueLayout::Border:
        return QStringLiteral("20;255");
    case ValueLayout::WatermarkText:
        return QStringLiteral("Kelbrin;DejaVu Sans;120;True;False;16777215;1;RightBottom");
    case ValueLayout::DateStamp:
        return QStringLiteral("3;1;DejaVu Sans;120;False;False;16777215;1;RightBottom");
    default:
        return defaultValueString(kind);
    }
}

} // namespace

class TestPreviewCache : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    imaging::PreviewCache m_cameraCache; // keeps the camera-like photos open across rows

    // The request, and the entries the cache applied for it.
    struct Probe {
        imaging::RenderRequest request;
        QList<int> applied;
    };
    Probe probe(const QString& path, const QList<FilterEntry>& chain)
    {
        Probe p;
        p.request.path = path;
        p.request.chain = chain;
        p.request.maxSize = QSize(300, 300);
        return p;
    }
    static Result<imaging::Rendering> run(imaging::PreviewCache& cache, Probe& p, bool exact)
    {
        p.applied.clear();
        p.request.control.applying = [&p](int index, const FilterEntry&) { p.applied << index; };
        FilterContext context;
        context.sourcePath = p.request.path;
        return exact ? cache.exact(p.request, context) : cache.approximate(p.request, context);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(imaging::startEngine("tst_previewcache")); }

    void aChangeRecomputesFromTheChangedEntry_data()
    {
        QTest::addColumn<bool>("exact");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("approximate") << false << imaging::PreviewCache::kDefaultBudget;
        QTest::newRow("exact") << true << imaging::PreviewCache::kDefaultBudget;
        // nothing fits: the result before the last entry is kept all the same
        QTest::newRow("exact, no memory to spare") << true << qint64(1);
    }
    void aChangeRecomputesFromTheChangedEntry()
    {
        QFETCH(bool, exact);
        QFETCH(qint64, budget);
        const QString path = m_dir.filePath(QStringLiteral("steps.jpg"));
        QVERIFY(test::writeTestImage(path, QSize(1200, 800)));
        const auto text = [](const char* words) {
            return FilterEntry { QStringLiteral("Watermark Text"),
                QLatin1String(words)
                    + QStringLiteral(";DejaVu Sans;36;False;False;0;1;RightBottom"),
                true };
        };
        QList<FilterEntry> chain = { { "Sharpen", "1", true }, { "Brightness", "10", true },
            text("first"), { "Negative", "0", false } };
        imaging::PreviewCache cache(budget);
        Probe p = probe(path, chain);
        QVERIFY(run(cache, p, exact));
        QCOMPARE(p.applied, QList<int>({ 0, 1, 2 }));

        p.request.chain[2] = text("second");
        const Result<imaging::Rendering> changed = run(cache, p, exact);
        QVERIFY(changed);
        QCOMPARE(p.applied, QList<int>({ 2 }));
        QCOMPARE(changed->exact, exact);
        if (exact) { // the same pixels as a preview computed from scratch
            const Result<imaging::Rendering> whole = imaging::render(p.request);
            QVERIFY(whole);
            QCOMPARE(changed->pixels.rgb, whole->pixels.rgb);
        }

        p.request.chain[3].ticked = true; // an entry added at the end
        QVERIFY(run(cache, p, exact));
        // the result after the old last entry was not kept without memory to spare
        QCOMPARE(p.applied, budget > 1 ? QList<int>({ 3 }) : QList<int>({ 2, 3 }));
        p.request.chain[1].value = QStringLiteral("20"); // an early one changed
        QVERIFY(run(cache, p, exact));
        // (without memory to spare the photo as opened was let go: opened again)
        QCOMPARE(p.applied, budget > 1 ? QList<int>({ 1, 2, 3 }) : QList<int>({ 0, 1, 2, 3 }));
        p.request.chain[0].ticked = false; // the first one unticked
        QVERIFY(run(cache, p, exact));
        QCOMPARE(p.applied, QList<int>({ 1, 2, 3 }));
        QVERIFY(run(cache, p, exact)); // nothing changed
        QCOMPARE(p.applied, budget > 1 ? QList<int>() : QList<int>({ 3 }));
    }

    void aRewrittenPhotoIsOpenedAgain()
    {
        const QString path = m_dir.filePath(QStringLiteral("rewritten.png"));
        QVERIFY(writePlain(path, QSize(400, 300), 255));
        imaging::PreviewCache cache;
        Probe p = probe(path, { { "Brightness", "0", true } });
        Result<imaging::Rendering> shown = run(cache, p, true);
        QVERIFY(shown);
        QCOMPARE(greyAt(shown->pixels, 10, 10), 255);

        QTest::qWait(20); // a later modification time, whatever the file system's resolution
        QVERIFY(writePlain(path, QSize(500, 300), 0));
        for (bool exact : { false, true }) {
            shown = run(cache, p, exact);
            QVERIFY(shown);
            QCOMPARE(shown->photoSize, QSize(500, 300));
            QCOMPARE(greyAt(shown->pixels, 10, 10), 0);
        }
    }

    // A photo that cannot be decoded small is decoded once for both steps,
    // also when it was first shown unfiltered (the filter editor opens its
    // photo so): the full-size step starts from the photo decoded for the
    // display. Seen through a file rewritten behind the cache's back with
    // other pixels, the same size and the same modification time.
    void aPhotoDecodedWholeIsDecodedOnce()
    {
        const QString path = m_dir.filePath(QStringLiteral("once.png"));
        QVERIFY(writePlain(path, QSize(400, 300), 200));
        const qint64 size = QFileInfo(path).size();
        const QDateTime modified = QFileInfo(path).lastModified();
        imaging::PreviewCache cache;
        Probe p = probe(path, {});
        QVERIFY(run(cache, p, false)); // unfiltered: exact at once

        int grey = 0;
        while (grey < 200
            && (!writePlain(path, QSize(400, 300), grey) || QFileInfo(path).size() != size))
            ++grey;
        QVERIFY(grey < 200); // a picture of the same file size
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();

        p.request.chain = { { "Brightness", "0", true } };
        const Result<imaging::Rendering> shown = run(cache, p, true);
        QVERIFY(shown);
        QCOMPARE(greyAt(shown->pixels, 10, 10), 200);
    }

    // The exact result counts as ready only for the chain it was computed
    // for, on the file as it was.
    void exactIsReadyOnlyForTheResultKept()
    {
        const QString path = m_dir.filePath(QStringLiteral("ready.png"));
        QVERIFY(writePlain(path, QSize(400, 300), 200));
        imaging::PreviewCache cache;
        Probe p = probe(path, { { "Brightness", "10", true }, { "Contrast", "5", true } });
        QVERIFY(run(cache, p, false));
        QVERIFY(!cache.exactReady(p.request)); // the quick look only
        QVERIFY(run(cache, p, true));
        QVERIFY(cache.exactReady(p.request));
        p.request.chain[1].value = QStringLiteral("6");
        QVERIFY(!cache.exactReady(p.request));
        p.request.chain[1].value = QStringLiteral("5");
        QVERIFY(cache.exactReady(p.request)); // asking computes and drops nothing
        QTest::qWait(20);
        QVERIFY(writePlain(path, QSize(400, 300), 100));
        QVERIFY(!cache.exactReady(p.request));
    }

    // A neighbour opened ahead of time gives the quick look opening it would
    // give, and is not used once the file has changed.
    void aPrefetchedPhotoShowsWhatOpeningShows()
    {
        const QString path = m_dir.filePath(QStringLiteral("neighbour.jpg"));
        QVERIFY(test::writeTestImage(path, QSize(1600, 1200)));
        const QList<FilterEntry> chain = { { "Brightness", "20", true } };
        imaging::PreviewCache cold;
        Probe p = probe(path, chain);
        const Result<imaging::Rendering> opened = run(cold, p, false);
        QVERIFY(opened);

        imaging::PreviewCache warm;
        QVERIFY(warm.prefetch(path, 0, p.request.maxSize));
        const Result<imaging::Rendering> prefetched = run(warm, p, false);
        QVERIFY(prefetched);
        QCOMPARE(prefetched->pixels.rgb, opened->pixels.rgb);
        QCOMPARE(prefetched->fullSize, opened->fullSize);

        QVERIFY(warm.prefetch(path, 0, p.request.maxSize));
        warm.clear();
        QVERIFY(warm.prefetch(path, 0, p.request.maxSize));
        QTest::qWait(20);
        QVERIFY(writePlain(path, QSize(800, 600), 0)); // rewritten after the prefetch
        const Result<imaging::Rendering> rewritten = run(warm, p, false);
        QVERIFY(rewritten);
        QCOMPARE(rewritten->photoSize, QSize(800, 600));
        QVERIFY(!warm.prefetch(m_dir.filePath(QStringLiteral("missing.jpg")), 0, QSize(300, 300)));
    }

    // The quick look of every kind looks like the exact result (a mean
    // difference under 3.5 levels, both at the quick look's size): effects that
    // reach over neighbouring pixels reach as far on the display-size copy as
    // they do on the full photo, in proportion, and those finer than the copy
    // keep the share of their effect that the reduction keeps.
    void theQuickLookLooksLikeTheResult_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QSize>("photoSize");
        for (const FilterKindInfo& info : filterCatalogue()) {
            if (info.kind == FilterKind::WatermarkImage)
                continue; // its image is a file of its own (placement is tested above)
            const QString value = typicalValue(info.kind);
            QTest::addRow("%s, 12 MP", info.displayName)
                << QString::fromLatin1(info.displayName) << value << QSize(4000, 3000);
        }
        for (const char* kind : { "Sharpen", "Noise", "Blur", "Emboss", "Despeckle" })
            QTest::addRow("%s, 24 MP", kind)
                << QString::fromLatin1(kind)
                << typicalValue(findFilterByName(QLatin1String(kind))->kind) << QSize(6000, 4000);
    }
    void theQuickLookLooksLikeTheResult()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QSize, photoSize);
        const QString path = m_dir.filePath(
            QStringLiteral("camera-%1x%2.jpg").arg(photoSize.width()).arg(photoSize.height()));
        if (!QFileInfo::exists(path))
            QVERIFY(writeCameraLike(path, photoSize));
        Probe p = probe(path, { { kind, value, true } });
        p.request.maxSize = QSize(1000, 700);
        const Result<imaging::Rendering> quick = run(m_cameraCache, p, false);
        const Result<imaging::Rendering> exact = run(m_cameraCache, p, true);
        QVERIFY2(quick, qPrintable(quick.reason()));
        QVERIFY2(exact, qPrintable(exact.reason()));
        const Result<imaging::Rendering> plain = [&] {
            Probe none = probe(path, {});
            none.request.maxSize = p.request.maxSize;
            return run(m_cameraCache, none, true);
        }();
        QVERIFY(plain);
        const double difference = meanDifference(quick->pixels, exact->pixels);
        // the figures beside the bound: how far the quick look is from the
        // result, against how far the effect itself moves the photo
        qInfo("%s at %dx%d: %.2f levels from the result (the effect itself: %.2f)",
            qPrintable(kind), photoSize.width(), photoSize.height(), difference,
            meanDifference(exact->pixels, plain->pixels));
        QVERIFY2(difference < 3.5, qPrintable(QString::number(difference)));
    }

    void theQuickLookPlacesAsTheFullPhotoDoes_data()
    {
        QTest::addColumn<QList<FilterEntry>>("chain");
        QTest::addColumn<QSize>("fullSize");
        QTest::newRow("text in a corner") << QList<FilterEntry> {
            { "Watermark Text", "MMMM;DejaVu Sans;150;True;False;0;1;RightBottom", true }
        } << QSize(3000, 2000);
        QTest::newRow("crop, border, then text") << QList<FilterEntry> {
            { "Crop", "600;400;1200;800", true }, { "Add Border", "60;0", true },
            { "Watermark Text", "MM;DejaVu Sans;90;True;False;0;1;LeftTop", true }
        } << QSize(1300, 900); // a border is 50 pixels at most
    }
    void theQuickLookPlacesAsTheFullPhotoDoes()
    {
        QFETCH(QList<FilterEntry>, chain);
        QFETCH(QSize, fullSize);
        const QString path = m_dir.filePath(QStringLiteral("placed.png"));
        QVERIFY(writePlain(path, QSize(3000, 2000), 255));
        imaging::PreviewCache cache;
        Probe p = probe(path, chain);
        const Result<imaging::Rendering> quick = run(cache, p, false);
        const Result<imaging::Rendering> exact = run(cache, p, true);
        QVERIFY2(quick, qPrintable(quick.reason()));
        QVERIFY2(exact, qPrintable(exact.reason()));
        QVERIFY(!quick->exact);
        QCOMPARE(exact->fullSize, fullSize);
        QVERIFY(qAbs(quick->fullSize.width() - fullSize.width()) <= 8);
        QVERIFY(qAbs(quick->fullSize.height() - fullSize.height()) <= 8);
        // the dark pixels (text, border) sit where the full-size photo has them
        const QPointF a = darkCentre(quick->pixels);
        const QPointF b = darkCentre(exact->pixels);
        QVERIFY2(qAbs(a.x() - b.x()) < 0.03 && qAbs(a.y() - b.y()) < 0.03,
            qPrintable(QStringLiteral("quick %1,%2 exact %3,%4")
                           .arg(a.x())
                           .arg(a.y())
                           .arg(b.x())
                           .arg(b.y())));
    }
};

KELBRIN_TEST_MAIN(TestPreviewCache)
#include "tst_previewcache.moc"
