// Loading: every extension that can be sampled here, content sniffing,
// normalisation to 8-bit sRGB, pages, resolution, and bad input.
#include "engine/engine.h"
#include "engine/load.h"
#include "engine/metadata.h"
#include "engine/multipage.h"
#include "engine/preview.h"
#include "engine/vipsimage.h"
#include "support/camerajpeg.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

using namespace kelbrin;
using kelbrin::test::imConvert;
using kelbrin::test::run;

namespace {

// Size of the base samples, used for expected sizes, crops and byte counts below.
constexpr int kW = 64;
constexpr int kH = 48;

// Exit status of a tool started through run(): zero is success.
bool ok(int code)
{
    return code == 0;
}

// Runs the tool named by imConvert() as source, extra options, target. The target may carry an
// ImageMagick format prefix, as in "psd:/dir/really-a-psd.tga"; section(':', -1) keeps the text
// after the last colon, the file path, and success needs both a zero exit and that file on disk.
bool convertTo(const QString& from, const QString& to, const QStringList& extra = {})
{
    int code = 0;
    run(imConvert(), QStringList { from } + extra + QStringList { to }, &code);
    return ok(code) && QFile::exists(to.section(':', -1));
}

// A picture no turn or mirror maps onto itself: colour ramps across and
// down, a dark corner.
engine::Image markedPicture(QSize size)
{
    // xyz gives a two-band image holding each pixel's x and y; these become ramps of 0..255 across
    // and down, with a constant 120 as the third band.
    const vips::VImage xy = vips::VImage::xyz(size.width(), size.height());
    // copy_memory renders the image into memory, which draw_rect needs because it paints into the
    // image in place.
    vips::VImage marked
        = vips::VImage::bandjoin(
            { xy.extract_band(0) * (255.0 / size.width()),
                xy.extract_band(1) * (255.0 / size.height()), xy.extract_band(0) * 0 + 120 })
              .cast(VIPS_FORMAT_UCHAR)
              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
              .copy_memory();
    // A filled black rectangle a fifth wide and a quarter high, 120 x 100 for 600 x 400, marks the
    // top-left corner.
    marked.draw_rect({ 0, 0, 0 }, 0, 0, size.width() / 5, size.height() / 4,
        vips::VImage::option()->set("fill", true));
    return engine::Image(marked);
}

} // namespace

// initTestCase writes the base PNG, the PNG with alpha and the PPM into a temporary folder before
// any other slot runs; the slots then make more samples there and read them through the engine's
// load, inspect, loadForDisplay and loadEmbeddedPreview.
class EngineLoadTest : public QObject {
    Q_OBJECT

private:
    // A quick look is the whole photo reduced to the quick look's size, up to
    // the difference two reductions make.
    static void looksLikeTheWholePhoto(const engine::Image& quick, const engine::Image& whole)
    {
        // The whole photo is reduced to exactly the quick look's size, and a mean difference below
        // 6 levels is accepted.
        const auto reduced = engine::fitForDisplay(whole, quick.width(), quick.height());
        QVERIFY(reduced.ok());
        QCOMPARE(QSize(reduced->width(), reduced->height()), QSize(quick.width(), quick.height()));
        const double difference = test::meanDifference(quick, *reduced);
        QVERIFY2(difference >= 0 && difference < 6, qPrintable(QString::number(difference)));
    }

