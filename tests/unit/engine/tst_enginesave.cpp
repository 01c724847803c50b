// Saving: every output format with each of its options, confirmed by a reader
// that is not ours (vipsheader, identify, tiffinfo, exrheader, pdfinfo,
// pdfimages, opj_dump), plus conversions, metadata, resizing and the
// temporary-file rule.
#include "engine/convert.h"
#include "engine/load.h"
#include "engine/metadata.h"
#include "engine/multipage.h"
#include "engine/resample.h"
#include "engine/save.h"
#include "engine/vipsimage.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace kelbrin;
using engine::ExrCompression;
using engine::TiffCompression;
using test::identify;
using test::run;

namespace {

// Runs tiffinfo on the file and returns what it printed as text. The TIFF tests search this text
// for lines such as "Compression Scheme:" and "Bits/Sample:", so they depend on that tool's exact
// wording.
QString tiffinfo(const QString& path)
{
    return QString::fromUtf8(run("tiffinfo", { path }, nullptr, true));
}

// Returns exrheader's printout as text. exrCompressions searches it for the compression line and
// the first channel's name and type.
QString exrheader(const QString& path)
{
    return QString::fromUtf8(run("exrheader", { path }, nullptr, true));
}

// The usual test picture is 120 by 80 at 300 dpi on both axes. Many expected strings below rely on
// these defaults, such as "120 80" and "300 PixelsPerInch", so changing them means changing those
// strings too.
engine::Image photo(int w = 120, int h = 80, double dpi = 300)
{
    return engine::withResolution(test::makePicture(w, h), dpi, dpi);
}

// A document of the pages, written as the run writes one.
engine::Status writeDocument(engine::DocumentKind kind, const std::vector<engine::Image>& pages,
    const QString& file, const engine::SaveOptions& options = {})
{
    // The page count given to the writer is the number of pages passed in. The first add that
    // fails is returned at once and finish is never called, so a failed page leaves the writer
    // unfinished.
    engine::DocumentWriter writer(kind, file.toStdString(), options, int(pages.size()));
    for (const engine::Image& page : pages)
        if (const engine::Status added = writer.add(page); !added)
            return added;
    // The document is complete only after this call, and its status is the helper's result.
    return writer.finish();
}

// Whether the image carries EXIF, XMP, IPTC or the texts of a PNG.
bool hasTags(const engine::Image& image)
{
    // libvips hands back a NULL-terminated array of field names that the caller must free. It is
    // freed once, after the scan.
    gchar** fields = vips_image_get_fields(vipsOf(image).get_image());
    bool found = false;
    // The loop ends at the first matching name, because found is part of the condition. A null
    // array is read as an image without tags.
    for (gchar** f = fields; f && *f && !found; ++f) {
        const std::string field = *f;
        // EXIF fields share a prefix, while XMP and IPTC are single fields. The thumbnail and PNG
        // comment names also count, because they also carry metadata from the source.
        found = field.starts_with("exif-") || field == "xmp-data" || field == "iptc-data"
            || field.starts_with("jpeg-thumbnail") || field.starts_with("png-comment-");
    }
    g_strfreev(fields);
    return found;
}

} // namespace

// Every test writes into one temporary folder that the whole class shares. It then checks the file
// with an outside reader, with our own loader, or with both. After each test, cleanup demands that
// no temporary file from the save path is left in that folder.
class EngineSaveTest : public QObject {
    Q_OBJECT

private:
    // Created with the test object and removed with it. Files from earlier tests stay in it until
    // the run ends, so file names must not clash between tests.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Temporary files carry ".kbtmp-" in their name. Hidden entries are listed too, so a temporary
    // name that starts with a dot is still caught. Any names found are shown in the failure
    // message.
    void noTemporaryFilesLeft()
    {
        const QStringList left
            = QDir(m_dir.path()).entryList({ "*.kbtmp-*" }, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    }

private Q_SLOTS:
    // Stops the whole run early when the temporary folder could not be created, because every test
    // writes into it.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Qt Test calls this after every test function and every data row. So every save, whether it
    // succeeded or failed, is also checked for temporary files left behind.
    void cleanup() { noTemporaryFilesLeft(); }

    // The depth column stores a PixelDepth as an int, and the test casts it back. The bits column
    // is the value expected in the file header.
    void bmpDepthsWithResolution_data()
    {
        QTest::addColumn<int>("depth"); // PixelDepth
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("type"); // identify %[type]
        QTest::newRow("24-bit") << int(engine::PixelDepth::Rgb24) << 24 << "TrueColor";
        QTest::newRow("grey 8-bit") << int(engine::PixelDepth::Gray8) << 8 << "Grayscale";
        QTest::newRow("mono 1-bit") << int(engine::PixelDepth::Bilevel) << 1 << "Bilevel";
    }

    // Saves the photo as BMP at each depth. It then checks the format and size, the image type,
    // the raw bit count, the resolution, and a pixel-exact read-back.
    void bmpDepthsWithResolution()
    {
        QFETCH(int, depth);
        QFETCH(int, bits);
        QFETCH(QString, type);
        // Every row first reduces the photo to 24-bit colour and then reduces it further.
        // toBilevel returns a result that must be dereferenced, while toGray8 returns the image
        // directly.
        engine::Image img = engine::toRgb24(photo());
        if (engine::PixelDepth(depth) == engine::PixelDepth::Gray8)
            img = engine::toGray8(img);
        else if (engine::PixelDepth(depth) == engine::PixelDepth::Bilevel)
            img = *engine::toBilevel(img);
        const QString f = path(QString("d%1.bmp").arg(bits));
        QVERIFY(engine::saveBmp(img, f.toStdString()).ok());
        // BMP3 is the name ImageMagick gives to BMPs with the classic Windows info header.
        QCOMPARE(identify(f, "%m %w %h"), QString("BMP3 120 80"));
        QCOMPARE(identify(f, "%[type]"), type);
        const QByteArray b = test::readFile(f);
        // Byte 28 of a BMP is the bits-per-pixel field of the info header. Reading it from the raw
        // bytes checks the stored depth without relying on identify. Each row expects 24, 8 or 1.
        QCOMPARE(int(quint8(b[28])), bits);
        // Units are forced to PixelsPerInch so that %x prints dots per inch, whatever unit the
        // file stores.
        QCOMPARE(QString::fromUtf8(
                     run(test::imIdentify(), { "-units", "PixelsPerInch", "-format", "%x", f }))
                     .toDouble(),
            300.0);
        // Our loader reads it back with the same pixels (up to the depth).
        const auto back = engine::load(f.toStdString());
        QVERIFY2(back.ok(), back.reason().c_str());
        // The comparison is against img, which is already reduced, not against the original photo.
        // That is why the expected difference is exactly zero.
        QCOMPARE(test::meanDifference(*back, img), 0.0);
    }

    void alphaSurvivesWhereTheFormatHoldsIt()
    {
        // The photo is made with transparency and then given four bands, so the saved files have
        // an alpha channel to keep.
        const engine::Image img = engine::toArgb32(test::makePicture(120, 80, true));
        const QString tga = path("alpha.tga");
        const QString gif = path("alpha.gif");
        QVERIFY(engine::saveTga(img, tga.toStdString()).ok());
        QVERIFY(engine::saveGif(img, gif.toStdString()).ok());
        // For TGA, identify reports the channels as "srgba". For GIF, only our loader's band count
        // is checked: four bands means alpha came back.
        QCOMPARE(identify(tga, "%[channels]"), QString("srgba"));
        QCOMPARE(engine::load(tga.toStdString())->bands(), 4);
        QCOMPARE(engine::load(gif.toStdString())->bands(), 4);
    }

    // The rows cover two colour qualities and one grey save, so both the quality setting and the
    // band count are exercised.
    void jpegQualityGreyAndResolution_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("grey");
        QTest::newRow("q90") << 90 << false;
        QTest::newRow("q40") << 40 << false;
        QTest::newRow("grey q75") << 75 << true;
    }

