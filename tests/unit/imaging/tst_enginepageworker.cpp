// The run's page worker over the imaging engine: the output size, a plain
// resize that starts from a reduced JPEG decode yet gives the same picture,
// and chains that read the photo out of order whatever its format.
#include "core/filters/dispatcher.h"
#include "core/imaging/enginepageworker.h"
#include "core/imaging/enginetarget.h"
#include "core/imaging/qualitysearch.h"
#include "core/imaging/render.h"
#include "core/output/jobsettings.h"
#include "core/output/outputformat.h"
#include "core/output/outputsize.h"
#include "engine/convert.h"
#include "engine/engine.h"
#include "engine/load.h"
#include "engine/preview.h"
#include "engine/resample.h"
#include "engine/save.h"
#include "engine/vipsimage.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace kelbrin;

namespace {

// Builds settings whose size block asks for a resize to the w and h strings, in pixels or percent.
// The choice only has to be something other than OriginalSize: the outputSizes rows, such as 25%
// by 10% of 6000 x 4000 giving 1500 x 400, show that the strings decide the size and not the
// choice's name.
JobSettings resizeSettings(bool percent, const QString& w, const QString& h, bool keepRatio)
{
    JobSettings s = JobSettings::startupDefaults(QStringLiteral("/tmp"));
    s.output.size.choice = ResizeChoice::Screen1600x1200;
    s.output.size.unit = percent ? SizeUnit::Percent : SizeUnit::Pixels;
    s.output.size.width = w;
    s.output.size.height = h;
    s.output.size.keepAspect = keepRatio;
    s.output.format = OutputFormat::Png; // PNG: the comparison sees the resize, not a JPEG encoder
    return s;
}

// Peak signal-to-noise ratio of b against a, in dB.
double psnr(const engine::Image& a, const engine::Image& b)
{
    // Casting a to float makes the subtraction float, so a pixel darker in a than in b gives a
    // negative difference instead of wrapping around in 8 bits. Squaring and averaging over every
    // pixel and band then gives the mean squared error.
    const vips::VImage d = vipsOf(a).cast(VIPS_FORMAT_FLOAT) - vipsOf(b);
    const double mse = (d * d).avg();
    // An mse of 0 (identical pictures) would divide by zero, so 99 dB stands for a perfect match.
    // With an 8-bit peak of 255, an mse of 1 gives 10·log10(65025) ≈ 48.1 dB, about 2.06 gives 45
    // dB and about 6.5 gives 40 dB.
    return mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// Photo-like: the test picture softened as a lens would, with fine grain.
engine::Image photoLike(int w, int h)
{
    // Blurring with sigma 1.2 softens the test picture's hard edges, so it resamples and
    // compresses more like a camera photo than a synthetic chart does.
    const vips::VImage soft = vipsOf(test::makePicture(w, h)).gaussblur(1.2);
    // The fixed seed makes every run draw the same grain, so the exact-match and dB checks that
    // use this picture repeat from run to run. Mean 0 and sigma 3 move pixels by a few levels
    // either way.
    const vips::VImage grain = vips::VImage::gaussnoise(
        w, h, vips::VImage::option()->set("sigma", 3.0)->set("mean", 0.0)->set("seed", 3));
    // The sum of the two images is not 8-bit, so it is cast back to 8 bits. It is also tagged
    // sRGB, so savers and colour conversion treat it as an sRGB photo.
    return engine::Image(
        (soft + grain)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
}

} // namespace

// Each private slot is one QtTest case. m_dir is a temporary folder shared by every case, so a
// file written by one row, such as signature.png or a grainy source, can be reused by later rows
// instead of being made again.
class TestEnginePageWorker : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before any case and before the _data functions. Those functions also call
        // libvips, through photoLike and writeWithVips, so the engine must be up first.
        QVERIFY(engine::initialise("tst_engineworker"));
        QVERIFY(m_dir.isValid());
    }

    void outputSizes_data()
    {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("w");
        QTest::addColumn<QString>("h");
        QTest::addColumn<bool>("keepRatio");
        QTest::addColumn<int>("srcW");
        QTest::addColumn<int>("srcH");
        QTest::addColumn<int>("wantW");
        QTest::addColumn<int>("wantH");
        QTest::newRow("pixels") << false << "1600"
                                << "1200" << false << 6000 << 4000 << 1600 << 1200;
        // keepAspect scales both sides by the width's factor: 1600/4000 = 0.4, so the 6000-pixel
        // height becomes 2400. That is larger than the 1200 box, so the box is not fitted as a
        // whole.
        QTest::newRow("pixels keeping the ratio: the width decides")
            << false << "1600"
            << "1200" << true << 4000 << 6000 << 1600 << 2400;
        // Without keepAspect each side is scaled on its own: 25% of 6000 is 1500 and 10% of 4000
        // is 400.
        QTest::newRow("percent") << true << "25"
                                 << "10" << false << 6000 << 4000 << 1500 << 400;
        // 50% of 5 is 2.5 and 50% of 7 is 3.5. Half-to-even rounding gives 2 and 4, where rounding
        // halves up would give 3 and 4.
        QTest::newRow("percent, half to even (2.5 -> 2, 3.5 -> 4)")
            << true << "50"
            << "50" << false << 5 << 7 << 2 << 4;
        // An empty width and a zero height both end up as 1 pixel, so the output is never
        // zero-sized.
        QTest::newRow("empty boxes count as 1") << false << ""
                                                << "0" << false << 6000 << 4000 << 1 << 1;
    }