    // QTemporaryDir removes the folder and its contents when the test object goes away.
    QTemporaryDir m_dir;
    QString m_png; // the base picture, kW x kH
    QString m_pngA; // with alpha
    QString m_ppm;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // The PPM serves as input for opj_compress and ppmtoilbm in everySampleLoads.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_png = path("base.png");
        m_pngA = path("base-alpha.png");
        m_ppm = path("base.ppm");
        QVERIFY(test::writeWithVips(test::makePicture(kW, kH), m_png));
        QVERIFY(test::writeWithVips(test::makePicture(kW, kH, true), m_pngA));
        QVERIFY(test::writeWithVips(test::makePicture(kW, kH), m_ppm));
    }

    // A sample of every format that a tool on this machine can write, loaded
    // through the extension the photo list accepts.
    void everySampleLoads_data()
    {
        // maker says how the sample is made: "vips" lets libvips choose the format by extension,
        // "vips-jpg" writes a JPEG and copies it under the row's extension, "im:<format>" converts
        // the base PNG with that ImageMagick format prefix, and each other name has its own
        // branch.
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("maker");
        const char* const rows[][2] = {
            { "bmp", "im:bmp" },
            { "dib", "im:bmp" },
            { "rle", "im-rle" },
            { "gif", "vips" },
            { "png", "vips" },
            { "jpg", "vips" },
            { "jpe", "vips" },
            { "jpeg", "vips" },
            { "jif", "vips-jpg" },
            { "jfif", "vips-jpg" },
            { "exif", "vips-jpg" },
            { "tif", "vips" },
            { "tiff", "vips" },
            { "jp2", "vips" },
            { "jpc", "opj" },
            { "j2c", "opj" },
            { "j2k", "opj" },
            { "psd", "im:psd" },
            { "pdd", "im:psd" },
            { "pdf", "cairo" },
            { "pct", "im:pict" },
            { "pict", "im:pict" },
            { "pic", "im:pict" },
            { "tga", "im:tga" },
            { "icb", "im:tga" },
            { "vda", "im:tga" },
            { "vst", "im:tga" },
            { "ico", "im:ico" },
            { "icon", "im:ico" },
            { "cur", "im:cur" },
            { "wap", "im:wbmp" },
            { "wbm", "im:wbmp" },
            { "wbmp", "im:wbmp" },
            { "exr", "im:exr" },
            { "pnm", "vips" },
            { "pbm", "im:pbm" },
            { "pgm", "im:pgm" },
            { "ppm", "vips" },
            { "xpm", "im:xpm" },
            { "xbm", "im:xbm" },
            { "hdr", "vips" },
            { "dds", "im:dds" },
            { "emf", "emf" },
            { "wmf", "wmf" },
            { "fax", "im:fax" },
            { "bie", "im:jbig" },
            { "jbg", "im:jbig" },
            { "jbig", "im:jbig" },
            { "jb2", "im:jbig" },
            { "jng", "im:jng" },
            { "mng", "im:mng" },
            { "pcd", "im:pcd" },
            { "pcx", "im:pcx" },
            { "pfm", "im:pfm" },
            { "ras", "im:sun" },
            { "sgi", "im:sgi" },
            { "dng", "dng" },
            { "iff", "ilbm" },
            { "lbm", "ilbm-24" },
            { "koa", "koala" },
            // Other camera-raw extensions reach LibRaw, which reads the content.
            { "nef", "dng" },
            { "cr2", "dng" },
            { "arw", "dng" },
            { "orf", "dng" },
        };
        // Each extension is also the row's tag.
        for (const auto& row : rows)
            QTest::newRow(row[0]) << QString(row[0]) << QString(row[1]);
    }

    void everySampleLoads()
    {
        QFETCH(QString, extension);
        QFETCH(QString, maker);
        const QString file = path("sample." + extension);
        bool made = false;
        if (maker == "vips")
            made = test::writeWithVips(test::makePicture(kW, kH), file);
        else if (maker == "vips-jpg")
            made = test::writeWithVips(test::makePicture(kW, kH), path("x.jpg"))
                && QFile::copy(path("x.jpg"), file);
        else if (maker.startsWith("im:"))
            made = convertTo(m_png, maker.mid(3) + ":" + file);
        else if (maker == "im-rle")
            made = convertTo(m_png, "bmp3:" + file, { "-type", "Palette", "-compress", "RLE" });
        else if (maker == "opj")
            made = ok([&] {
                // opj_compress picks its output format from the file name, so it writes x.j2k,
                // which is then copied under the row's extension; the lambda yields its exit code
                // for ok().
                int code = 0;
                run("opj_compress", { "-i", m_ppm, "-o", path("x.j2k") }, &code);
                return code;
            }()) && QFile::copy(path("x.j2k"), file);
        else if (maker == "emf")
            made = test::writeFile(file, test::makeEmf(kW, kH));
        else if (maker == "wmf")
            made = test::writeFile(file, test::makeWmf(kW, kH));
        else if (maker == "ilbm" || maker == "ilbm-24") {
            int code = 0;
            // ppmtoilbm writes the ILBM to its standard output, which run() hands back here as
            // bytes; "-maxplanes 8" and "-24force" give the two kinds of sample.
            const QByteArray ilbm = run("ppmtoilbm",
                maker == "ilbm" ? QStringList { "-maxplanes", "8", m_ppm }
                                : QStringList { "-24force", m_ppm },
                &code);
            made = code == 0 && test::writeFile(file, ilbm);
        } else if (maker == "koala") {
            QByteArray koala(10003, '\0');
            koala[0] = 0x00;
            koala[1] = 0x60;
            for (int i = 2; i < 8002; ++i)
                koala[i] = char(i * 37);
            for (int i = 8002; i < 10002; ++i)
                koala[i] = char(i * 11);
            koala[10002] = 6;
            made = test::writeFile(file, koala);
        } else if (maker == "dng")
            made = test::writeDng(file, kW, kH);
        else if (maker == "cairo") {
            const engine::Image picture = test::makePicture(kW, kH);
            // A one-page PDF sized by pdfWidthPoints and pdfHeightPoints, written with
            // engine::savePdf.
            made = engine::savePdf({ picture },
                { { engine::pdfWidthPoints(picture), engine::pdfHeightPoints(picture),
                    { { 0, 0, 0, engine::pdfWidthPoints(picture),
                        engine::pdfHeightPoints(picture) } } } },
                {}, 90, file.toStdString())
                       .ok();
        }
        // Without a tool for the format the row is skipped rather than failed.
        if (!made)
            QSKIP(qPrintable("this machine cannot make a ." + extension + " sample"));

        // The intact sample; its own checks follow the damaged copies below.
        const auto loaded = engine::load(file.toStdString());
        QVERIFY2(loaded.ok(), loaded.reason().c_str());
        const engine::Image& img = *loaded;

        // The hand-written decoders give the picture back (ppmtoilbm may
        // reduce colours).
        if (maker.startsWith("ilbm")) {
            // The base PNG loaded the same way, for a mean difference under 6.
            const auto base = engine::load(m_png.toStdString());
            const double diff = test::meanDifference(img, *base);
            QVERIFY2(diff >= 0 && diff < 6, qPrintable(QString::number(diff)));
        }

        // Damaged copies of the same file fail with a message or load what
        // they hold; they never bring the process down.
        const QByteArray bytes = test::readFile(file);
        // Keeps 90, 50 and 10 per cent of the bytes, at least one: a 1000-byte file gives 900, 500
        // and 100; the double product is truncated to a size.
        for (double cut : { 0.9, 0.5, 0.1 }) {
            const QString damaged = path("cut-" + QString::number(cut) + "." + extension);
            QVERIFY(test::writeFile(damaged, bytes.left(qMax<qsizetype>(1, bytes.size() * cut))));
            const auto result = engine::load(damaged.toStdString());
            if (!result.ok())
                QVERIFY(!result.reason().empty());
        }
        // From a third of the way in, every seventh byte is XORed with 0x5a; the first third stays
        // as it was.
        QByteArray scrambled = bytes;
        for (qsizetype i = scrambled.size() / 3; i < scrambled.size(); i += 7)
            scrambled[i] = char(scrambled[i] ^ 0x5a);
        QVERIFY(test::writeFile(path("scrambled." + extension), scrambled));
        const auto result = engine::load(path("scrambled." + extension).toStdString());
        if (!result.ok())
            QVERIFY(!result.reason().empty());
        // Whatever the format, the intact sample arrives as 8-bit sRGB with three bands, or four
        // with alpha.
        QVERIFY(img.width() > 0 && img.height() > 0);
        QVERIFY(img.bands() == 3 || img.bands() == 4);
        QCOMPARE(vipsOf(img).format(), VIPS_FORMAT_UCHAR);
        QCOMPARE(vipsOf(img).interpretation(), VIPS_INTERPRETATION_sRGB);
    }

    void contentDecidesOverExtension()
    {
        const QString file = path("really-a-png.jpg");
        // A PNG with alpha under a .jpg name: four bands show the PNG reader was used, since JPEG
        // has no alpha.
        QVERIFY(QFile::copy(m_pngA, file));
        const auto loaded = engine::load(file.toStdString());
        QVERIFY2(loaded.ok(), loaded.reason().c_str());
        QCOMPARE(loaded->bands(), 4); // alpha kept
        QCOMPARE(loaded->width(), kW);
        // The same for formats only ImageMagick reads: a PSD named ".tga".
        const QString psd = path("really-a-psd.tga");
        QVERIFY(convertTo(m_png, "psd:" + psd));
        const auto fromPsd = engine::load(psd.toStdString());
        QVERIFY2(fromPsd.ok(), fromPsd.reason().c_str());
        QCOMPARE(fromPsd->width(), kW);
    }

    // Names that libvips or ImageMagick would read as a file and options are
    // read literally: the file of that very name is opened, whatever the
    // brackets hold, and a file of the name before them is not.
    void namesWithBracketsAreReadLiterally_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("load option") << "photo.jpg[shrink=2]";
        QTest::newRow("bad option") << "photo.jpg[fail_on=everything,page=-9]";
        QTest::newRow("page of a TIFF") << "pages.tif[page=1]";
        QTest::newRow("frame for ImageMagick") << "icon.bmp[1]";
        QTest::newRow("empty brackets") << "photo.png[]";
    }
    void namesWithBracketsAreReadLiterally()
    {
        QFETCH(QString, name);
        // One folder per row keeps the plain files of different rows apart.
        const QString folder = path(QStringLiteral("brackets-") + QTest::currentDataTag());
        QDir().mkpath(folder);
        // the picture under the odd name, and another one under the name
        // before the brackets
        const QString odd = folder + QLatin1Char('/') + name;
        // plain is the name before the first bracket, e.g. photo.jpg for photo.jpg[shrink=2].
        const QString plain = folder + QLatin1Char('/') + name.left(name.indexOf(QLatin1Char('[')));
        // A 120 x 90 picture is written under the plain name and renamed to the odd one, then a 30
        // x 20 picture takes the plain name; getting 120 x 90 back shows the odd file was opened,
        // while reading the brackets as options would open the plain one.
        QVERIFY(test::writeWithVips(test::makePicture(120, 90), plain));
        QVERIFY(QFile::rename(plain, odd));
        QVERIFY(test::writeWithVips(test::makePicture(30, 20), plain));
        const auto loaded = engine::load(odd.toStdString());
        QVERIFY2(loaded.ok(), loaded.reason().c_str());
        QCOMPARE(loaded->width(), 120);
        QCOMPARE(loaded->height(), 90);
        const auto info = engine::inspect(odd.toStdString());
        QVERIFY2(info.ok(), info.reason().c_str());
        QCOMPARE(info->width, 120);
        // the message names the file as the user knows it
        const auto missing = engine::load((odd + QStringLiteral("x]")).toStdString());
        QVERIFY(QString::fromStdString(missing.reason()).contains(name + QStringLiteral("x]")));
    }

    // A page whose box is a fraction of a point renders as one pixel of
    // nothing: it fails instead of passing for a page.
    void absurdPdfPageBoxFails()
    {
        // A minimal PDF built by hand, three objects, a cross-reference table and a trailer, whose
        // page's MediaBox is 0.2 points square.
        const QString file = path("tiny-page-box.pdf");
        QByteArray pdf = "%PDF-1.4\n";
        QList<int> offsets;
        const QList<QByteArray> objects {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 0.2 0.2] >>",
        };
        for (int i = 0; i < objects.size(); ++i) {
            // Each object's byte offset is recorded before it is appended, for the cross-reference
            // table.
            offsets << pdf.size();
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const int xref = pdf.size();
        // The table lists objects 0 to 3; object 0 is the head of the free list with generation
        // 65535, as PDF requires.
        pdf += "xref\n0 4\n0000000000 65535 f \n";
        // Each entry is a 10-digit offset, generation 00000 and n, ended by a space and a newline:
        // the 20 bytes per entry that PDF prescribes.
        for (int offset : offsets)
            pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        // startxref gives the byte where the xref keyword starts.
        pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref)
            + "\n%%EOF\n";
        QVERIFY(test::writeFile(file, pdf));
        const auto loaded = engine::load(file.toStdString());
        QVERIFY(!loaded.ok());
        QVERIFY2(
            QString::fromStdString(loaded.reason()).contains("too small"), loaded.reason().c_str());
    }

    void badInputFailsWithMessage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected"); // part of the message

        const QByteArray png = test::readFile(m_png);
        // A 256 x 256 JPEG and TIFF to cut short below.
        QVERIFY(test::writeWithVips(test::makePicture(256, 256), path("big.jpg"), "[Q=90]"));
        const QByteArray jpg = test::readFile(path("big.jpg"));
        QVERIFY(test::writeWithVips(test::makePicture(256, 256), path("big.tif")));
        const QByteArray tif = test::readFile(path("big.tif"));

        // A PNG header that claims 100000 x 100000 pixels.
        QByteArray bomb = png.left(33);
        // bomb holds the 8-byte PNG signature and the IHDR chunk (4 bytes length, 4 type, 13 data,
        // 4 CRC); bytes 16..19 and 20..23 are its width and height, big-endian.
        bomb[16] = 0;
        bomb[17] = 0x01;
        bomb[18] = char(0x86);
        bomb[19] = char(0xA0);
        bomb[20] = 0;
        bomb[21] = 0x01;
        bomb[22] = char(0x86);
        bomb[23] = char(0xA0);
        // The header's checksum must hold, or the file is simply damaged.
        quint32 crc = 0xffffffffu;
        // CRC-32 as PNG defines it, over the chunk type and data, bytes 12..28: start from all
        // ones, shift right bit by bit, XOR the reflected polynomial 0xedb88320 when the low bit
        // was 1, and invert at the end. 0u - (crc & 1u) is all ones or zero, so it selects the
        // polynomial without a branch.
        for (int i = 12; i < 29; ++i) {
            crc ^= quint8(bomb[i]);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xffffffffu;
        // The CRC is stored big-endian right after the 13 data bytes, at 29..32.
        for (int i = 0; i < 4; ++i)
            bomb[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
        // The rest of the real file follows unchanged, so only the header's size is out of bounds.
        bomb += png.mid(33);

        // An empty expected text leaves only the checks that the message is there and names the
        // file.
        QTest::newRow("zero-length jpg") << "empty.jpg" << QByteArray() << "empty";
        QTest::newRow("text named png")
            << "text.png" << QByteArray("hello, this is not a picture\n") << "";
        QTest::newRow("truncated jpg") << "cut.jpg" << jpg.left(jpg.size() / 2) << "";
        QTest::newRow("truncated png") << "cut.png" << png.left(png.size() / 2) << "";
        QTest::newRow("truncated tif") << "cut.tif" << tif.left(tif.size() / 3) << "";
        QTest::newRow("decompression bomb") << "bomb.png" << bomb << "megapixels";
        QTest::newRow("garbage raw") << "noise.nef" << QByteArray(4096, 'x') << "";
        QTest::newRow("garbage emf") << "noise.emf" << QByteArray(200, '\1') << "";
        QTest::newRow("pdf without pages")
            << "nopages.pdf"
            << QByteArray(
                   "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                   "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n")
            << "";
    }

    void badInputFailsWithMessage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const QString file = path("bad/" + name);
        QVERIFY(test::writeFile(file, bytes));
        const auto loaded = engine::load(file.toStdString());
        QVERIFY(!loaded.ok());
        QVERIFY(!loaded.reason().empty());
        // Every message must name the file, whichever reader failed.
        QVERIFY2(QString::fromStdString(loaded.reason()).contains(name), loaded.reason().c_str());
        if (!expected.isEmpty())
            QVERIFY2(QString::fromStdString(loaded.reason()).contains(expected),
                loaded.reason().c_str());
        // The header probe fails too, or at least does not claim pages.
        const auto info = engine::inspect(file.toStdString());
        // inspect may still read some of these headers; when it does, it must report at least one
        // page.
        if (info.ok())
            QVERIFY(info->pages >= 1);
    }

    void missingFileAndFolderFail()
    {
        // A folder's path fails just like a missing file.
        QVERIFY(!engine::load(path("nothing-here.png").toStdString()).ok());
        QVERIFY(!engine::load(m_dir.path().toStdString()).ok());
    }

    void pixelLimitIsConfigurable()
    {
        // 1000 pixels is below the 64 x 48 = 3072 of the base PNG. The limit is set back before
        // any check, because a failing QVERIFY returns from the slot and would leave the small
        // limit in force for later slots.
        engine::setPixelLimit(1000);
        const auto refused = engine::load(m_png.toStdString());
        engine::setPixelLimit(250'000'000);
        QVERIFY(!refused.ok());
        QVERIFY2(
            QString::fromStdString(refused.reason()).contains("limit"), refused.reason().c_str());
        QVERIFY(engine::load(m_png.toStdString()).ok());
    }

    void ourImageMagickPolicyIsInForce()
    {
        // Debian's policy refuses images wider than 16,000 pixels; ours does not.
        QVERIFY(!engine::magickPolicyFolder().empty());
        const QString wide = path("wide.tga");
        // One black band plus constant bands 128 and 200 gives a 17000 x 4 three-band image,
        // written as TGA through ImageMagick.
        vips::VImage strip = vips::VImage::black(17000, 4).bandjoin_const({ 128, 200 });
        strip = strip.cast(VIPS_FORMAT_UCHAR)
                    .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        strip.magicksave(wide.toUtf8().constData(), vips::VImage::option()->set("format", "TGA"));
        const auto loaded = engine::load(wide.toStdString());
        QVERIFY2(loaded.ok(), loaded.reason().c_str());
        QCOMPARE(loaded->width(), 17000);
    }

    void iconShowsItsLargestSize()
    {
        const QString ico = path("sizes.ico");
        // auto-resize writes one frame per size in the order given, and identify prints each
        // frame's width followed by a comma, so the largest frame comes second, not first.
        QVERIFY(convertTo(m_png, ico, { "-define", "icon:auto-resize=16,48,32" }));
        QCOMPARE(test::identify(ico, "%w,"), QString("16,48,32,"));
        const auto loaded = engine::load(ico.toStdString());
        QVERIFY2(loaded.ok(), loaded.reason().c_str());
        // The 48-pixel frame is chosen although it is not the first.
        QCOMPARE(loaded->width(), 48);
    }

    void exifOrientationIsAppliedAndReset()
    {
        const QString file = path("portrait.jpg");
        QVERIFY(test::writeWithVips(test::makePicture(kW, kH), path("landscape.jpg")));
        int code = 0;
        // -orient RightTop sets the EXIF orientation tag to 6, a quarter turn, which vipsField
        // then confirms.
        run(imConvert(), { path("landscape.jpg"), "-orient", "RightTop", file }, &code);
        QCOMPARE(code, 0);
        QCOMPARE(test::vipsField(file, "orientation"), QString("6"));
        const auto loaded = engine::load(file.toStdString());
        QVERIFY2(loaded.ok(), loaded.reason().c_str());
        // The loaded image is turned upright, 48 x 64, and its orientation is 1, so the tag no
        // longer asks for a turn.
        QCOMPARE(loaded->width(), kH);
        QCOMPARE(loaded->height(), kW);
        QCOMPARE(vipsOf(*loaded).get_int("orientation"), 1);
        const auto info = engine::inspect(file.toStdString());
        QVERIFY(info.ok());
        // inspect reports the upright width as well.
        QCOMPARE(info->width, kH);
    }

    // A HEIC's quick look comes from its own thumbnail when that covers half
    // the box: upright and framed as the whole photo, whatever the
    // orientation; without one large enough, of the photo's shape, the photo
    // itself is decoded.
    void heicQuickLookFromItsThumbnail_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("thumbnailSide");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<bool>("fromThumbnail");
        // A 600 x 400 photo; with the 400 x 300 asked for below, thumbnail sides of 240 and 200
        // qualify and 100 does not, as the fromThumbnail column says.
        const QSize landscape(600, 400);
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("orientation %d", orientation) << orientation << 240 << landscape << true;
        QTest::newRow("no thumbnail") << 1 << 0 << landscape << false;
        QTest::newRow("thumbnail too small") << 6 << 100 << landscape << false;
        QTest::newRow("square photo") << 1 << 200 << QSize(400, 400) << true;
    }
    void heicQuickLookFromItsThumbnail()
    {
        QFETCH(int, orientation);
        QFETCH(int, thumbnailSide);
        QFETCH(QSize, stored);
        QFETCH(bool, fromThumbnail);
        const engine::Image picture = markedPicture(stored);
        const QString file = path(QStringLiteral("quick-%1-%2-%3.heic")
                                      .arg(orientation)
                                      .arg(thumbnailSide)
                                      .arg(stored.width()));
        QVERIFY(test::writeHeicWithThumbnail(file, picture, orientation, thumbnailSide));
        const auto whole = engine::load(file.toStdString());
        QVERIFY2(whole.ok(), whole.reason().c_str());
        // Orientations 5 to 8 swap width and height.
        QCOMPARE(whole->width(), orientation >= 5 ? stored.height() : stored.width());
        // A quick look asked for at 400 x 300.
        const auto quick = engine::loadForDisplay(file.toStdString(), 0, 400, 300, true);
        QVERIFY2(quick.ok(), quick.reason().c_str());
        // fullWidth and fullHeight give the upright photo's size even when the pixels come from a
        // thumbnail.
        QCOMPARE(
            QSize(quick->fullWidth, quick->fullHeight), QSize(whole->width(), whole->height()));
        QCOMPARE(quick->whole.isNull(), fromThumbnail); // decoded whole otherwise
        // the quick look is the whole photo made small
        looksLikeTheWholePhoto(quick->image, *whole);
    }

    // A camera JPEG's quick look comes from the largest preview it carries,
    // an MPF large thumbnail after the photo or the EXIF thumbnail, when
    // that covers half the box and has the photo's shape: turned upright by
    // the photo's orientation, not by its own. Without one, or with one
    // that cannot be read, the photo itself is decoded; the look is the same.
    void cameraJpegQuickLookFromItsPreview_data()
    {
        using test::JpegPreview;
        using test::PreviewDamage;
        using test::PreviewPlace;
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QList<JpegPreview>>("previews");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<bool>("fromPreview");
        // The photo written below is 600 x 400, so 300 x 200 and 240 x 160 share its 3:2 shape;
        // 160 x 107 is less than half the 400-wide box, and 300 x 150 is 2:1.
        const JpegPreview mpf { PreviewPlace::Mpf, QSize(300, 200) };
        const JpegPreview thumbnail { PreviewPlace::ExifThumbnail, QSize(240, 160) };
        const JpegPreview smallThumbnail { PreviewPlace::ExifThumbnail, QSize(160, 107) };
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("MPF, orientation %d", orientation)
                << orientation << QList { mpf } << false << true;
        QTest::newRow("MPF, big-endian") << 3 << QList { mpf } << true << true;
        QTest::newRow("EXIF thumbnail") << 8 << QList { thumbnail } << false << true;
        QTest::newRow("EXIF thumbnail, big-endian") << 6 << QList { thumbnail } << true << true;
        // The larger MPF preview wins over the small EXIF thumbnail listed first.
        QTest::newRow("the larger of both") << 1 << QList { smallThumbnail, mpf } << false << true;
        QTest::newRow("no preview") << 6 << QList<JpegPreview> {} << false << false;
        QTest::newRow("too small") << 1 << QList { smallThumbnail } << false << false;
        QTest::newRow("another shape")
            << 1 << QList { JpegPreview { PreviewPlace::Mpf, QSize(300, 150) } } << false << false;
        // An MPF image of type Undefined is not taken as a preview.
        QTest::newRow("a gain map is no preview")
            << 1
            << QList { JpegPreview { PreviewPlace::Mpf, QSize(300, 200), test::MpType::Undefined } }
            << false << false;
        // Damaged previews fall back to decoding the photo: fromPreview is false, while the quick
        // look must still succeed.
        QTest::newRow("MPF preview garbled")
            << 6
            << QList { JpegPreview { PreviewPlace::Mpf, QSize(300, 200),
                   test::MpType::LargeThumbnailFullHd, PreviewDamage::Garbled } }
            << false << false;
        QTest::newRow("MPF preview past the end")
            << 1
            << QList { JpegPreview { PreviewPlace::Mpf, QSize(300, 200),
                   test::MpType::LargeThumbnailFullHd, PreviewDamage::PastTheEnd } }
            << false << false;
        QTest::newRow("EXIF thumbnail past the end")
            << 1
            << QList { JpegPreview { PreviewPlace::ExifThumbnail, QSize(240, 160),
                   test::MpType::LargeThumbnailFullHd, PreviewDamage::PastTheEnd } }
            << false << false;
    }
    void cameraJpegQuickLookFromItsPreview()
    {
        QFETCH(int, orientation);
        QFETCH(QList<test::JpegPreview>, previews);
        QFETCH(bool, bigEndian);
        QFETCH(bool, fromPreview);
        // The row tag goes into the file name, so each row has its own file, and the path holds
        // spaces.
        const QString file = path(QStringLiteral("camera %1.jpg").arg(QTest::currentDataTag()));
        QVERIFY(test::writeCameraJpeg(file, markedPicture(QSize(600, 400)),
            test::CameraJpegOptions { orientation, previews, bigEndian }));
        const auto whole = engine::load(file.toStdString());
        QVERIFY2(whole.ok(), whole.reason().c_str());
        QCOMPARE(QSize(whole->width(), whole->height()),
            orientation >= 5 ? QSize(400, 600) : QSize(600, 400));
        // loadEmbeddedPreview must succeed exactly on the rows expecting a preview; the message
        // says which way it went.
        const auto preview = engine::loadEmbeddedPreview(file.toStdString(), 400, 300);
        QVERIFY2(
            preview.ok() == fromPreview, preview.ok() ? "preview used" : preview.reason().c_str());
        const auto quick = engine::loadForDisplay(file.toStdString(), 0, 400, 300, true);
        QVERIFY2(quick.ok(), quick.reason().c_str());
        QCOMPARE(
            QSize(quick->fullWidth, quick->fullHeight), QSize(whole->width(), whole->height()));
        // Only when a preview was used can its fields be read.
        if (fromPreview) {
            QCOMPARE(QSize(preview->fullWidth, preview->fullHeight),
                QSize(whole->width(), whole->height()));
            // the quick look shows the preview's pixels
            const auto shown = engine::fitForDisplay(preview->image, 400, 300);
            QVERIFY(shown.ok());
            // Zero difference: the quick look is the preview fitted to the box, not a fresh
            // decode.
            QCOMPARE(test::meanDifference(quick->image, *shown), 0.0);
        }
        // and is the whole photo made small
        looksLikeTheWholePhoto(quick->image, *whole);
    }

    // A camera JPEG cut short anywhere before its photo's data has no
    // preview to give: the walk of its segments stays inside the file.
    void cameraJpegCutShortHasNoPreview()
    {
        // Orientation 6 with an MPF preview; scan is where the FF DA start-of-scan marker begins,
        // which must be after the file's first byte.
        const QByteArray bytes = test::cameraJpeg(markedPicture(QSize(600, 400)),
            test::CameraJpegOptions { 6, { { test::PreviewPlace::Mpf, QSize(300, 200) } } });
        const qsizetype scan = bytes.indexOf("\xFF\xDA");
        QVERIFY(scan > 0);
        const QString file = path("camera cut short.jpg");
        // Every prefix length from 0 up to two bytes past the start of that marker is tried, and
        // none may give a preview.
        for (qsizetype length = 0; length <= scan + 2; ++length) {
            QVERIFY(test::writeFile(file, bytes.left(length)));
            const auto preview = engine::loadEmbeddedPreview(file.toStdString(), 400, 300);
            QVERIFY2(!preview.ok(), qPrintable(QString::number(length)));
        }
        // The uncut file does give a preview, so the failures above come from the cuts.
        QVERIFY(test::writeFile(file, bytes));
        QVERIFY(engine::loadEmbeddedPreview(file.toStdString(), 400, 300).ok());
    }

    // A JPEG may be decoded at 1/2 or 1/4 of its size when that still covers
    // the size asked for (upright: an EXIF-turned photo is asked about its
    // turned size); other formats ignore the request.
    void reducedJpegDecode()
    {
        const QString jpeg = path("reduce.jpg");
        QVERIFY(test::writeWithVips(test::makePicture(400, 240), jpeg, "[Q=90]"));
        // sizeNeeded is called with the photo's width and height and answers the size the caller
        // needs; askedW records the width it was called with.
        const auto loadNeeding = [](const QString& file, int w, int h, int* askedW = nullptr) {
            engine::LoadOptions o;
            o.sizeNeeded = [=](int width, int) {
                if (askedW)
                    *askedW = width;
                return std::pair { w, h };
            };
            const auto loaded = engine::load(file.toStdString(), o);
            return loaded ? std::pair { loaded->width(), loaded->height() } : std::pair { 0, 0 };
        };
        // 1/4 of 400 x 240 is 100 x 60, enough for 100 x 60; 101 wide needs 1/2, 200 x 120; 1/8
        // would give 50 x 30 but is not used; 201 wide exceeds 1/2 and needs the full size; the
        // PNG always loads whole.
        QCOMPARE(loadNeeding(jpeg, 100, 60), (std::pair { 100, 60 })); // 1/4
        QCOMPARE(loadNeeding(jpeg, 101, 60), (std::pair { 200, 120 })); // 1/2
        QCOMPARE(loadNeeding(jpeg, 50, 30), (std::pair { 100, 60 })); // never 1/8
        QCOMPARE(loadNeeding(jpeg, 201, 10), (std::pair { 400, 240 }));
        QCOMPARE(loadNeeding(m_png, 10, 10), (std::pair { kW, kH }));

        // The same JPEG tagged with orientation 6.
        const QString turned = path("reduce-turned.jpg");
        int code = 0;
        run(imConvert(), { jpeg, "-orient", "RightTop", turned }, &code);
        QCOMPARE(code, 0);
        int askedWidth = 0;
        // The callback sees the upright 240 x 400, and 1/4 of that, 60 x 100, covers the need.
        QCOMPARE(loadNeeding(turned, 60, 100, &askedWidth), (std::pair { 60, 100 }));
        QCOMPARE(askedWidth, 240);
    }

    // A JPEG read as a stream gives the pixels of libvips' own decode, however
    // its strips are asked for: in order on several threads, reaching back
    // further than the rows it keeps, starting half-way, partial rows.
    void streamedJpegMatchesTheFullDecode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("needed"); // width asked for; 0: the full size
        const QString colour = path("stream.jpg");
        QVERIFY(test::writeWithVips(test::makePicture(300, 200), colour, "[Q=90]"));
        const QString grey = path("stream-grey.jpg");
        // A one-band grey JPEG, made through colourspace B_W.
        QVERIFY(test::writeWithVips(
            engine::Image(vipsOf(test::makePicture(300, 200)).colourspace(VIPS_INTERPRETATION_B_W)),
            grey));
        const QString progressive = path("stream-progressive.jpg");
        // [interlace] writes a progressive JPEG.
        QVERIFY(test::writeWithVips(test::makePicture(300, 200), progressive, "[interlace]"));
        // Scaled, libjpeg rounds a size up where libvips rounds it down: the
        // stream decodes a column and a row more than its header holds.
        const QString odd = path("stream-scaled-odd-size-rounds-up.jpg");
        QVERIFY(test::writeWithVips(test::makePicture(301, 203), odd, "[Q=90]"));
        const QString oddGrey = path("stream-scaled-odd-size-rounds-up-grey.jpg");
        QVERIFY(test::writeWithVips(
            engine::Image(vipsOf(test::makePicture(303, 201)).colourspace(VIPS_INTERPRETATION_B_W)),
            oddGrey));
        QTest::newRow("colour") << colour << 0;
        QTest::newRow("grey") << grey << 0;
        QTest::newRow("progressive") << progressive << 0;
        // needed is the width; the height asked for is two thirds of it, 150 giving 100 and 75
        // giving 50.
        QTest::newRow("colour at 1/2") << colour << 150;
        QTest::newRow("odd size at 1/2, rounded up by libjpeg") << odd << 150;
        QTest::newRow("odd size at 1/4, rounded up by libjpeg") << odd << 75;
        QTest::newRow("odd grey size at 1/4, rounded up by libjpeg") << oddGrey << 75;
    }

    void streamedJpegMatchesTheFullDecode()
    {
        QFETCH(QString, file);
        QFETCH(int, needed);
        // decodeNow true gives the reference decoded at once; false gives the lazily streamed
        // image, loaded anew for each use in the loop.
        const auto loaded = [&](bool decodeNow) {
            engine::LoadOptions o;
            o.decodeNow = decodeNow;
            if (needed)
                o.sizeNeeded = [=](int, int) { return std::pair { needed, needed * 2 / 3 }; };
            const auto image = engine::load(file.toStdString(), o);
            return image ? vipsOf(*image) : vips::VImage();
        };
        const vips::VImage reference = loaded(true);
        QVERIFY(reference.width() > 0);
        const int w = reference.width(), h = reference.height();
        // Ways of reading the stream: straight through; a Gaussian blur, which needs rows around
        // each output row; the lower half, starting mid-image; and the middle third of the
        // columns, so only part of each row is wanted.
        const std::vector<std::function<vips::VImage(vips::VImage)>> uses = {
            [](vips::VImage x) { return x; },
            [](vips::VImage x) { return x.gaussblur(6); }, // a margin of 20 rows or so
            [=](vips::VImage x) { return x.extract_area(0, h / 2, w, h - h / 2); },
            [=](vips::VImage x) { return x.extract_area(w / 3, 0, w / 3, h); },
        };
        // Four libvips worker threads ask for strips at the same time; the earlier count is put
        // back after the loop.
        const int threads = vips_concurrency_get();
        vips_concurrency_set(4);
        for (std::size_t i = 0; i < uses.size(); ++i) {
            const vips::VImage streamed = loaded(false);
            QCOMPARE(streamed.width(), w);
            // Casting to int before subtracting keeps negative differences; the largest absolute
            // value is the worst pixel, which must be 0.
            const double worst = (uses[i](streamed).cast(VIPS_FORMAT_INT)
                - uses[i](reference).cast(VIPS_FORMAT_INT))
                                     .abs()
                                     .max();
            QVERIFY2(worst == 0, qPrintable(QStringLiteral("use %1: %2").arg(i).arg(worst)));
        }
        vips_concurrency_set(threads);
    }

    // A JPEG cut short fails when its pixels are read, also when an end
    // marker was put after the cut (libjpeg then fills the rest with grey and
    // only warns that the data segment ended early).
    void truncatedStreamedJpegFailsWhenRead_data()
    {
        QTest::addColumn<QByteArray>("ending");
        QTest::newRow("cut") << QByteArray();
        QTest::newRow("cut, then an end marker") << QByteArray("\xff\xd9", 2);
    }
    void truncatedStreamedJpegFailsWhenRead()
    {
        QFETCH(QByteArray, ending);
        // 256 x 256 at quality 90; the first half of the bytes keeps the header whole.
        QVERIFY(test::writeWithVips(test::makePicture(256, 256), path("whole.jpg"), "[Q=90]"));
        const QByteArray jpg = test::readFile(path("whole.jpg"));
        const QString cut = path("streamed-cut.jpg");
        QVERIFY(test::writeFile(cut, jpg.left(jpg.size() / 2) + ending));
        engine::LoadOptions o;
        o.decodeNow = false;
        const auto loaded = engine::load(cut.toStdString(), o);
        QVERIFY(loaded.ok()); // the header is whole
        vips::VImage pixels = vipsOf(*loaded);
        // Loading was lazy; copy_memory makes libvips compute every pixel, which reaches the cut
        // and throws VError.
        QVERIFY_THROWS_EXCEPTION(vips::VError, pixels.copy_memory());
        // Empties libvips' error buffer so this message does not carry into later errors.
        vips_error_clear();
    }

    // Errors in a JPEG's data that libjpeg decodes past are told through
    // dataErrors and the picture loads; data that ends before the last row
    // fails. Alike for an upright photo streamed row by row and a turned one
    // decoded whole, at a size where the stream takes many strips.
    void jpegDataErrorsAreToldNotFatal_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("errors");
        // Each damage is tried on an upright photo that streams and on a turned one decoded whole.
        for (const bool turned : { false, true }) {
            const char* how = turned ? "turned, decoded whole" : "upright, streamed";
            const auto row = [&](const char* damage, bool loads, bool errors) {
                QTest::addRow("%s, %s", damage, how)
                    << QString(damage) << turned << loads << errors;
            };
            row("none", true, false);
            row("padding before the end marker", true, false);
            row("restart marker with a wrong number", true, true);
            row("restart marker gone", true, true);
            row("cut, then an end marker", false, false);
        }
    }
    void jpegDataErrorsAreToldNotFatal()
    {
        QFETCH(QString, damage);
        QFETCH(bool, turned);
        QFETCH(bool, loads);
        QFETCH(bool, errors);
        const QString whole = path(turned ? "restarts-turned.jpg" : "restarts.jpg");
        // 1300 x 1250 makes the stream take many strips; copy() gives a new image whose
        // orientation can be set to 6 for the turned case.
        vips::VImage picture = vipsOf(test::makePicture(1300, 1250)).copy();
        if (turned)
            picture.set("orientation", 6);
        // A restart marker every 16 MCUs gives the many markers counted below.
        picture.jpegsave(whole.toUtf8().constData(),
            vips::VImage::option()->set("Q", 90)->set("restart_interval", 16));
        QByteArray bytes = test::readFile(whole);
        const qsizetype scan = bytes.indexOf(QByteArray("\xff\xda", 2));
        QList<qsizetype> restarts;
        // From the start of scan on, restart markers are FF followed by D0..D7, found with the
        // mask 0xf8; inside entropy-coded data a data byte FF is always followed by 00, so these
        // pairs are markers.
        for (qsizetype i = scan; i + 1 < bytes.size(); ++i)
            if (uchar(bytes[i]) == 0xff && (uchar(bytes[i + 1]) & 0xf8) == 0xd0)
                restarts << i;
        QVERIFY(restarts.size() > 100);
        // The marker halfway through the scan is the one damaged.
        const qsizetype middle = restarts[restarts.size() / 2];
        // Seven zero bytes go before the final FF D9; a wrong number adds 3 modulo 8, D2 becoming
        // D5 and D6 becoming D1; zeroing the second byte turns the marker into FF 00, a stuffed
        // data byte; the cut keeps 40 bytes past the middle marker and appends FF D9.
        if (damage == "padding before the end marker")
            bytes.insert(bytes.size() - 2, QByteArray(7, '\0'));
        else if (damage == "restart marker with a wrong number")
            bytes[middle + 1] = char(0xd0 + ((uchar(bytes[middle + 1]) - 0xd0 + 3) % 8));
        else if (damage == "restart marker gone")
            bytes[middle + 1] = 0;
        else if (damage == "cut, then an end marker")
            bytes = bytes.left(middle + 40) + QByteArray("\xff\xd9", 2);
        const QString file = path("data-errors.jpg");
        QVERIFY(test::writeFile(file, bytes));

        engine::LoadOptions o;
        // Upright photos stream and turned ones decode at load; dataErrors is a shared flag that
        // starts false and is read after loading.
        o.decodeNow = turned;
        o.dataErrors = std::make_shared<std::atomic<bool>>(false);
        const auto loaded = engine::load(file.toStdString(), o);
        bool decoded = loaded.ok();
        // A streamed photo decodes only when read, so copy_memory forces it and a failure there
        // counts as not loading.
        if (decoded && !turned) {
            try {
                (void)vipsOf(*loaded).copy_memory();
            } catch (const vips::VError&) {
                vips_error_clear();
                decoded = false;
            }
        }
        QCOMPARE(decoded, loads);
        if (loads) {
            // Orientation 6 makes 1300 x 1250 come out 1250 wide.
            QCOMPARE(loaded->width(), turned ? 1250 : 1300);
            QCOMPARE(o.dataErrors->load(), errors);
        }
    }

    void resolutionIsReadOr72()
    {
        // A PNG written without a density reads as 72.
        QCOMPARE(engine::horizontalResolution(*engine::load(m_png.toStdString())), 72.0);
        const QString file = path("dpi.tif");
        // 300 pixels per inch across and 150 down.
        QVERIFY(convertTo(m_png, file, { "-units", "PixelsPerInch", "-density", "300x150" }));
        const auto loaded = engine::load(file.toStdString());
        QVERIFY(loaded.ok());
        QCOMPARE(qRound(engine::horizontalResolution(*loaded)), 300);
        QCOMPARE(qRound(engine::verticalResolution(*loaded)), 150);
    }

    void deepAndOddColourSpacesBecome8BitSrgb_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("convertArgs");
        QTest::newRow("16-bit png") << "deep.png" << QStringList { "-depth", "16" };
        QTest::newRow("cmyk jpeg") << "cmyk.jpg" << QStringList { "-colorspace", "CMYK" };
        QTest::newRow("grey tif") << "grey.tif" << QStringList { "-colorspace", "Gray" };
        QTest::newRow("16-bit tif") << "deep.tif" << QStringList { "-depth", "16" };
        QTest::newRow("float exr") << "float.exr" << QStringList {};
    }

    void deepAndOddColourSpacesBecome8BitSrgb()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, convertArgs);
        const QString file = path(name);
        QVERIFY(convertTo(m_png, file, convertArgs));
        const auto loaded = engine::load(file.toStdString());
        QVERIFY2(loaded.ok(), loaded.reason().c_str());
        // Only the float EXR may keep an alpha band.
        QVERIFY(loaded->bands() == 3 || (name == "float.exr" && loaded->bands() == 4));
        QCOMPARE(vipsOf(*loaded).format(), VIPS_FORMAT_UCHAR);
        // The picture is still recognisable: the red ramp runs left to right.
        const auto base = engine::load(m_png.toStdString());
        // Red band of the leftmost and rightmost 8 columns; the grey TIFF is exempt from the ramp
        // check.
        const vips::VImage left = vipsOf(*loaded).crop(0, 0, 8, kH).extract_band(0);
        const vips::VImage right = vipsOf(*loaded).crop(kW - 8, 0, 8, kH).extract_band(0);
        if (name != "grey.tif")
            QVERIFY2(right.avg() - left.avg() > 100,
                qPrintable(QString::number(right.avg() - left.avg())));
        // The 16-bit files brought to 8 bits stay within 1.5 levels of the base.
        if (name == "deep.png" || name == "deep.tif")
            QVERIFY(test::meanDifference(*loaded, *base) < 1.5);
    }

    void highDynamicRangeIsToneMapped()
    {
        // Radiance values far above 1: a tone-mapped image keeps detail in
        // both the dark and the bright half instead of clipping to white.
        vips::VImage ramp = vips::VImage::xyz(kW, kH).extract_band(0) * (50.0 / kW) + 0.01;
        ramp = vips::VImage::bandjoin({ ramp, ramp, ramp })
                   .cast(VIPS_FORMAT_FLOAT)
                   .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_scRGB));
        const QString file = path("bright.hdr");
        ramp.write_to_file(file.toUtf8().constData());
        const auto loaded = engine::load(file.toStdString());
        QVERIFY2(loaded.ok(), loaded.reason().c_str());
        const vips::VImage g = vipsOf(*loaded).extract_band(1);
        // Green must rise from left to right and stay within 255, and the middle must average
        // below 250, so it is not clipped to white.
        QVERIFY(g.crop(kW - 4, 0, 4, kH).avg() > g.crop(kW / 2, 0, 4, kH).avg());
        QVERIFY(g.crop(kW / 2, 0, 4, kH).avg() > g.crop(0, 0, 4, kH).avg());
        QVERIFY(g.max() <= 255 && g.crop(kW / 2, 0, 4, kH).avg() < 250);
    }

    void pagesAndFrames()
    {
        // 3-page TIFF, 4-frame GIF.
        const QString tif = path("three.tif");
        const QString gif = path("four.gif");
        // m_png given three times as source makes a 3-page TIFF, and four times a 4-frame GIF with
        // a delay of 20 between frames.
        QVERIFY(convertTo(m_png, tif, { m_png, m_png }));
        QVERIFY(convertTo(m_png, gif, { m_png, m_png, m_png, "-set", "delay", "20" }));
        auto info = engine::inspect(tif.toStdString());
        QVERIFY2(info.ok(), info.reason().c_str());
        QCOMPARE(info->pages, 3);
        info = engine::inspect(gif.toStdString());
        QVERIFY(info.ok());
        QCOMPARE(info->pages, 4);
        engine::LoadOptions third;
        // Pages count from 0: page 2 is the TIFF's third, page 3 the GIF's fourth, and page 5 lies
        // past the TIFF's end.
        third.page = 2;
        QVERIFY(engine::load(tif.toStdString(), third).ok());
        third.page = 3;
        QVERIFY(engine::load(gif.toStdString(), third).ok());
        third.page = 5;
        QVERIFY(!engine::load(tif.toStdString(), third).ok());
        // A single JPEG counts as one page.
        QCOMPARE(engine::inspect(m_png.toStdString())->pages, 1);
    }

    void brokenThirdPageFailsAlone()
    {
        // Three pages written uncompressed; the third's strip offset then
        // points beyond the end of the file.
        const QString tif = path("broken3.tif");
        QVERIFY(convertTo(m_png, tif, { m_png, m_png, "-compress", "None" }));
        QByteArray bytes = test::readFile(tif);
        // An uncompressed page is 64 x 48 x 3 = 9216 bytes, so chopping 4608 from the end removes
        // half of the last page.
        bytes.chop(kW * kH * 3 / 2); // the last page loses half its pixels
        QVERIFY(test::writeFile(tif, bytes));
        engine::LoadOptions page;
        page.page = 0;
        // Page 0 still loads; the damage stays with the third page.
        QVERIFY(engine::load(tif.toStdString(), page).ok());
        page.page = 2;
        const auto third = engine::load(tif.toStdString(), page);
        QVERIFY(!third.ok());
    }

    // Pages computed one after another into one store: an earlier page still
    // in use keeps its pixels, and a page computed there equals the page
    // computed lazily (header and metadata included).
    void pagesComputedIntoOneStore()
    {
        // One store receives every page computed with computedInto; b is a's inverse, and
        // withProfile adds a resolution and an EXIF string that must survive.
        engine::PixelStore store;
        const vips::VImage a = vipsOf(test::makePicture(300, 200));
        const vips::VImage b = a.invert().cast(VIPS_FORMAT_UCHAR);
        vips::VImage withProfile = b.copy(vips::VImage::option()->set("xres", 11.8));
        withProfile.set("exif-ifd0-Artist", "Someone");
        const engine::Image first = engine::computedInto(engine::Image(a), store);
        // a is still held by first while second is computed.
        engine::Image second = engine::computedInto(engine::Image(withProfile), store);
        QCOMPARE((vipsOf(first) - a).abs().max(), 0.0);
        QCOMPARE((vipsOf(second) - b).abs().max(), 0.0);
        QCOMPARE(vipsOf(second).xres(), 11.8);
        QCOMPARE(QString::fromUtf8(vipsOf(second).get_string("exif-ifd0-Artist")),
            QStringLiteral("Someone"));
        // Drops the only handle on the second page.
        second = engine::Image();
        // the second page's memory is free again: the third takes it
        const engine::Image third = engine::computedInto(engine::Image(b), store);
        QCOMPARE((vipsOf(third) - b).abs().max(), 0.0);
        // first still holds a's pixels after the third page was computed.
        QCOMPARE((vipsOf(first) - a).abs().max(), 0.0);
    }
};

KELBRIN_TEST_MAIN(EngineLoadTest)
#include "tst_engineload.moc"