    void jpegQualityGreyAndResolution()
    {
        QFETCH(int, quality);
        QFETCH(bool, grey);
        // The file is named after the quality, so each row writes its own file in the shared
        // folder.
        const QString f = path(QString("q%1.jpg").arg(quality));
        const engine::Image img = grey ? engine::toGray8(photo()) : engine::toRgb24(photo());
        QVERIFY(engine::saveJpeg(img, f.toStdString(), { .jpegQuality = quality }).ok());
        // %Q is ImageMagick's estimate of the quality, taken from the quantisation tables. It must
        // equal the requested value exactly.
        QCOMPARE(identify(f, "%Q").toInt(), quality);
        // A grey image must be stored with one band and a colour image with three.
        QCOMPARE(test::vipsField(f, "bands"), QString(grey ? "1" : "3"));
        QCOMPARE(identify(f, "%x %U"), QString("300 PixelsPerInch"));
    }

    // Baseline or progressive: the frame marker says which (SOF0 or SOF2).
    void jpegBaselineOrProgressive()
    {
        // Writes the same photo once in each mode and checks which frame marker appears in each
        // file.
        for (const bool progressive : { false, true }) {
            const QString f = path(progressive ? "progressive.jpg" : "baseline.jpg");
            QVERIFY(engine::saveJpeg(
                photo(), f.toStdString(), { .jpegQuality = 80, .jpegProgressive = progressive })
                        .ok());
            const QByteArray bytes = test::readFile(f);
            // Each file must contain exactly one of the two markers. Checking both catches a file
            // that holds both or neither.
            QCOMPARE(bytes.contains("\xff\xc2"), progressive);
            QCOMPARE(bytes.contains("\xff\xc0"), !progressive);
            // Progressive mode must not change the quality written into the tables.
            QCOMPARE(identify(f, "%Q").toInt(), 80);
        }
    }