    void outputSizes()
    {
        QFETCH(bool, percent);
        QFETCH(QString, w);
        QFETCH(QString, h);
        QFETCH(bool, keepRatio);
        QFETCH(int, srcW);
        QFETCH(int, srcH);
        QFETCH(int, wantW);
        QFETCH(int, wantH);
        const SaveSizing size
            = outputSize(resizeSettings(percent, w, h, keepRatio).output.size, srcW, srcH);
        // Every row must ask for a resize; the same boxes then go through OriginalSize below,
        // which must not resize whatever the boxes say.
        QVERIFY(size.resize);
        QCOMPARE(size.width, wantW);
        QCOMPARE(size.height, wantH);
        JobSettings original = resizeSettings(false, w, h, keepRatio);
        original.output.size.choice = ResizeChoice::OriginalSize;
        QVERIFY(!outputSize(original.output.size, srcW, srcH).resize);
    }

    // A reduced decode is allowed only when the output is resized and no entry of the chain is
    // ticked. An unticked filter is ignored, one ticked filter anywhere in the list forbids it,
    // and OriginalSize forbids it even with an empty chain.
    void reducedDecodeOnlyForAPlainResize()
    {
        const JobSettings resize = resizeSettings(false, "100", "100", true);
        JobSettings original = resize;
        original.output.size.choice = ResizeChoice::OriginalSize;
        const FilterEntry ticked { QStringLiteral("Sharpen"), QStringLiteral("1"), true };
        const FilterEntry unticked { QStringLiteral("Sharpen"), QStringLiteral("1"), false };
        QVERIFY(imaging::mayDecodeReduced(resize.output, {}));
        QVERIFY(imaging::mayDecodeReduced(resize.output, { unticked }));
        QVERIFY(!imaging::mayDecodeReduced(resize.output, { unticked, ticked }));
        QVERIFY(!imaging::mayDecodeReduced(original.output, {}));
    }

    // chainRowAccess reads the ticked entries' names to choose how the photo's rows may be read.
    // An empty chain, or one of sharpen and brightness, is TopToBottom. Adding the text watermark
    // gives MostlyTopToBottom, and Flip with the watermark gives Any. An unticked Flip is ignored,
    // and an unknown name counts as TopToBottom rather than failing.
    void rowOrderOfTheChain()
    {
        using imaging::chainRowAccess;
        using RowOrder = RowAccess;
        const auto entry = [](const char* name, const char* value, bool ticked = true) {
            return FilterEntry { QString::fromLatin1(name), QString::fromLatin1(value), ticked };
        };
        const FilterEntry sharpen = entry("Sharpen", "1"), text = entry("Watermark Text", "a");
        QCOMPARE(chainRowAccess({}), RowOrder::TopToBottom);
        QCOMPARE(chainRowAccess({ sharpen, entry("Brightness", "10") }), RowOrder::TopToBottom);
        QCOMPARE(chainRowAccess({ sharpen, text }), RowOrder::MostlyTopToBottom);
        QCOMPARE(chainRowAccess({ entry("Flip", "1;0"), text }), RowOrder::Any);
        QCOMPARE(chainRowAccess({ sharpen, entry("Flip", "1;0", false) }), RowOrder::TopToBottom);
        QCOMPARE(chainRowAccess({ entry("No Such Filter", "1") }), RowOrder::TopToBottom);
    }

