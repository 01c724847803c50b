// The run's page worker over the imaging engine: the output size, a plain
// resize that starts from a reduced JPEG decode yet gives the same picture,
// and chains that read the photo out of order whatever its format.
#include "core/filters/dispatcher.h"
#include "core/imaging/enginepageworker.h"
#include "core/imaging/enginetarget.h"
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

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kelbrin;

namespace {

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
    const vips::VImage d = vipsOf(a).cast(VIPS_FORMAT_FLOAT) - vipsOf(b);
    const double mse = (d * d).avg();
    return mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// Photo-like: the test picture softened as a lens would, with fine grain.
engine::Image photoLike(int w, int h)
{
    const vips::VImage soft = vipsOf(test::makePicture(w, h)).gaussblur(1.2);
    const vips::VImage grain = vips::VImage::gaussnoise(
        w, h, vips::VImage::option()->set("sigma", 3.0)->set("mean", 0.0)->set("seed", 3));
    return engine::Image(
        (soft + grain)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
}

} // namespace

class TestEnginePageWorker : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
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
        QTest::newRow("pixels keeping the ratio: the width decides")
            << false << "1600"
            << "1200" << true << 4000 << 6000 << 1600 << 2400;
        QTest::newRow("percent") << true << "25"
                                 << "10" << false << 6000 << 4000 << 1500 << 400;
        QTest::newRow("percent, half to even (2.5 -> 2, 3.5 -> 4)")
            << true << "50"
            << "50" << false << 5 << 7 << 2 << 4;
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
        QVERIFY(size.resize);
        QCOMPARE(size.width, wantW);
        QCOMPARE(size.height, wantH);
        JobSettings original = resizeSettings(false, w, h, keepRatio);
        original.output.size.choice = ResizeChoice::OriginalSize;
        QVERIFY(!outputSize(original.output.size, srcW, srcH).resize);
    }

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
        const engine::Image picture = photoLike(600, 1800);
        for (const char* name : { "photo.jpg", "photo.png", "photo.tif" }) {
            const QString file = m_dir.filePath(QStringLiteral("order-") + QLatin1String(name));
            QVERIFY(test::writeWithVips(picture, file));
            const auto add = [&](const char* filter, const char* value) {
                QTest::addRow("%s %s", name, filter)
                    << file << QString::fromLatin1(filter) << QString::fromLatin1(value);
            };
            add("Flip", "0;1");
            add("Horizontal Wave", "20;10");
            add("Remove Border", "10");
            add("Watermark Text", "Tom & Jerry;DejaVu Sans;40;True;False;255;0;CenterCenter;0;2");
            add("Sharpen", "1");
        }
    }

    void outOfOrderChainsOnEveryFormat()
    {
        QFETCH(QString, file);
        QFETCH(QString, filter);
        QFETCH(QString, value);
        const QList<FilterEntry> chain { { filter, value, true } };
        JobSettings s = JobSettings::startupDefaults(m_dir.path());
        s.output.size.choice = ResizeChoice::OriginalSize;
        s.output.format = OutputFormat::Png; // PNG
        const QString out = m_dir.filePath(QStringLiteral("order-out.png"));

        const std::unique_ptr<PageWorker> worker = imaging::enginePageWorkers()();
        worker->begin(s.output, chain);
        const Outcome opened = worker->open(file, 0, 1);
        QVERIFY2(opened, qPrintable(opened.reason()));
        const std::atomic<bool> cancel { false };
        const Outcome filtered = worker->applyChain(chain, file, cancel, [](const FilterEntry&) {});
        QVERIFY2(filtered, qPrintable(filtered.reason()));
        const Result<QSize> written = worker->save(s.output, { file, out, 0, 1, false });
        QVERIFY2(written, qPrintable(written.reason()));

        const auto whole = engine::load(file.toStdString());
        QVERIFY(whole.ok());
        EngineTarget target(*whole);
        EngineTarget scratch;
        FilterContext context;
        context.sourcePath = file;
        applyFilterChain(chain, target, scratch, context);
        const auto saved = engine::load(out.toStdString());
        QVERIFY(saved.ok());
        const vips::VImage expected = vipsOf(target.image());
        QCOMPARE(saved->width(), expected.width());
        QCOMPARE(saved->height(), expected.height());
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
        QVERIFY(engine::findSaver("jpeg")->save(photoLike(3000, 2000), file.toStdString(), {}));
        const QList<FilterEntry> chain = filtered
            ? QList<FilterEntry> { { QStringLiteral("Sharpen"), QStringLiteral("2"), true } }
            : QList<FilterEntry> {};
        QList<OutputSpec> outputs;
        JobSettings s = JobSettings::startupDefaults(m_dir.path());
        s.output.format = OutputFormat::Png;
        s.output.size.choice = ResizeChoice::CustomSize;
        s.output.size.width = QStringLiteral("1600");
        s.output.size.fit = FitMode::LongEdge;
        outputs << s.output;
        s.output.size.width = QStringLiteral("320");
        s.output.size.height = QStringLiteral("320");
        s.output.size.fit = FitMode::FillAndCrop;
        outputs << s.output;
        s.output.size.choice = ResizeChoice::OriginalSize;
        outputs << s.output;
        const QList<QSize> sizes { { 1600, 1067 }, { 320, 320 }, { 3000, 2000 } };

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
            if (!filtered)
                continue;
            const QStringList alone = saveAll({ outputs[i] }, QStringLiteral("alone-"));
            QCOMPARE(alone.size(), 1);
            const auto expected = engine::load(alone[0].toStdString());
            QVERIFY(expected.ok());
            const double most
                = (vipsOf(*saved).cast(VIPS_FORMAT_INT) - vipsOf(*expected).cast(VIPS_FORMAT_INT))
                      .abs()
                      .max();
            if (i != 1) {
                QCOMPARE(most, 0.0);
                continue;
            }
            // the smaller output is scaled from the larger one's pixels, not
            // from the page's: the same picture within a level of rounding
            QVERIFY2(most <= 2.0, qPrintable(QString::number(most)));
            const double db = psnr(*expected, *saved);
            QVERIFY2(db >= 45.0, qPrintable(QStringLiteral("PSNR %1 dB").arg(db)));
        }
    }

    // Each output format names a saver of the engine's table, once; a format
    // that holds a document of several pages names one that writes such a
    // document.
    void everyOutputFormatNamesAnEngineSaver()
    {
        for (const OutputFormatInfo& format : outputFormats()) {
            const engine::SaverInfo* saver = engine::findSaver(format.saver);
            QVERIFY2(saver, format.extension);
            QVERIFY2(saver->save, format.extension);
            QCOMPARE(saver->document.has_value(), format.singleDocument != nullptr);
        }
        for (const engine::SaverInfo& saver : engine::savers())
            QCOMPARE(engine::findSaver(saver.name), &saver);
    }

    // The file the worker writes for each format index is that format: its
    // first bytes are the format's signature.
    void eachFormatIndexWritesItsFormat_data()
    {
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
        PageWorker::SaveRequest request;
        request.source = source;
        request.outputPath = out;
        const Result<QSize> written = worker->save(s.output, request);
        QVERIFY2(written, qPrintable(written.reason()));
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
        QTest::newRow("25 percent (1/4 decode)") << true << "25"
                                                 << "25" << 300 << 200;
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
        QVERIFY(test::writeWithVips(photoLike(1200, 800), source, "[Q=92]"));
        const JobSettings s = resizeSettings(percent, w, h, false);

        const std::uint64_t limit = engine::pixelLimit();
        engine::setPixelLimit(500000);
        const std::unique_ptr<PageWorker> worker = imaging::enginePageWorkers()();
        worker->begin(s.output, {});
        const Outcome opened = worker->open(source, 0, 1);
        const QString out = m_dir.filePath(QStringLiteral("out.png"));
        const Result<QSize> written = opened ? worker->save(s.output, { source, out, 0, 1, false })
                                             : Result<QSize>::failure(opened.reason());
        engine::setPixelLimit(limit);
        QVERIFY2(written, qPrintable(written.reason()));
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
        QVERIFY2(db >= 40.0, qPrintable(QStringLiteral("PSNR %1 dB").arg(db)));
    }

    // A photo in a wide colour space (Display P3, as phones store them) keeps
    // its colours: formats that hold a profile get the photo's pixels and its
    // profile; the others, and the screen, get the pixels converted to sRGB.
    // A profile the colour engine rejects counts as sRGB.
    void colourProfilesKeepTheColours_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<bool>("keepsProfile");
        QTest::newRow("JPEG") << OutputFormat::Jpg << false << true;
        QTest::newRow("PNG") << OutputFormat::Png << false << true;
        QTest::newRow("TIFF") << OutputFormat::Tif << false << true;
        QTest::newRow("BMP") << OutputFormat::Bmp << false << false;
        QTest::newRow("TGA") << OutputFormat::Tga << false << false;
        QTest::newRow("PNM") << OutputFormat::Pnm << false << false;
        QTest::newRow("PDF") << OutputFormat::Pdf << false << false;
        QTest::newRow("grey JPEG") << OutputFormat::Jpg << true << false;
    }
    void colourProfilesKeepTheColours()
    {
        QFETCH(OutputFormat, format);
        QFETCH(bool, grey);
        QFETCH(bool, keepsProfile);
        // saturated colours, where P3 and sRGB numbers differ most
        const vips::VImage srgb = vipsOf(test::makePicture(240, 160));
        const vips::VImage p3 = srgb.icc_transform(
            "p3", vips::VImage::option()->set("input_profile", "srgb")->set("depth", 8));
        QVERIFY(p3.get_typeof("icc-profile-data") != 0);
        const QString source = m_dir.filePath(QStringLiteral("display-p3-photo.png"));
        QVERIFY(test::writeWithVips(engine::Image(p3), source));
        QVERIFY((srgb.cast(VIPS_FORMAT_INT) - p3.cast(VIPS_FORMAT_INT)).abs().avg() > 3.0);

        JobSettings s = JobSettings::startupDefaults(m_dir.path());
        s.output.size.choice = ResizeChoice::OriginalSize;
        s.output.format = format;
        s.output.options.jpeg.colour = grey ? JpegColour::Grey8 : JpegColour::Rgb24;
        s.output.options.jpeg.quality = 100;
        s.output.keepMetadata = true;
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
        QCOMPARE(written.get_typeof("icc-profile-data") != 0, keepsProfile);
        const vips::VImage shownAs = keepsProfile
            ? written.icc_transform("srgb", vips::VImage::option()->set("embedded", true))
            : written;
        const vips::VImage expected = grey ? srgb.colourspace(VIPS_INTERPRETATION_B_W) : srgb;
        const vips::VImage seen
            = grey ? shownAs.colourspace(VIPS_INTERPRETATION_B_W).extract_band(0) : shownAs;
        // a PDF page comes back rendered at another scale: its colours are
        // compared on average, every other format pixel by pixel
        const vips::VImage difference_image = format == OutputFormat::Pdf
            ? (expected.stats().extract_area(4, 1, 1, expected.bands())
                - seen.stats().extract_area(4, 1, 1, seen.bands()))
            : (expected.cast(VIPS_FORMAT_INT) - seen.cast(VIPS_FORMAT_INT));
        const double difference = difference_image.abs().avg();
        QVERIFY2(difference < 3.0, qPrintable(QString::number(difference)));

        // the screen: the previews' pixels are sRGB
        const auto opened = engine::load(source.toStdString());
        QVERIFY(opened.ok());
        const auto rows = engine::rgbRows(*opened);
        QVERIFY(rows.ok());
        const vips::VImage shown
            = vips::VImage::new_from_memory(const_cast<std::uint8_t*>(rows->bytes.data()),
                rows->bytes.size(), rows->width, rows->height, 3, VIPS_FORMAT_UCHAR);
        QVERIFY((srgb.cast(VIPS_FORMAT_INT) - shown.cast(VIPS_FORMAT_INT)).abs().avg() < 2.0);
    }

    void unreadableProfileCountsAsSrgb()
    {
        vips::VImage picture = vipsOf(test::makePicture(64, 48)).copy();
        std::string junk(400, '\x5a');
        junk.replace(16, 4, "RGB "); // an RGB profile by its header, garbage inside
        vips_image_set_blob_copy(picture.get_image(), "icc-profile-data", junk.data(), junk.size());
        const auto converted = engine::toSrgb(engine::Image(picture));
        QVERIFY2(converted.ok(), converted.reason().c_str());
        QCOMPARE(vipsOf(*converted).get_typeof("icc-profile-data"), GType(0));
        QCOMPARE(test::meanDifference(*converted, engine::Image(picture)), 0.0);
    }
};

KELBRIN_TEST_MAIN(TestEnginePageWorker)
#include "tst_enginepageworker.moc"