    void jpeg2000RatioAndCodestream_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<bool>("codestream");
        // Two rows write JP2 files and two write bare codestreams. A ratio of 1 means lossless and
        // is checked by pixels, not by size.
        QTest::newRow("jp2 ratio 10") << "r10.jp2" << 10 << false;
        QTest::newRow("jp2 ratio 100") << "r100.jp2" << 100 << false;
        QTest::newRow("j2c ratio 20") << "r20.j2c" << 20 << true;
        QTest::newRow("jpc lossless") << "r1.jpc" << 1 << true;
    }

    void jpeg2000RatioAndCodestream()
    {
        QFETCH(QString, name);
        QFETCH(int, ratio);
        QFETCH(bool, codestream);
        const QString f = path(name);
        // A 400 by 300 picture is large enough for the compressed size to follow the ratio asked
        // for.
        const engine::Image img = engine::toRgb24(photo(400, 300));
        const engine::SaveOptions options { .jpeg2000Ratio = ratio };
        const engine::Status s = codestream
            ? engine::saveJpeg2000Codestream(img, f.toStdString(), options)
            : engine::saveJpeg2000(img, f.toStdString(), options);
        QVERIFY(s.ok());
        const QByteArray bytes = test::readFile(f);
        // A bare codestream starts with its start-of-codestream and size markers. A JP2 file has
        // its signature box type at offset 4.
        if (codestream)
            QVERIFY(bytes.startsWith("\xff\x4f\xff\x51"));
        else
            QVERIFY(bytes.mid(4, 4) == "jP  ");
        // opj_dump reads the file independently of our loader. The line giving the image's
        // lower-right corner confirms the size was kept.
        const QString dump = QString::fromUtf8(run("opj_dump", { "-i", f }, nullptr, true));
        QVERIFY2(dump.contains("x1=400, y1=300"), qPrintable(dump.left(400)));
        // Raw size is 400 × 300 × 3 = 360000 bytes. At ratio 10 the target is 36000, and the file
        // is accepted between 18000 and 46800 bytes. At ratio 100 the target is 3600, accepted
        // between 1800 and 4680.
        const double raw = 400.0 * 300 * 3;
        if (ratio > 1) // a true ratio: within a generous band around raw / ratio
            QVERIFY2(bytes.size() < raw / ratio * 1.3 && bytes.size() > raw / ratio * 0.5,
                qPrintable(QString::number(bytes.size())));
        else
            QCOMPARE(test::meanDifference(*engine::load(f.toStdString()), img), 0.0);
    }

    void gifInterlacedOrNot()
    {
        for (bool interlaced : { true, false }) {
            const QString f = path(interlaced ? "i.gif" : "n.gif");
            QVERIFY(
                engine::saveGif(photo(), f.toStdString(), { .gifInterlaced = interlaced }).ok());
            // ImageMagick reports the interlace of an interlaced GIF as "GIF" and of a plain one
            // as "None". The expected strings follow that wording.
            QCOMPARE(identify(f, "%m %[interlace]"), QString(interlaced ? "GIF GIF" : "GIF None"));
        }
    }

    void png24And32WithResolution()
    {
        const QString f24 = path("a24.png");
        const QString f32 = path("a32.png");
        QVERIFY(engine::savePng(engine::toRgb24(photo()), f24.toStdString()).ok());
        QVERIFY(engine::savePng(engine::toArgb32(photo()), f32.toStdString()).ok());
        QCOMPARE(test::vipsField(f24, "bands"), QString("3"));
        QCOMPARE(test::vipsField(f32, "bands"), QString("4"));
        // PNG colour type 2 is RGB and 6 is RGB with alpha. The "orig" property reports the type
        // as written in the file, not after decoding.
        QCOMPARE(identify(f24, "%[png:IHDR.color-type-orig]"), QString("2"));
        QCOMPARE(identify(f32, "%[png:IHDR.color-type-orig]"), QString("6"));
        // libvips stores resolution in pixels per millimetre. 300 dpi is about 11.81 per
        // millimetre, and multiplying by 25.4 and rounding gives back 300.
        QCOMPARE(qRound(test::vipsField(f24, "xres").toDouble() * 25.4), 300);
    }

    void smallFormatsAreReadBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // identify "%m %w %h"
        QTest::newRow("tga") << "a.tga"
                             << "TGA 120 80";
        // A 1000 by 500 picture becomes 256 by 128: the longer side is capped at 256 and the 2:1
        // ratio is kept. The 120 by 80 icon fits and keeps its size.
        QTest::newRow("ico shrinks keeping aspect") << "big.ico"
                                                    << "ICO 256 128";
        QTest::newRow("ico small") << "small.ico"
                                   << "ICO 120 80";
        QTest::newRow("wbmp") << "a.wbmp"
                              << "WBMP 120 80";
        QTest::newRow("pnm") << "a.pnm"
                             << "PPM 120 80";
        QTest::newRow("xpm") << "a.xpm"
                             << "XPM 120 80";
    }

    // The saver is chosen from the file name in each row. Any name that matches no earlier branch
    // goes to the XPM saver.
    void smallFormatsAreReadBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString f = path(name);
        const std::string p = f.toStdString();
        engine::Status s;
        if (name.endsWith(".tga"))
            s = engine::saveTga(engine::toRgb24(photo()), p);
        else if (name == "big.ico")
            s = engine::saveIco(photo(1000, 500), p);
        else if (name.endsWith(".ico"))
            s = engine::saveIco(photo(), p);
        else if (name.endsWith(".wbmp"))
            s = engine::saveWbmp(*engine::toBilevel(photo()), p);
        else if (name.endsWith(".pnm"))
            s = engine::savePnm(engine::toRgb24(photo()), p);
        else
            s = engine::saveXpm(engine::toRgb24(photo()), p);
        QVERIFY2(s.ok(), s.reason().c_str());
        // The format is named for identify through the "wbmp:" prefix, because a WBMP file is not
        // recognised by its contents alone.
        const QString where = name.endsWith(".wbmp") ? "wbmp:" + f : f;
        QCOMPARE(identify(where, "%m %w %h"), expected);
        if (name.endsWith(".pnm"))
            QVERIFY(test::readFile(f).startsWith("P6"));
        // Our own loader reads every one of them back.
        const auto back = engine::load(p);
        QVERIFY2(back.ok(), back.reason().c_str());
    }

    // WebP, AVIF, HEIC and JPEG XL, each decoded by the format's own tool:
    // the size, alpha where the photo has it, lossless pixels unchanged.
    void newerFormatsReadBackByTheirOwnDecoders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<bool>("lossless");
        // Each decode list is a program followed by its arguments. In the arguments, %1 is
        // replaced by the saved file and %2 by the PNG to write.
        QTest::addColumn<QStringList>("decode"); // program, arguments; %1 input, %2 PNG
        const QStringList dwebp { "dwebp", "%1", "-o", "%2" };
        const QStringList heif { "heif-convert", "%1", "%2" };
        const QStringList djxl { "djxl", "%1", "%2" };
        QTest::newRow("webp") << "a.webp" << false << false << dwebp;
        QTest::newRow("webp alpha") << "alpha.webp" << true << false << dwebp;
        QTest::newRow("webp lossless alpha") << "lossless.webp" << true << true << dwebp;
        QTest::newRow("avif") << "a.avif" << false << false << heif;
        QTest::newRow("avif alpha") << "alpha.avif" << true << false << heif;
        QTest::newRow("heic") << "a.heic" << false << false << heif;
        // This row uses 121 by 81, so width and height are both odd. It checks that the saver
        // keeps odd sizes exactly.
        QTest::newRow("heic alpha odd size") << "odd.heic" << true << false << heif;
        QTest::newRow("jxl") << "a.jxl" << false << false << djxl;
        QTest::newRow("jxl lossless alpha") << "lossless.jxl" << true << true << djxl;
    }

    void newerFormatsReadBackByTheirOwnDecoders()
    {
        QFETCH(QString, name);
        QFETCH(bool, alpha);
        QFETCH(bool, lossless);
        QFETCH(QStringList, decode);
        // The width and height come from the row name, because the data table carries no size
        // column.
        const int w = name.startsWith("odd") ? 121 : 120;
        const int h = name.startsWith("odd") ? 81 : 80;
        // Rows with alpha save a four-band image made with transparency. The other rows save three
        // bands with no alpha.
        const engine::Image img = alpha ? engine::toArgb32(test::makePicture(w, h, true))
                                        : engine::toRgb24(test::makePicture(w, h));
        const QString f = path(name);
        const std::string p = f.toStdString();
        engine::Status s;
        if (name.endsWith(".webp"))
            s = engine::saveWebp(img, p, { .webpQuality = 80, .webpLossless = lossless });
        else if (name.endsWith(".avif"))
            s = engine::saveAvif(img, p, { .avifQuality = 60 });
        else if (name.endsWith(".heic"))
            s = engine::saveHeic(img, p, { .heicQuality = 70 });
        else
            s = engine::saveJxl(img, p, { .jxlQuality = 90, .jxlLossless = lossless });
        QVERIFY2(s.ok(), s.reason().c_str());

        const QString png = path(name + ".png");
        // The program name is dropped and both placeholders are replaced in every argument, in
        // place.
        QStringList arguments = decode.mid(1);
        for (QString& a : arguments)
            a.replace(QStringLiteral("%1"), f).replace(QStringLiteral("%2"), png);
        int code = -1;
        // The exit code must be zero. On failure, the decoder's output is shown in the message.
        const QByteArray said = run(decode.front(), arguments, &code, true);
        QVERIFY2(code == 0, said.constData());
        const auto back = engine::load(png.toStdString());
        QVERIFY2(back.ok(), back.reason().c_str());
        QCOMPARE(back->width(), w);
        QCOMPARE(back->height(), h);
        QCOMPARE(back->hasAlpha(), alpha);
        // The decoded PNG is compared with the image that was saved. Lossless rows must match
        // exactly, while lossy rows may differ by a mean of less than 16.
        const double difference = test::meanDifference(*back, img);
        if (lossless)
            QCOMPARE(difference, 0.0);
        else
            QVERIFY2(difference < 16.0, qPrintable(QString::number(difference)));
        // and our own loader reads the file itself
        const auto own = engine::load(p);
        // Our own loader must also open the saved file itself. Only its width is compared.
        QVERIFY2(own.ok(), own.reason().c_str());
        QCOMPARE(own->width(), w);
    }

    void tiffCompressionsAndDepths_data()
    {
        QTest::addColumn<int>("depth"); // PixelDepth
        // The code column is cast straight to TiffCompression. Each row pairs a code with the
        // scheme name, bits per sample and photometric text that tiffinfo must print for it.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("photometric");
        using D = engine::PixelDepth;
        QTest::newRow("rgb lzw") << int(D::Rgb24) << 2 << "LZW"
                                 << "8"
                                 << "RGB color";
        QTest::newRow("rgb packbits") << int(D::Rgb24) << 5 << "PackBits"
                                      << "8"
                                      << "RGB color";
        QTest::newRow("rgb none") << int(D::Rgb24) << 6 << "None"
                                  << "8"
                                  << "RGB color";
        QTest::newRow("rgb jpeg") << int(D::Rgb24) << 7 << "JPEG"
                                  << "8"
                                  << "YCbCr";
        QTest::newRow("rgba lzw") << int(D::Argb32) << 2 << "LZW"
                                  << "8"
                                  << "RGB color";
        QTest::newRow("palette lzw") << int(D::Palette8) << 2 << "LZW"
                                     << "8"
                                     << "palette color";
        QTest::newRow("palette none") << int(D::Palette8) << 6 << "None"
                                      << "8"
                                      << "palette color";
        QTest::newRow("mono fax3") << int(D::Bilevel) << 3 << "CCITT Group 3"
                                   << "1"
                                   << "min-is-white";
        QTest::newRow("mono fax4") << int(D::Bilevel) << 4 << "CCITT Group 4"
                                   << "1"
                                   << "min-is-white";
        QTest::newRow("mono lzw") << int(D::Bilevel) << 2 << "LZW"
                                  << "1"
                                  << "min-is-white";
        // An RGB image saved with the Group 4 code comes out at one bit per sample. The save must
        // reduce the depth rather than fail.
        QTest::newRow("rgb into fax4") << int(D::Rgb24) << 4 << "CCITT Group 4"
                                       << "1"
                                       << "min-is-white";
        QTest::newRow("grey packbits") << int(D::Gray8) << 5 << "PackBits"
                                       << "8"
                                       << "min-is-black";
    }

    void tiffCompressionsAndDepths()
    {
        QFETCH(int, depth);
        QFETCH(int, code);
        QFETCH(QString, scheme);
        QFETCH(QString, bits);
        QFETCH(QString, photometric);
        engine::Image img = photo();
        // Reduces the photo to the row's depth. Palette and bilevel conversions return results
        // that must be dereferenced.
        switch (engine::PixelDepth(depth)) {
        case engine::PixelDepth::Rgb24:
            img = engine::toRgb24(img);
            break;
        case engine::PixelDepth::Argb32:
            img = engine::toArgb32(img);
            break;
        case engine::PixelDepth::Gray8:
            img = engine::toGray8(img);
            break;
        case engine::PixelDepth::Palette8:
            img = *engine::toPalette8(img);
            break;
        case engine::PixelDepth::Bilevel:
            img = *engine::toBilevel(img);
            break;
        }
        // The file name is built from depth and code, so no two rows write the same file.
        const QString f = path(QString("%1-%2.tif").arg(depth).arg(code));
        // The JPEG quality of 60 only matters for the JPEG row, where it is compared with a
        // reference file.
        const engine::SaveOptions options { .tiffCompression = TiffCompression(code),
            .tiffJpegQuality = 60 };
        QVERIFY(engine::saveTiff(img, f.toStdString(), options).ok());
        const QString info = tiffinfo(f);
        QVERIFY2(info.contains("Compression Scheme: " + scheme), qPrintable(info));
        QVERIFY2(info.contains("Bits/Sample: " + bits), qPrintable(info));
        QVERIFY2(info.contains("Photometric Interpretation: " + photometric), qPrintable(info));
        QVERIFY2(info.contains("Resolution: 300, 300 pixels/inch"), qPrintable(info));
        // An image with alpha must mark its fourth sample as unassociated alpha.
        if (engine::PixelDepth(depth) == engine::PixelDepth::Argb32)
            QVERIFY(info.contains("Extra Samples: 1<unassoc-alpha>"));
        if (code == 7) {
            // The quantisation tables are those libjpeg makes for quality 60,
            // as in a TIFF that libvips writes at that quality.
            const QString reference = path("reference-q60.tif");
            QVERIFY(test::writeWithVips(
                engine::toRgb24(photo()), reference, "[compression=jpeg,Q=60]"));
            // Returns the JPEGTables line from tiffdump's printout, starting at the tag's name and
            // ending at the end of that line.
            auto tables = [](const QString& file) {
                const QString dump = QString::fromUtf8(run("tiffdump", { file }));
                const int at = dump.indexOf("JPEGTables");
                return dump.mid(at, dump.indexOf('\n', at) - at);
            };
            // The entry must be found in our file before the comparison. Otherwise two files
            // without it would match trivially.
            QVERIFY(!tables(f).isEmpty());
            QCOMPARE(tables(f), tables(reference));
        }
        const auto back = engine::load(f.toStdString());
        QVERIFY2(back.ok(), back.reason().c_str());
        QCOMPARE(back->width(), 120);
    }

    void exrCompressions_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("compression");
        QTest::addColumn<QString>("channel");
        QTest::newRow("piz") << int(ExrCompression::Piz) << "piz"
                             << "R, 16-bit floating-point";
        QTest::newRow("float") << int(ExrCompression::Float) << "piz"
                               << "R, 32-bit floating-point";
        QTest::newRow("none") << int(ExrCompression::None) << "none"
                              << "R, 16-bit floating-point";
        QTest::newRow("zip") << int(ExrCompression::Zip) << "zip"
                             << "R, 16-bit floating-point";
        QTest::newRow("pxr24") << int(ExrCompression::Pxr24) << "pxr24"
                               << "R, 16-bit floating-point";
        QTest::newRow("b44") << int(ExrCompression::B44) << "b44"
                             << "R, 16-bit floating-point";
        // The luminance choice stores RY channels instead of R, G and B. That is why its read-back
        // tolerance below is wider.
        QTest::newRow("lc") << int(ExrCompression::Luminance) << "piz"
                            << "RY, 16-bit floating-point";
    }

    void exrCompressions()
    {
        QFETCH(int, choice);
        QFETCH(QString, compression);
        QFETCH(QString, channel);
        // The file is named after the choice number, so each row has its own file.
        const QString f = path(QString("c%1.exr").arg(choice));
        const engine::Image img = photo();
        QVERIFY(engine::saveExr(img, f.toStdString(), { .exrCompression = ExrCompression(choice) })
                    .ok());
        const QString header = exrheader(f);
        QVERIFY2(
            header.contains("compression (type compression): " + compression), qPrintable(header));
        QVERIFY2(header.contains(channel), qPrintable(header));
        // Linear light written, sRGB read back: the picture survives.
        const auto back = engine::load(f.toStdString());
        QVERIFY2(back.ok(), back.reason().c_str());
        // The mean difference after a round trip through linear light must stay under 3, or under
        // 12 for the luminance choice.
        QVERIFY2(
            test::meanDifference(*back, img) < (choice == int(ExrCompression::Luminance) ? 12 : 3),
            qPrintable(QString::number(test::meanDifference(*back, img))));
    }

    // A GIF document: frames of other sizes and depths on one canvas, each
    // shown for the delay asked, played for ever.
    void animatedGifFramesDelaysAndLoop()
    {
        const QString f = path("anim.gif");
        const std::vector<engine::Image> frames
            = { photo(), engine::toGray8(photo()), photo(60, 40), photo() };
        engine::DocumentWriter writer(
            engine::DocumentKind::Gif, f.toStdString(), { .gifDelay = 20 });
        for (const engine::Image& frame : frames)
            QVERIFY(writer.add(frame).ok());
        QVERIFY(writer.finish().ok());
        // %T prints each frame's delay followed by a comma. So four frames at the requested delay
        // give four "20," entries.
        QCOMPARE(identify(f, "%T,"), QString("20,20,20,20,"));
        // %n is printed once per frame. Only the first line is kept, and it gives the frame count.
        QCOMPARE(identify(f, "%n\n").split('\n').first(), QString("4"));
        const auto info = engine::inspect(f.toStdString());
        QVERIFY(info.ok());
        QCOMPARE(info->pages, 4);
        // A loop count of 0 is what plays the animation for ever.
        QCOMPARE(test::vipsField(f, "loop"), QString("0"));
    }

    void multiPageTiff_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("lzw") << 2 << "LZW";
        QTest::newRow("jpeg") << 7 << "JPEG";
        QTest::newRow("fax4") << 4 << "CCITT Group 4";
    }

    void multiPageTiff()
    {
        QFETCH(int, code);
        QFETCH(QString, scheme);
        const QString f = path(QString("pages%1.tif").arg(code));
        const engine::Status written = writeDocument(engine::DocumentKind::Tiff,
            { photo(), photo(60, 90), photo() }, f, { .tiffCompression = TiffCompression(code) });
        QVERIFY2(written.ok(), written.reason().c_str());
        const QString info = tiffinfo(f);
        // Every page must have its own directory and use the same scheme. So the Group 4 row must
        // also reduce the colour pages.
        QCOMPARE(info.count("TIFF Directory at offset"), 3);
        QCOMPARE(info.count("Compression Scheme: " + scheme), 3);
        QCOMPARE(engine::inspect(f.toStdString())->pages, 3);
    }

    void pdfPagesQualityAndInfo()
    {
        const QString f = path("doc.pdf");
        // The images are 220 by 110 and 110 by 220, both at 110 dpi. So the first page is
        // landscape and the second portrait.
        std::vector<engine::Image> images = { engine::withResolution(photo(220, 110), 110, 110),
            engine::withResolution(photo(110, 220), 110, 110) };
        std::vector<engine::PdfPage> pages;
        for (int i = 0; i < 2; ++i) {
            // The page size in points comes from the image's resolution. 220 px at 110 dpi is 2
            // inches, or 144 pt, and 110 px is 72 pt.
            const double w = engine::pdfWidthPoints(images[i]);
            const double h = engine::pdfHeightPoints(images[i]);
            // Each page holds one placement that names image i and fills the page's full width and
            // height from its origin.
            pages.push_back({ w, h, { { i, 0, 0, w, h } } });
        }
        // The assertions show the field order: title, author, subject, keywords, creator.
        engine::PdfInfo info { "The title", "An author", "A subject", "some, words", "Kelbrin" };
        // The 80 passed here is the JPEG quality checked at the end of the test.
        QVERIFY(engine::savePdf(images, pages, info, 80, f.toStdString()).ok());
        const QString pdf = QString::fromUtf8(run("pdfinfo", { f }));
        QVERIFY2(pdf.contains(QRegularExpression("Pages:\\s+2")), qPrintable(pdf));
        QVERIFY(pdf.contains(QRegularExpression("Title:\\s+The title")));
        QVERIFY(pdf.contains(QRegularExpression("Author:\\s+An author")));
        QVERIFY(pdf.contains(QRegularExpression("Subject:\\s+A subject")));
        QVERIFY(pdf.contains(QRegularExpression("Keywords:\\s+some, words")));
        QVERIFY(pdf.contains(QRegularExpression("Creator:\\s+Kelbrin")));
        QVERIFY2(pdf.contains(QRegularExpression("Page size:\\s+144 x 72 pts")),
            qPrintable(pdf)); // 220 px at 110 dpi
        const QString list = QString::fromUtf8(run("pdfimages", { "-list", f }));
        // pdfimages must list both embedded images as JPEG.
        QCOMPARE(list.count(" jpeg "), 2);
        // The document reads back through our loader, page by page, with its texts.
        const auto doc = engine::inspect(f.toStdString());
        QVERIFY(doc.ok());
        QCOMPARE(doc->pages, 2);
        QCOMPARE(doc->title, std::string("The title"));
        QCOMPARE(doc->author, std::string("An author"));
        engine::LoadOptions second;
        // Pages are numbered from 0, so page 1 is the second, portrait page. It is 72 pt wide,
        // which rendered at 110 dpi gives 110 px.
        second.page = 1;
        const auto page2 = engine::load(f.toStdString(), second);
        QVERIFY(page2.ok());
        QCOMPARE(page2->width(), 110); // rendered at 110 dpi
        QCOMPARE(page2->bands(), 3); // flattened
        // The JPEG inside carries the quality asked for.
        run("pdfimages", { "-j", f, path("embedded") });
        QCOMPARE(identify(path("embedded-000.jpg"), "%Q").toInt(), 80);
    }

    void conversionsReallyReduce()
    {
        const engine::Image img = photo();
        const engine::Image grey = engine::toGray8(img);
        QCOMPARE(engine::pixelDepth(grey), engine::PixelDepth::Gray8);
        // Taking band 2 needs at least three bands. So this grey image keeps several bands, and
        // the first and third must be identical.
        QCOMPARE(test::meanDifference(engine::Image(vipsOf(grey).extract_band(0)),
                     engine::Image(vipsOf(grey).extract_band(2))),
            0.0);
        const auto palette = engine::toPalette8(img);
        QVERIFY(palette.ok());
        QVERIFY(vipsOf(*palette).bandjoin_const({ 0 }).cast(VIPS_FORMAT_UINT).width() > 0);
        // The palette image is dithered. It must stay close to the source, with a mean difference
        // below 8.
        QVERIFY(test::meanDifference(*palette, img) < 8); // dithered, close to the source
        const auto mono = engine::toBilevel(img);
        QVERIFY(mono.ok());
        const vips::VImage m = vipsOf(*mono).extract_band(0);
        // Each comparison gives 255 where it holds and 0 where it does not. The OR has a minimum
        // of 255 only if every pixel is exactly 0 or 255.
        QCOMPARE(((m == 0) | (m == 255)).min(), 255.0);
        const engine::Image argb = engine::toArgb32(img);
        QCOMPARE(argb.bands(), 4);
        // Dropping alpha from the four-band image must give three bands again.
        QCOMPARE(engine::toRgb24(argb).bands(), 3);
    }

    void metadataIsKeptOrCleared()
    {
        // A source with EXIF, an ICC profile and an orientation.
        const QString src = path("meta-src.jpg");
        QVERIFY(test::writeWithVips(photo(), path("plain.jpg")));
        int code = 0;
        // ImageMagick adds an ICC profile and a comment to the source. Its exit code is not
        // checked. If no file came out, the plain JPEG is used instead, and the profile check
        // below is skipped.
        run(test::imConvert(),
            { path("plain.jpg"), "-profile", "/usr/share/color/icc/colord/sRGB.icc", "-set",
                "comment", "x", src },
            &code);
        if (!QFile::exists(src))
            QVERIFY(QFile::copy(path("plain.jpg"), src));
        auto loaded = engine::load(src.toStdString());
        QVERIFY(loaded.ok());
        // The pixels are resized so that the kept EXIF has dimensions to update.
        const engine::Image small = *engine::resize(*loaded, 60, 40);
        const QString kept = path("kept.jpg");
        QVERIFY(engine::saveJpeg(small, kept.toStdString(), { .jpegQuality = 80 }).ok());
        // Dimensions in a kept EXIF are the new ones.
        const QString dim = test::vipsField(kept, "exif-ifd2-PixelXDimension");
        // The dimension field is checked only when the saved file has one.
        if (!dim.isEmpty())
            QVERIFY2(dim.startsWith("60"), qPrintable(dim));
        const QString cleared = path("cleared.jpg");
        const engine::Image bare = engine::withoutTags(small);
        // The cleared image must carry no EXIF, XMP, IPTC, thumbnail or PNG comment before it is
        // even saved.
        QVERIFY(!hasTags(bare));
        QVERIFY(engine::saveJpeg(bare, cleared.toStdString(), { .jpegQuality = 80 }).ok());
        QVERIFY(!QString::fromUtf8(run("vipsheader", { "-a", cleared })).contains("xmp-data"));
        // Clearing the tags must not clear the resolution or, below, an ICC profile the source
        // had.
        QCOMPARE(identify(cleared, "%x %U"), QString("300 PixelsPerInch")); // resolution stays
        // get_typeof returns 0 for a field the image does not have. So the profile is only
        // expected when the loaded source carried one.
        if (vipsOf(*loaded).get_typeof("icc-profile-data") != 0)
            QVERIFY(!test::vipsField(cleared, "icc-profile-data").isEmpty());
    }

    void exifGoesIntoTiff()
    {
        // A camera-like source: make, model, exposure, GPS.
        const QString src = path("camera.jpg");
        // copy gives a private image whose metadata can be set without touching the shared photo.
        vips::VImage x = vipsOf(photo(160, 120)).copy();
        x.set("exif-ifd0-Make", "Kelbrin Optics");
        x.set("exif-ifd0-Model", "Test Body");
        x.set("exif-ifd2-ExposureTime", "1/125");
        x.set("exif-ifd2-FNumber", "28/10");
        x.set("exif-ifd2-PixelXDimension", "160");
        x.set("exif-ifd3-GPSLatitudeRef", "N");
        x.jpegsave(src.toUtf8().constData());
        const auto loaded = engine::load(src.toStdString());
        QVERIFY(loaded.ok());
        // Resizing to 80 by 60 lets the test check that the EXIF pixel dimension is rewritten from
        // 160 to 80.
        const auto small = engine::resize(*loaded, 80, 60);
        const QString tif = path("camera.tif");
        QVERIFY(
            engine::saveTiff(*small, tif.toStdString(), { .tiffCompression = TiffCompression::Lzw })
                .ok());
        // ImageMagick shows TIFF's EXIF rationals as decimals, and the camera
        // texts as TIFF tags of the main directory.
        QCOMPARE(identify(tif, "%[tiff:make]|%[tiff:model]|%[EXIF:ExposureTime]|%[EXIF:FNumber]"),
            QString("Kelbrin Optics|Test Body|0.008|2.8"));
        QCOMPARE(identify(tif, "%[EXIF:PixelXDimension]"), QString("80"));
        // ImageMagick 6 does not read a TIFF's GPS directory: follow the
        // pointer by hand (little-endian classic TIFF, as libtiff wrote it).
        const QByteArray bytes = test::readFile(tif);
        // Reads a little-endian 16-bit value at a byte offset. u32 joins two of them, low half
        // first.
        auto u16
            = [&](qsizetype at) { return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8); };
        auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
        // In a classic TIFF, bytes 4 to 7 hold the offset of the first directory.
        const quint32 ifd0 = u32(4);
        quint32 gpsAt = 0;
        // A directory starts with a 2-byte entry count, followed by 12-byte entries. The entry
        // whose tag is 34853 holds, at byte 8 of the entry, the offset of the GPS directory.
        for (int i = 0; i < u16(ifd0); ++i)
            if (u16(ifd0 + 2 + 12 * i) == 34853)
                gpsAt = u32(ifd0 + 2 + 12 * i + 8);
        // A pointer that is zero or past the end means no GPS directory was written.
        QVERIFY(gpsAt > 0 && gpsAt < bytes.size());
        // The first GPS entry must have tag 1, and its one-byte value 'N' is stored inline in the
        // entry's value field.
        QCOMPARE(u16(gpsAt + 2), quint16(1)); // GPSLatitudeRef
        QCOMPARE(bytes.mid(gpsAt + 2 + 8, 1), QByteArray("N"));
        // Our loader and libvips read the file back.
        QVERIFY(engine::load(tif.toStdString()).ok());
        // Cleared tags: no EXIF directory at all.
        const QString bare = path("bare.tif");
        QVERIFY(engine::saveTiff(engine::withoutTags(*small), bare.toStdString(),
            { .tiffCompression = TiffCompression::Lzw })
                    .ok());
        // After withoutTags, identify must find no EXIF property at all.
        QVERIFY(identify(bare, "%[EXIF:*]").isEmpty());
    }

    void staleExifThumbnailIsDropped()
    {
        // A source whose EXIF carries a thumbnail (written by libvips).
        const QString src = path("with-thumb.jpg");
        QVERIFY(test::writeWithVips(photo(40, 30), path("thumb.jpg")));
        const QByteArray thumb = test::readFile(path("thumb.jpg"));
        vips::VImage x = vipsOf(photo()).copy();
        // The blob is attached to the image as a thumbnail field, so the saved source carries it.
        x.set("jpeg-thumbnail-data", nullptr, const_cast<char*>(thumb.constData()), thumb.size());
        x.jpegsave(src.toUtf8().constData());
        // This confirms the source really holds the thumbnail before checking that the save drops
        // it.
        QVERIFY(
            QString::fromUtf8(run("vipsheader", { "-a", src })).contains("jpeg-thumbnail-data"));
        // Kept metadata goes out without the thumbnail of the old pixels.
        const QString out = path("no-thumb.jpg");
        QVERIFY(engine::saveJpeg(
            *engine::load(src.toStdString()), out.toStdString(), { .jpegQuality = 80 })
                    .ok());
        const QString header = QString::fromUtf8(run("vipsheader", { "-a", out }));
        QVERIFY2(!header.contains("jpeg-thumbnail-data"), qPrintable(header));
        // Other EXIF fields must survive. Only the thumbnail, which shows the old pixels, is
        // dropped.
        QVERIFY(header.contains("exif-ifd0-XResolution"));
    }

    void resizeIsExactAndDoesNotAlias()
    {
        // 1-pixel checks shrunk by three: a proper area reduction gives an
        // even grey, point sampling would give a pattern.
        vips::VImage xy = vips::VImage::xyz(300, 300);
        // (x + y) mod 2 times 255 gives alternating black and white pixels. Shrinking by three
        // with point sampling would keep a full-contrast pattern with a deviation near 127.
        vips::VImage checks
            = ((xy.extract_band(0) + xy.extract_band(1)).remainder_const({ 2 }) * 255)
                  .cast(VIPS_FORMAT_UCHAR);
        const engine::Image board(
            vips::VImage::bandjoin({ checks, checks, checks })
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
        const auto small = engine::resize(board, 100, 100);
        QVERIFY(small.ok());
        QCOMPARE(small->width(), 100);
        // A proper area reduction brings the deviation below 8.
        QVERIFY2(
            vipsOf(*small).deviate() < 8, qPrintable(QString::number(vipsOf(*small).deviate())));
        // A width of zero must be refused.
        QVERIFY(!engine::resize(photo(), 0, 10).ok());
        // Enlarging.
        QCOMPARE(engine::resize(photo(), 1000, 7)->height(), 7);
    }

    // A legal name at the file system's limit of 255 bytes is written: the
    // temporary name beside it stays short.
    void namesAtTheLengthLimit()
    {
        // 251 characters plus a four-character extension make 255, the longest name allowed.
        const QString stem(251, QLatin1Char('n'));
        const QString jpeg = path(stem + QStringLiteral(".jpg"));
        QVERIFY(engine::saveJpeg(photo(), jpeg.toStdString(), { .jpegQuality = 80 }).ok());
        const QString tiff = path(stem + QStringLiteral(".tif"));
        const engine::Status written
            = writeDocument(engine::DocumentKind::Tiff, { photo(), photo() }, tiff);
        QVERIFY2(written.ok(), written.reason().c_str());
        // Both the single-image save and the multi-page document must leave non-empty files under
        // the long names.
        QCOMPARE(QFileInfo(jpeg).size() > 0 && QFileInfo(tiff).size() > 0, true);
    }

    // A computation no longer wanted stops at its next piece: the save fails
    // soon, writes nothing; while the check says go on, the pixels are the
    // image's own.
    void stoppableComputationStops()
    {
        // A large, heavily blurred picture costs enough to compute that the save is split into
        // many pieces, giving the check many chances to run.
        const engine::Image big(vipsOf(test::makePicture(3000, 2000)).gaussblur(40));
        std::atomic<int> asked { 0 };
        // The counter rises on every call, and the check asks to stop from the fourth call on.
        const engine::Image stopping = engine::stoppable(big, [&] { return ++asked > 3; });
        const QString stopped = path("stopped.png");
        const engine::Status s = engine::savePng(stopping, stopped.toStdString());
        QVERIFY(!s.ok());
        QVERIFY2(QString::fromStdString(s.reason()).contains("stopped"), s.reason().c_str());
        // A stopped save must leave no file at the target. cleanup also finds no temporary file.
        QVERIFY(!QFile::exists(stopped));
        QVERIFY(asked < 100); // it did not run to its end

        const engine::Image small = test::makePicture(300, 200);
        const QString kept = path("kept.png");
        // A check that never asks to stop must leave the pixels untouched.
        QVERIFY(engine::savePng(engine::stoppable(small, [] { return false; }), kept.toStdString())
                    .ok());
        const auto back = engine::load(kept.toStdString());
        QVERIFY(back.ok());
        // The largest absolute difference between the read-back and the source must be zero.
        QCOMPARE(vipsOf(*back).subtract(vipsOf(small)).abs().max(), 0.0);
    }

    // A document written page by page: every page is in the file once it is
    // finished, nothing is at the path before, and one left unfinished
    // leaves nothing behind.
    void documentsWrittenPageByPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("TIFF") << int(engine::DocumentWriter::Kind::Tiff) << "pages.tif";
        QTest::newRow("PDF") << int(engine::DocumentWriter::Kind::Pdf) << "pages.pdf";
        QTest::newRow("GIF") << int(engine::DocumentWriter::Kind::Gif) << "pages.gif";
    }
    void documentsWrittenPageByPage()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        const QString file = path(name);
        {
            engine::DocumentWriter writer(
                engine::DocumentWriter::Kind(kind), file.toStdString(), {}, 3);
            for (int i = 0; i < 3; ++i)
                QVERIFY(writer.add(photo(120 + 10 * i, 80)).ok());
            // Until finish, the target path must not exist. The pages so far are held somewhere
            // else.
            QVERIFY(!QFile::exists(file));
            QVERIFY(writer.finish().ok());
        }
        // libvips must read three pages from the finished file.
        QCOMPARE(test::vipsField(file, QStringLiteral("n-pages")), QStringLiteral("3"));
        // The file is removed so that the unfinished run below can be checked for leaving nothing.
        QFile::remove(file);
        {
            // This writer gets one page and is destroyed without finish when its block ends.
            engine::DocumentWriter unfinished(
                engine::DocumentWriter::Kind(kind), file.toStdString(), {}, 3);
            QVERIFY(unfinished.add(photo(40, 30)).ok());
        }
        QVERIFY(!QFile::exists(file)); // and cleanup() finds no temporary file
    }

    void failedSaveLeavesNothingAndKeepsTheOldFile()
    {
        // The target is a folder: the rename fails, the folder stays, no
        // temporary file remains.
        const QString folder = path("im-a-folder.png");
        // The target path is made a folder, so the final rename onto it must fail.
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!engine::savePng(photo(), folder.toStdString()).ok());
        QVERIFY(QFileInfo(folder).isDir());
        // A missing folder: a message, nothing written.
        const auto s
            = engine::saveJpeg(photo(), path("missing/x.jpg").toStdString(), { .jpegQuality = 80 });
        QVERIFY(!s.ok());
        QVERIFY(!s.reason().empty());
        // An existing file is replaced only by a complete one.
        const QString f = path("replace.jpg");
        QVERIFY(engine::saveJpeg(photo(), f.toStdString(), { .jpegQuality = 80 }).ok());
        const QByteArray before = test::readFile(f);
        // A default-constructed, empty image must fail to save, and the file already there must
        // keep exactly its previous bytes.
        QVERIFY(!engine::saveJpeg(engine::Image(), f.toStdString(), { .jpegQuality = 80 }).ok());
        QCOMPARE(test::readFile(f), before);
    }
};

// Creates the test application and runs EngineSaveTest's slots.
KELBRIN_TEST_MAIN(EngineSaveTest)
#include "tst_enginesave.moc"