    // Each chain read through the worker (the photo streaming from its file
    // where it can) gives the pixels of the same chain on the photo decoded
    // whole, for every kind of decoder: libvips' streaming readers fail a
    // read out of order, so those photos must not stream.
    void outOfOrderChainsOnEveryFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("value");
        // One picture is written in three formats, so each row runs the same chain through a JPEG,
        // a PNG and a TIFF reader.
        const engine::Image picture = photoLike(600, 1800);
        for (const char* name : { "photo.jpg", "photo.png", "photo.tif" }) {
            // The "order-" prefix keeps these files apart from the other cases' files in the
            // shared folder.
            const QString file = m_dir.filePath(QStringLiteral("order-") + QLatin1String(name));
            QVERIFY(test::writeWithVips(picture, file));
            // Row names join the file and the filter, such as "photo.jpg Flip". Each row carries
            // the path, so the test function reads the file written here.
            const auto add = [&](const char* filter, const char* value) {
                QTest::addRow("%s %s", name, filter)
                    << file << QString::fromLatin1(filter) << QString::fromLatin1(value);
            };
            add("Flip", "0;1");
            add("Horizontal Wave", "20;10");
            add("Remove Border", "10");
            // The value is the filter's parameters separated by semicolons, passed through as they
            // stand.
            add("Watermark Text", "Tom & Jerry;DejaVu Sans;40;True;False;255;0;CenterCenter;0;2");
            add("Sharpen", "1");
        }
    }

    void outOfOrderChainsOnEveryFormat()
    {
        QFETCH(QString, file);
        QFETCH(QString, filter);
        QFETCH(QString, value);
        // A chain of the one ticked filter of this row.
        const QList<FilterEntry> chain { { filter, value, true } };
        JobSettings s = JobSettings::startupDefaults(m_dir.path());
        s.output.size.choice = ResizeChoice::OriginalSize;
        s.output.format = OutputFormat::Png; // PNG
        const QString out = m_dir.filePath(QStringLiteral("order-out.png"));

        // enginePageWorkers() returns a factory, and calling it makes a new worker, so nothing
        // carries over between rows.
        const std::unique_ptr<PageWorker> worker = imaging::enginePageWorkers()();
        // Every case here calls begin with the output and chain before open, then open, the chain
        // and save, in that order.
        worker->begin(s.output, chain);
        const Outcome opened = worker->open(file, 0, 1);
        QVERIFY2(opened, qPrintable(opened.reason()));
        // cancel stays false so the chain runs to its end, and the per-entry callback does
        // nothing.
        const std::atomic<bool> cancel { false };
        const Outcome filtered = worker->applyChain(chain, file, cancel, [](const FilterEntry&) {});
        QVERIFY2(filtered, qPrintable(filtered.reason()));
        const Result<QSize> written = worker->save(s.output, { file, out, 0, 1, false });
        QVERIFY2(written, qPrintable(written.reason()));

        // The reference path: the whole photo loaded at once, with the same chain applied through
        // applyFilterChain, not through the worker.
        const auto whole = engine::load(file.toStdString());
        QVERIFY(whole.ok());
        EngineTarget target(*whole);
        EngineTarget scratch;
        FilterContext context;
        // Both paths see the same source path, so a filter that reads from the source file gets
        // the same input in each.
        context.sourcePath = file;
        applyFilterChain(chain, target, scratch, context);
        const auto saved = engine::load(out.toStdString());
        QVERIFY(saved.ok());
        const vips::VImage expected = vipsOf(target.image());
        QCOMPARE(saved->width(), expected.width());
        QCOMPARE(saved->height(), expected.height());
        // Both sides are cast to int so differences can be negative before abs. A maximum of 0
        // allows no difference at all: the worker's pixels must equal the whole-decode pixels
        // exactly.
        QCOMPARE(
            (vipsOf(*saved).cast(VIPS_FORMAT_INT) - expected.cast(VIPS_FORMAT_INT)).abs().max(),
            0.0);
    }

    // Several outputs are saved from one opening: each output gets the
    // pixels a worker of that output alone writes (with a chain; without
    // one, the decode serves the largest output and the sizes are checked).
    void severalOutputsFromOneOpening_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::newRow("sharpened") << true;
        QTest::newRow("resized only") << false;
    }
    void severalOutputsFromOneOpening()
    {
        QFETCH(bool, filtered);
        // a camera-sized JPEG (above the sizes where a reduced decode starts)
        const QString file = m_dir.filePath(QStringLiteral("outputs-source.jpg"));
        // 3000 x 2000 is 6 MP; the JPEG saver is used with empty options.
        QVERIFY(engine::findSaver("jpeg")->save(photoLike(3000, 2000), file.toStdString(), {}));
        const QList<FilterEntry> chain = filtered
            ? QList<FilterEntry> { { QStringLiteral("Sharpen"), QStringLiteral("2"), true } }
            : QList<FilterEntry> {};
        QList<OutputSpec> outputs;
        JobSettings s = JobSettings::startupDefaults(m_dir.path());
        s.output.format = OutputFormat::Png;
        // The first output fits the long edge to 1600: 3000 x 2000 scaled by 1600/3000 gives 1600
        // x 1066.67, rounded to 1067.
        s.output.size.choice = ResizeChoice::CustomSize;
        s.output.size.width = QStringLiteral("1600");
        s.output.size.fit = FitMode::LongEdge;
        outputs << s.output;
        s.output.size.width = QStringLiteral("320");
        s.output.size.height = QStringLiteral("320");
        // The second fills a 320 x 320 box and crops the overflow, so it is exactly 320 x 320
        // whatever the photo's shape.
        s.output.size.fit = FitMode::FillAndCrop;
        outputs << s.output;
        // The third keeps the photo's 3000 x 2000. Each output is appended as a copy, so later
        // edits to s.output do not change the entries already in the list.
        s.output.size.choice = ResizeChoice::OriginalSize;
        outputs << s.output;
        const QList<QSize> sizes { { 1600, 1067 }, { 320, 320 }, { 3000, 2000 } };

        // Opens the photo once, applies the chain once, then saves each spec in turn. It returns
        // only the paths that were written, so a failed open, chain or save shows up as a shorter
        // list in the size check.
        const auto saveAll = [&](const QList<OutputSpec>& specs, const QString& prefix) {
            const std::unique_ptr<PageWorker> worker = imaging::enginePageWorkers()();
            worker->begin(specs, chain);
            QStringList written;
            if (!worker->open(file, 0, 1))
                return written;
            const std::atomic<bool> cancel { false };
            if (!worker->applyChain(chain, file, cancel, [](const FilterEntry&) {}))
                return written;
            for (int i = 0; i < specs.size(); ++i) {
                const QString out = m_dir.filePath(prefix + QString::number(i) + ".png");
                // i is passed with specs[i], so the request points at the output in the same place
                // of the list given to begin.
                PageWorker::SaveRequest request { file, out, {}, 0, 1, false, i, {} };
                if (worker->save(specs[i], request))
                    written << out;
            }
            return written;
        };
        const QStringList together = saveAll(outputs, QStringLiteral("together-"));
        QCOMPARE(together.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const auto saved = engine::load(together[i].toStdString());
            QVERIFY(saved.ok());
            QCOMPARE(QSize(saved->width(), saved->height()), sizes[i]);
            // Without a chain the check stops at the sizes, as the comment above the case says.
            if (!filtered)
                continue;
            // A worker given only this output is the reference. Its file is "alone-0" each time,
            // overwritten for each i.
            const QStringList alone = saveAll({ outputs[i] }, QStringLiteral("alone-"));
            QCOMPARE(alone.size(), 1);
            const auto expected = engine::load(alone[0].toStdString());
            QVERIFY(expected.ok());
            const double most
                = (vipsOf(*saved).cast(VIPS_FORMAT_INT) - vipsOf(*expected).cast(VIPS_FORMAT_INT))
                      .abs()
                      .max();
            // The 1600 and original-size outputs must match their lone workers exactly. Only the
            // 320 crop, index 1, gets the tolerance below.
            if (i != 1) {
                QCOMPARE(most, 0.0);
                continue;
            }
            // the smaller output is scaled from the larger one's pixels, not
            // from the page's: the same picture within a level of rounding
            QVERIFY2(most <= 2.0, qPrintable(QString::number(most)));
            const double db = psnr(*expected, *saved);
            // 45 dB means a mean squared error of about 2.06 at most, a bound that adds to the
            // rule that no pixel is off by more than 2.
            QVERIFY2(db >= 45.0, qPrintable(QStringLiteral("PSNR %1 dB").arg(db)));
        }
    }

    // Each output format names a saver of the engine's table, once; a format
    // that holds a document of several pages names one that writes such a
    // document.
    void everyOutputFormatNamesAnEngineSaver()
    {
        // Each output format must name a saver the engine has, and that saver must have a save
        // function. A saver has a document writer exactly when the format has a singleDocument.
        for (const OutputFormatInfo& format : outputFormats()) {
            const engine::SaverInfo* saver = engine::findSaver(format.saver);
            QVERIFY2(saver, format.extension);
            QVERIFY2(saver->save, format.extension);
            QCOMPARE(saver->document.has_value(), format.singleDocument != nullptr);
        }
        // Looking up each saver by its own name must give back that very entry. Two entries with
        // one name would fail this, because the lookup can return only one of them.
        for (const engine::SaverInfo& saver : engine::savers())
            QCOMPARE(engine::findSaver(saver.name), &saver);
    }

    // The file the worker writes for each format index is that format: its
    // first bytes are the format's signature.
    void eachFormatIndexWritesItsFormat_data()
    {
        // at is the byte offset where the signature starts, and signature is the bytes expected
        // there.
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<int>("at");
        QTest::addColumn<QByteArray>("signature");
        const auto add = [](const char* name, OutputFormat format, int at, QByteArray signature) {
            QTest::newRow(name) << format << at << signature;
        };
        using F = OutputFormat;
        add("bmp", F::Bmp, 0, "BM");
        add("gif", F::Gif, 0, "GIF8");
        add("jp2", F::Jp2, 4, "jP  ");
        add("j2c", F::J2c, 0, "\xff\x4f\xff\x51");
        add("jpg", F::Jpg, 0, "\xff\xd8\xff");
        add("pdf", F::Pdf, 0, "%PDF-");
        add("png", F::Png, 0, "\x89PNG");
        add("tga", F::Tga, 0, QByteArray("\0\0\x02", 3)); // no colour map, true colour
        add("tif", F::Tif, 0, QByteArray("II*\0", 4));
        add("ico", F::Ico, 0, QByteArray("\0\0\x01\0", 4));
        add("wbmp", F::Wbmp, 0, QByteArray("\0\0\x40\x30", 4)); // type 0, 64 x 48
        add("exr", F::Exr, 0, "\x76\x2f\x31\x01");
        add("pnm", F::Pnm, 0, "P6");
        add("xpm", F::Xpm, 0, "/* XPM */");
        add("webp", F::Webp, 8, "WEBP");
        add("avif", F::Avif, 4, "ftypavif");
        add("heic", F::Heic, 4, "ftypheic");
        add("jxl", F::Jxl, 0, QByteArray("\0\0\0\x0cJXL ", 8)); // the container: it has EXIF
    }

    void eachFormatIndexWritesItsFormat()
    {
        QFETCH(OutputFormat, format);
        QFETCH(int, at);
        QFETCH(QByteArray, signature);
        // The 64 x 48 source is written by the first row only; later rows reuse it from the shared
        // folder.
        const QString source = m_dir.filePath(QStringLiteral("signature.png"));
        if (!QFile::exists(source))
            QVERIFY(test::writeWithVips(test::makePicture(64, 48), source));
        JobSettings s = JobSettings::startupDefaults(m_dir.path());
        s.output.size.choice = ResizeChoice::OriginalSize;
        s.output.format = format;
        const QString out
            = m_dir.filePath(QStringLiteral("signature") + outputExtension(s.output.format));

        const std::unique_ptr<PageWorker> worker = imaging::enginePageWorkers()();
        worker->begin(s.output, {});
        const Outcome opened = worker->open(source, 0, 1);
        QVERIFY2(opened, qPrintable(opened.reason()));
        // Only source and outputPath are set; every other request field keeps its default.
        PageWorker::SaveRequest request;
        request.source = source;
        request.outputPath = out;
        const Result<QSize> written = worker->save(s.output, request);
        QVERIFY2(written, qPrintable(written.reason()));
        // The file's bytes are compared from offset at, as many as the signature has.
        QCOMPARE(test::readFile(out).mid(at, signature.size()), signature);
    }

    // 25% of a 1200 x 800 photo: the worker decodes at 1/4 (300 x 200) and
    // still sizes the output from the full photo; the picture matches a
    // resize of the full decode within 40 dB. A pixel limit below the full
    // size shows that the full photo was never decoded.
    void reducedDecodeKeepsThePicture_data()
    {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("w");
        QTest::addColumn<QString>("h");
        QTest::addColumn<int>("wantW");
        QTest::addColumn<int>("wantH");
        // 25% of 1200 x 800 is 300 x 200.
        QTest::newRow("25 percent (1/4 decode)") << true << "25"
                                                 << "25" << 300 << 200;
        // With keepAspect off, the boxes give 500 x 333 as they stand.
        QTest::newRow("pixels (1/2 decode)") << false << "500"
                                             << "333" << 500 << 333;
    }

    void reducedDecodeKeepsThePicture()
    {
        QFETCH(bool, percent);
        QFETCH(QString, w);
        QFETCH(QString, h);
        QFETCH(int, wantW);
        QFETCH(int, wantH);
        const QString source = m_dir.filePath(QStringLiteral("photo.jpg"));
        // "[Q=92]" passes quality 92 to the JPEG save.
        QVERIFY(test::writeWithVips(photoLike(1200, 800), source, "[Q=92]"));
        const JobSettings s = resizeSettings(percent, w, h, false);

        // The full photo is 1200 x 800 = 960,000 pixels, over the 500,000 limit, while a 1/4
        // decode (60,000) or a 1/2 decode (240,000) fits under it. A full decode therefore fails
        // the open or save.
        const std::uint64_t limit = engine::pixelLimit();
        engine::setPixelLimit(500000);
        const std::unique_ptr<PageWorker> worker = imaging::enginePageWorkers()();
        worker->begin(s.output, {});
        const Outcome opened = worker->open(source, 0, 1);
        const QString out = m_dir.filePath(QStringLiteral("out.png"));
        // If open failed, its reason is carried into written instead of returning, so the limit is
        // still restored on the next line.
        const Result<QSize> written = opened ? worker->save(s.output, { source, out, 0, 1, false })
                                             : Result<QSize>::failure(opened.reason());
        // The limit is restored before any QVERIFY. A failed check returns from the function,
        // which would leave the low limit in place for later cases.
        engine::setPixelLimit(limit);
        QVERIFY2(written, qPrintable(written.reason()));
        // The size the save reports must be the one worked out from the full photo, not from the
        // reduced decode.
        QCOMPARE(*written, QSize(wantW, wantH)); // the size the run reports

        const auto saved = engine::load(out.toStdString());
        QVERIFY(saved.ok());
        QCOMPARE(saved->width(), wantW);
        QCOMPARE(saved->height(), wantH);
        const auto full = engine::load(source.toStdString());
        QVERIFY(full.ok());
        const auto reference = engine::resize(*full, wantW, wantH);
        QVERIFY(reference.ok());
        const double db = psnr(*reference, *saved);
        // 40 dB allows a mean squared error of about 6.5 against a resize of the full decode.
        QVERIFY2(db >= 40.0, qPrintable(QStringLiteral("PSNR %1 dB").arg(db)));
    }

    // A photo in a wide colour space (Display P3, as phones store them, or
    // Adobe RGB, as cameras do) keeps its colours: with "Keep the photo's
    // profile" formats that hold a profile get the photo's pixels and its
    // profile; the others, the screen, and every format with "Convert to
    // sRGB" get the pixels converted to sRGB, compared with the sRGB picture
    // the wide-gamut one was made from by the colour engine.
    // A profile the colour engine rejects counts as sRGB.
    void colourProfilesKeepTheColours_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<QString>("space");
        QTest::addColumn<ColourOut>("colour");
        QTest::addColumn<bool>("keepsProfile");
        const QString p3 = QStringLiteral("p3");
        const QString adobe = QStringLiteral("adobe");
        constexpr ColourOut keep = ColourOut::KeepProfile;
        constexpr ColourOut srgb = ColourOut::ConvertToSrgb;
        // With KeepProfile, JPEG, PNG and TIFF keep the profile, while BMP, TGA, PNM and PDF get
        // sRGB pixels without one. A grey JPEG also loses it, and every ConvertToSrgb row has no
        // profile.
        QTest::newRow("JPEG") << OutputFormat::Jpg << false << p3 << keep << true;
        QTest::newRow("PNG") << OutputFormat::Png << false << p3 << keep << true;
        QTest::newRow("TIFF") << OutputFormat::Tif << false << p3 << keep << true;
        QTest::newRow("BMP") << OutputFormat::Bmp << false << p3 << keep << false;
        QTest::newRow("TGA") << OutputFormat::Tga << false << p3 << keep << false;
        QTest::newRow("PNM") << OutputFormat::Pnm << false << p3 << keep << false;
        QTest::newRow("PDF") << OutputFormat::Pdf << false << p3 << keep << false;
        QTest::newRow("grey JPEG") << OutputFormat::Jpg << true << p3 << keep << false;
        QTest::newRow("JPEG, Adobe RGB") << OutputFormat::Jpg << false << adobe << keep << true;
        QTest::newRow("JPEG to sRGB") << OutputFormat::Jpg << false << p3 << srgb << false;
        QTest::newRow("PNG to sRGB") << OutputFormat::Png << false << p3 << srgb << false;
        QTest::newRow("TIFF to sRGB") << OutputFormat::Tif << false << p3 << srgb << false;
        QTest::newRow("JPEG, Adobe RGB to sRGB")
            << OutputFormat::Jpg << false << adobe << srgb << false;
        QTest::newRow("PNG, Adobe RGB to sRGB")
            << OutputFormat::Png << false << adobe << srgb << false;
        QTest::newRow("WebP, Adobe RGB to sRGB")
            << OutputFormat::Webp << false << adobe << srgb << false;
        QTest::newRow("BMP, Adobe RGB to sRGB")
            << OutputFormat::Bmp << false << adobe << srgb << false;
    }
    void colourProfilesKeepTheColours()
    {
        QFETCH(OutputFormat, format);
        QFETCH(bool, grey);
        QFETCH(QString, space);
        QFETCH(ColourOut, colour);
        QFETCH(bool, keepsProfile);
        // saturated colours, where wide-gamut and sRGB numbers differ most
        const vips::VImage srgb = vipsOf(test::makePicture(240, 160));
        // For "p3" the name itself is passed as a profile, one of libvips' built-in names. For the
        // other space a profile file is written into the folder and its path is used.
        const QString profile
            = space == QLatin1String("p3") ? space : test::writeAdobeRgbProfile(m_dir.path());
        QVERIFY(!profile.isEmpty());
        // Converts the sRGB picture into the wide space, still 8 bits per band, with the profile
        // attached; the next line checks that it is there.
        const vips::VImage wide = srgb.icc_transform(profile.toUtf8().constData(),
            vips::VImage::option()->set("input_profile", "srgb")->set("depth", 8));
        QVERIFY(wide.get_typeof("icc-profile-data") != 0);
        const QString source = m_dir.filePath(space + QStringLiteral("-photo.png"));
        QVERIFY(test::writeWithVips(engine::Image(wide), source));
        // The wide-gamut numbers must differ from the sRGB ones by more than 3 levels on average.
        // Otherwise a save that skipped the conversion could still pass the test below, which
        // allows less than 3.
        QVERIFY((srgb.cast(VIPS_FORMAT_INT) - wide.cast(VIPS_FORMAT_INT)).abs().avg() > 3.0);

        JobSettings s = JobSettings::startupDefaults(m_dir.path());
        s.output.size.choice = ResizeChoice::OriginalSize;
        s.output.format = format;
        // Quality 100 and lossless WebP keep encoding losses small, so the difference measured
        // below comes from colour handling and not from compression.
        s.output.options.jpeg.colour = grey ? JpegColour::Grey8 : JpegColour::Rgb24;
        s.output.options.jpeg.quality = 100;
        s.output.options.webp.lossless = true;
        s.output.keepMetadata = true;
        s.output.colour = colour;
        const QString out = m_dir.filePath(QStringLiteral("colour-out") + outputExtension(format));
        const std::unique_ptr<PageWorker> worker = imaging::enginePageWorkers()();
        worker->begin(s.output, {});
        const Outcome read = worker->open(source, 0, 1);
        QVERIFY2(read, qPrintable(read.reason()));
        const Result<QSize> done = worker->save(s.output, { source, out, 0, 1, false });
        QVERIFY2(done, qPrintable(done.reason()));

        const auto saved = engine::load(out.toStdString());
        QVERIFY(saved.ok());
        vips::VImage written = vipsOf(*saved);
        // Whether the written file has a profile must match the row's keepsProfile.
        QCOMPARE(written.get_typeof("icc-profile-data") != 0, keepsProfile);
        // A file that kept the profile is converted to sRGB through its embedded profile before
        // comparing. One without a profile must already hold sRGB pixels.
        const vips::VImage shownAs = keepsProfile
            ? written.icc_transform("srgb", vips::VImage::option()->set("embedded", true))
            : written;
        // For grey JPEG both sides go through black-and-white, and the written side is cut to its
        // first band, so single-band images are compared.
        const vips::VImage expected = grey ? srgb.colourspace(VIPS_INTERPRETATION_B_W) : srgb;
        const vips::VImage seen
            = grey ? shownAs.colourspace(VIPS_INTERPRETATION_B_W).extract_band(0) : shownAs;
        // a PDF page comes back rendered at another scale: its colours are
        // compared on average, every other format pixel by pixel
        const vips::VImage difference_image = format == OutputFormat::Pdf
            ? (expected.stats().extract_area(4, 1, 1, expected.bands())
                - seen.stats().extract_area(4, 1, 1, seen.bands()))
            : (expected.cast(VIPS_FORMAT_INT) - seen.cast(VIPS_FORMAT_INT));
        // The average absolute difference must be under 3 levels, the same bound the source was
        // checked to exceed.
        const double difference = difference_image.abs().avg();
        QVERIFY2(difference < 3.0, qPrintable(QString::number(difference)));

        // the screen: the previews' pixels are sRGB
        const auto opened = engine::load(source.toStdString());
        QVERIFY(opened.ok());
        // rgbRows gives 3-band 8-bit rows. They are wrapped as a vips image over those bytes and
        // compared with the sRGB original within 2 levels.
        const auto rows = engine::rgbRows(*opened);
        QVERIFY(rows.ok());
        const vips::VImage shown
            = vips::VImage::new_from_memory(const_cast<std::uint8_t*>(rows->bytes.data()),
                rows->bytes.size(), rows->width, rows->height, 3, VIPS_FORMAT_UCHAR);
        QVERIFY((srgb.cast(VIPS_FORMAT_INT) - shown.cast(VIPS_FORMAT_INT)).abs().avg() < 2.0);
    }

    // The quality search finds the highest quality that fits from any
    // guess, in few tries when the guess is near; a file that grows where
    // it should not still ends on a quality that was tried and fitted.
    void qualitySearchFindsTheHighestThatFits_data()
    {
        // A quality q fits when q <= largestFitting, so 0 means no quality fits. highest is the
        // top quality the search may try, and mostTries bounds the encodes.
        QTest::addColumn<int>("largestFitting"); // 0: none fits
        QTest::addColumn<int>("highest");
        QTest::addColumn<int>("guess");
        QTest::addColumn<int>("mostTries");
        QTest::newRow("guess right") << 62 << 90 << 62 << 4;
        QTest::newRow("guess a little high") << 58 << 90 << 62 << 5;
        QTest::newRow("guess a little low") << 66 << 90 << 62 << 6;
        QTest::newRow("first photo: from the top") << 40 << 90 << 90 << 8;
        QTest::newRow("the top fits") << 90 << 90 << 90 << 1;
        // With highest 101 every quality from 1 to 101 fits. The search must still climb from a
        // guess of 20 to 101 within 7 tries.
        QTest::newRow("everything fits, low guess") << 101 << 101 << 20 << 7;
        QTest::newRow("only 1 fits") << 1 << 100 << 75 << 9;
        QTest::newRow("nothing fits") << 0 << 100 << 75 << 9;
    }
    void qualitySearchFindsTheHighestThatFits()
    {
        QFETCH(int, largestFitting);
        QFETCH(int, highest);
        QFETCH(int, guess);
        QFETCH(int, mostTries);
        QList<int> tried;
        // The callback stands in for an encode: it records each quality asked for and reports
        // whether it fits. An empty optional stands for a failed encode.
        const auto found = imaging::searchQuality(highest, guess, [&](int q) {
            tried << q;
            return std::optional<bool>(q <= largestFitting);
        });
        QVERIFY(found);
        // When nothing fits, the search must still return quality 1, marked as not fitting:
        // std::max(1, 0) = 1.
        QCOMPARE(found->quality, std::max(1, largestFitting));
        QCOMPARE(found->fits, largestFitting > 0);
        // tries must count every call, and every call must stay within 1 to highest.
        QCOMPARE(found->tries, tried.size());
        QVERIFY2(tried.size() <= mostTries, qPrintable(QString::number(tried.size())));
        QVERIFY(
            std::all_of(tried.begin(), tried.end(), [&](int q) { return q >= 1 && q <= highest; }));

        // sizes that dip (42 fits, 41 does not): the answer is one that fitted
        const auto dipping = imaging::searchQuality(
            90, 90, [](int q) { return std::optional<bool>(q <= 40 || q == 42); });
        QVERIFY(dipping && (dipping->quality <= 40 || dipping->quality == 42));
        // a failed encode ends the search
        QVERIFY(!imaging::searchQuality(90, 60,
            [](int q) { return q < 60 ? std::optional<bool>() : std::optional<bool>(false); }));
    }

    // "At most N KB": each photo is saved at the highest quality (up to the
    // one set, or lossless) that keeps its file within the limit; one that
    // is over it even at quality 1 is saved at 1 and marked.
    void sizeLimitIsMet_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("maxKB");
        QTest::addColumn<bool>("lossless");
        QTest::addColumn<bool>("met");
        // Each row gives a format, the photo's size, the limit in KB, whether WebP is lossless,
        // and whether the limit can be met.
        QTest::newRow("JPEG 24 MP, 2500 KB")
            << OutputFormat::Jpg << 6000 << 4000 << 2500 << false << true;
        QTest::newRow("JPEG, 200 KB") << OutputFormat::Jpg << 1600 << 1200 << 200 << false << true;
        QTest::newRow("JPEG, portrait, 120 KB")
            << OutputFormat::Jpg << 1200 << 1600 << 120 << false << true;
        QTest::newRow("WebP, 150 KB") << OutputFormat::Webp << 1600 << 1200 << 150 << false << true;
        QTest::newRow("WebP lossless over, 300 KB")
            << OutputFormat::Webp << 1600 << 1200 << 300 << true << true;
        QTest::newRow("AVIF, 60 KB") << OutputFormat::Avif << 1600 << 1200 << 60 << false << true;
        QTest::newRow("JPEG XL, 120 KB")
            << OutputFormat::Jxl << 1600 << 1200 << 120 << false << true;
        QTest::newRow("JPEG, 2 KB: over, marked")
            << OutputFormat::Jpg << 1600 << 1200 << 2 << false << false;
    }
    void sizeLimitIsMet()
    {
        QFETCH(OutputFormat, format);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, maxKB);
        QFETCH(bool, lossless);
        QFETCH(bool, met);
        // a photo's texture: a gradient with grain, which compresses as photos do
        const vips::VImage grain = vips::VImage::gaussnoise(
            width, height, vips::VImage::option()->set("mean", 0.0)->set("sigma", 14.0));
        const vips::VImage photo
            = (vipsOf(test::makePicture(width, height)) + grain)
                  .cast(VIPS_FORMAT_UCHAR)
                  .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        const QString source
            = m_dir.filePath(QStringLiteral("grainy-%1x%2.png").arg(width).arg(height));
        // Each size is written once and reused by later rows of the same size.
        if (!QFileInfo::exists(source))
            QVERIFY(test::writeWithVips(engine::Image(photo), source));

        JobSettings s = JobSettings::startupDefaults(m_dir.path());
        s.output.size.choice = ResizeChoice::OriginalSize;
        s.output.format = format;
        // 92 is the top of the search for every lossy format.
        s.output.options.jpeg.quality = 92;
        s.output.options.webp.quality = 92;
        s.output.options.webp.lossless = lossless;
        s.output.options.avif.quality = 92;
        s.output.options.jxl.quality = 92;
        s.output.maxKB = QString::number(maxKB);
        // The data tag in the name keeps each row's output apart from the others'.
        const QString out = m_dir.filePath(
            QStringLiteral("limited-%1").arg(QTest::currentDataTag()) + outputExtension(format));
        const std::unique_ptr<PageWorker> worker = imaging::enginePageWorkers()();
        worker->begin(s.output, {});
        // Opens, saves, then releases the page, so the same worker can open the photo again for
        // the second save below.
        const auto saveOnce = [&](const OutputSpec& output, const QString& path) {
            const Outcome read = worker->open(source, 0, 1);
            if (!read)
                return Result<QSize>::failure(read.reason());
            const Result<QSize> done = worker->save(output, { source, path, path, 0, 1, false });
            worker->release();
            return done;
        };
        const Result<QSize> done = saveOnce(s.output, out);
        QVERIFY2(done, qPrintable(done.reason()));
        const PageWorker::SaveNotes notes = worker->lastSaveNotes();
        const qint64 bytes = QFileInfo(out).size();
        QCOMPARE(!notes.overLimit, met);
        // KB counts 1000 bytes: 200 KB allows 200,000 bytes. The note's overLimit and the real
        // file size must agree with the row.
        QCOMPARE(bytes <= qint64(maxKB) * 1000, met);
        QVERIFY(engine::load(out.toStdString()).ok());
        // no try is left beside it
        QCOMPARE(QDir(m_dir.path())
                     .entryList({ QStringLiteral(".kbtmp-*") }, QDir::Hidden | QDir::Files),
            QStringList());
        // A photo over the limit even at quality 1 is saved at 1, with exactly this one note.
        if (!met) {
            QCOMPARE(notes.quality, 1);
            QCOMPARE(notes.notes,
                QStringList {
                    QStringLiteral("over %1 KB even at the lowest quality (1)").arg(maxKB) });
            return;
        }
        // A lossless save may report a quality up to kLosslessQuality; a lossy one no higher than
        // the 92 set.
        QVERIFY(
            notes.quality >= 1 && notes.quality <= (lossless ? PageWorker::kLosslessQuality : 92));
        QCOMPARE(notes.notes,
            QStringList {
                QStringLiteral("quality %1 for at most %2 KB").arg(notes.quality).arg(maxKB) });
        // one step up would not have fitted: the file saved without a limit
        // at the next quality is over it
        if (notes.quality >= (lossless ? 100 : 92))
            return;
        // The same output with no limit ("0"), lossy, and one quality step higher in every format.
        // Its file must be over the limit, which shows the search picked the highest quality that
        // fitted.
        OutputSpec higher = s.output;
        higher.maxKB = QStringLiteral("0");
        higher.options.webp.lossless = false;
        higher.options.jpeg.quality = higher.options.webp.quality = higher.options.avif.quality
            = higher.options.jxl.quality = notes.quality + 1;
        const QString above = m_dir.filePath(QStringLiteral("above") + outputExtension(format));
        QVERIFY(saveOnce(higher, above));
        QVERIFY2(QFileInfo(above).size() > qint64(maxKB) * 1000,
            qPrintable(QStringLiteral("%1 bytes at quality %2")
                           .arg(QFileInfo(above).size())
                           .arg(notes.quality + 1)));
    }

    void unreadableProfileCountsAsSrgb()
    {
        // copy() gives an image of its own, so the profile set next is attached to it alone.
        vips::VImage picture = vipsOf(test::makePicture(64, 48)).copy();
        std::string junk(400, '\x5a');
        // The 400 filler bytes carry "RGB " at offset 16, so a look at the header alone would take
        // them for an RGB profile.
        junk.replace(16, 4, "RGB "); // an RGB profile by its header, garbage inside
        vips_image_set_blob_copy(picture.get_image(), "icc-profile-data", junk.data(), junk.size());
        // toSrgb must succeed on the unreadable profile, drop it, and leave every pixel as it was:
        // a mean difference of 0.
        const auto converted = engine::toSrgb(engine::Image(picture));
        QVERIFY2(converted.ok(), converted.reason().c_str());
        QCOMPARE(vipsOf(*converted).get_typeof("icc-profile-data"), GType(0));
        QCOMPARE(test::meanDifference(*converted, engine::Image(picture)), 0.0);
    }
};

KELBRIN_TEST_MAIN(TestEnginePageWorker)
#include "tst_enginepageworker.moc"
