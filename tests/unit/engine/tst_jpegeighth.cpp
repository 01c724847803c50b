// The quick 1/8 JPEG decoder: libjpeg's pixels at 1/8, to the bit, on
// several threads that start in the middle of the data on a guess; nothing
// for what it does not read, so that libjpeg answers instead.
#include "engine/jpegeighth.h"
#include "engine/load.h"
#include "engine/vipsimage.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace kelbrin;
using kelbrin::engine::internal::decodeJpegEighth;
using kelbrin::engine::internal::EighthPixels;

namespace {

// A picture with grain, so that its JPEG data is large enough to be split
// into several parts (at least 256 KB each).
engine::Image grainy(int width, int height)
{
    const vips::VImage base = vipsOf(test::makePicture(width, height));
    const vips::VImage noise = vips::VImage::gaussnoise(width, height,
        vips::VImage::option()->set("sigma", 40.0)->set("mean", 0.0)->set("seed", 1));
    return engine::Image(
        (base + noise)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .copy_memory());
}

std::vector<std::uint8_t> bytesOf(const QString& path)
{
    const QByteArray data = test::readFile(path);
    return { data.begin(), data.end() };
}

// libjpeg's own decode at 1/8, through libvips, which rounds its size down
// where libjpeg rounds up.
vips::VImage libjpegEighth(const QString& path)
{
    return vips::VImage::new_from_file(
        path.toUtf8().constData(), vips::VImage::option()->set("shrink", 8))
        .copy_memory();
}

// The largest difference of our pixels from libjpeg's, over libjpeg's
// (libvips') size.
int difference(const EighthPixels& ours, const vips::VImage& reference)
{
    const auto* ref = static_cast<const std::uint8_t*>(reference.data());
    int worst = 0;
    const int b = reference.bands();
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width() * b; ++x)
            worst = std::max(worst,
                std::abs(
                    int(ours.bytes[std::size_t(y) * std::size_t(ours.width * b) + std::size_t(x)])
                    - int(ref[std::size_t(y) * std::size_t(reference.width() * b)
                        + std::size_t(x)])));
    return worst;
}

} // namespace

class JpegEighthTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Files the fuzz target found faults with (tests/fuzz/regressions): a
    // Huffman table written past its end, a code and value longer than the
    // bits at hand, chroma coefficients beyond libjpeg's 16-bit vector code.
    // Each is refused, or decoded to libjpeg's pixels; a sanitizer build
    // (scripts/fuzz.sh replays them) sees any read or write out of bounds.
    void filesThatFoundFaultsAreLibjpegsOrNothing_data()
    {
        QTest::addColumn<QString>("file");
        const QDir folder(QStringLiteral(KELBRIN_SOURCE_DIR "/tests/fuzz/regressions"));
        const QStringList files = folder.entryList({ QStringLiteral("eighth-*.jpg") }, QDir::Files);
        QVERIFY(files.size() >= 3);
        for (const QString& name : files)
            QTest::newRow(qPrintable(name)) << folder.filePath(name);
    }
    void filesThatFoundFaultsAreLibjpegsOrNothing()
    {
        QFETCH(QString, file);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        const std::optional<EighthPixels> one = decodeJpegEighth(data, 1);
        const std::optional<EighthPixels> four = decodeJpegEighth(data, 4, nullptr, 16);
        QCOMPARE(one.has_value(), four.has_value());
        if (!one)
            return;
        QVERIFY(one->bytes == four->bytes);
        QCOMPARE(difference(*one, libjpegEighth(file)), 0);
    }

    // A Huffman table with more codes of a length than the length has (three
    // one-bit codes): refused before any of them is entered in the lookup
    // tables, whose room is for real codes only (found by the fuzz target,
    // a write past the tables' end).
    void huffmanTableWithTooManyCodesIsRefused()
    {
        const QString file = path(QStringLiteral("too-many-codes.jpg"));
        QVERIFY(test::writeWithVips(grainy(64, 48), file, "[Q=90,optimize-coding=false]"));
        QByteArray bytes = test::readFile(file);
        const qsizetype table = bytes.indexOf("\xff\xc4");
        QVERIFY(table > 0);
        // the first table's code counts for lengths 1 to 16, its 12 symbols kept
        const char counts[16] = { 3, 0, 3, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0 };
        bytes.replace(table + 5, 16, QByteArray(counts, 16));
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        QVERIFY(!decodeJpegEighth(data, 1));
        QVERIFY(!decodeJpegEighth(data, 4, nullptr, 16));
    }

    void matchesLibjpeg_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("restarts"); // the data has restart markers

        const vips::VImage picture = vipsOf(grainy(1600, 1200));
        const vips::VImage grey = picture.colourspace(VIPS_INTERPRETATION_B_W);
        const auto save = [&](const QString& name, const QString& options,
                              const vips::VImage& image) {
            const QString file = path(name);
            return test::writeWithVips(engine::Image(image), file, options) ? file : QString();
        };
        const auto convert = [&](const QString& name, const QStringList& options) {
            const QString from = save(name + ".png", QString(), picture);
            const QString file = path(name);
            int code = 0;
            test::run(
                test::imConvert(), QStringList { from } + options + QStringList { file }, &code);
            return code == 0 ? file : QString();
        };

        QTest::newRow("4:4:4") << save("444.jpg", "[Q=95,subsample-mode=off]", picture) << false;
        QTest::newRow("grey") << save("grey.jpg", "[Q=95]", grey) << false;
        QTest::newRow("4:2:2") << convert(
            "422.jpg", { "-sampling-factor", "2x1", "-quality", "95" })
                               << false;
        QTest::newRow("4:4:0") << convert(
            "440.jpg", { "-sampling-factor", "1x2", "-quality", "95" })
                               << false;
        QTest::newRow("optimised Huffman tables")
            << save("optimised.jpg", "[Q=95,subsample-mode=off,optimize-coding]", picture) << false;
        QTest::newRow("restart markers every MCU")
            << save("restart-1.jpg", "[Q=95,subsample-mode=off,restart-interval=1]", picture)
            << true;
        QTest::newRow("grey, restart markers every 7 blocks")
            << save("grey-restart-7.jpg", "[Q=95,restart-interval=7]", grey) << true;
        QTest::newRow("odd size, rounded up by libjpeg") << save(
            "odd-size-rounds-up.jpg", "[Q=95,subsample-mode=off]", picture.crop(0, 0, 1599, 1197))
                                                         << false;
        QTest::newRow("4:2:0, chroma by libjpeg's 2 x 2 transform")
            << save("420.jpg", "[Q=95,subsample-mode=on]", picture) << false;
        QTest::newRow("4:2:0, odd size, restart markers") << save("420-odd-restart.jpg",
            "[Q=90,subsample-mode=on,restart-interval=5]", picture.crop(0, 0, 1591, 1195))
                                                          << true;
    }

    void matchesLibjpeg()
    {
        QFETCH(QString, file);
        QFETCH(bool, restarts);
        QVERIFY(!file.isEmpty());
        QCOMPARE(test::readFile(file).contains(QByteArray("\xff\xdd", 2)), restarts);
        const vips::VImage reference = libjpegEighth(file);
        for (const int threads : { 1, 4 }) {
            std::uint64_t taken = 0;
            const std::optional<EighthPixels> ours
                = decodeJpegEighth(bytesOf(file), threads, &taken);
            QVERIFY2(ours, qPrintable(QStringLiteral("%1 threads: not decoded").arg(threads)));
            QCOMPARE(ours->bands, reference.bands());
            // libjpeg's size rounds up
            const vips::VImage header = vips::VImage::new_from_file(file.toUtf8().constData());
            QCOMPARE(ours->width, (header.width() + 7) / 8);
            QCOMPARE(ours->height, (header.height() + 7) / 8);
            QVERIFY2(difference(*ours, reference) == 0,
                qPrintable(QStringLiteral("%1 threads: pixels differ").arg(threads)));
            // on four threads, three of the four parts come from guesses
            // that fell into step (a file with restart markers needs none)
            const auto pixels = std::uint64_t(ours->width) * std::uint64_t(ours->height);
            if (threads == 4 && !restarts)
                QVERIFY2(taken >= pixels / 2, qPrintable(QString::number(taken)));
            else
                QCOMPARE(taken, std::uint64_t(0));
        }
    }

    // A file cut short, or damaged so that its data is no longer blocks, is
    // left to libjpeg; damage that still reads as blocks gives libjpeg's
    // pixels (never pixels taken from a guess that libjpeg would not make).
    void damagedDataIsLibjpegsOrNothing()
    {
        const QString file = path("whole.jpg");
        QVERIFY(test::writeWithVips(grainy(1600, 1200), file, "[Q=95,subsample-mode=off]"));
        const std::vector<std::uint8_t> whole = bytesOf(file);
        QVERIFY(decodeJpegEighth(whole, 4));

        std::vector<std::uint8_t> cut(
            whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
        QVERIFY(!decodeJpegEighth(cut, 4));
        cut.push_back(0xFF);
        cut.push_back(0xD9); // an end marker put after the cut
        QVERIFY(!decodeJpegEighth(cut, 4));

        int refused = 0;
        for (int i = 1; i < 10; ++i) {
            std::vector<std::uint8_t> damaged = whole;
            const std::size_t at = damaged.size() * std::size_t(i) / 10;
            for (std::size_t k = at; k < at + 16; ++k)
                damaged[k] = damaged[k] == 0x5A ? 0x3C : 0x5A; // never a marker
            const std::optional<EighthPixels> ours = decodeJpegEighth(damaged, 4);
            if (!ours) {
                ++refused;
                continue;
            }
            const QString copy = path(QStringLiteral("damaged-%1.jpg").arg(i));
            QVERIFY(test::writeFile(copy,
                QByteArray(
                    reinterpret_cast<const char*>(damaged.data()), qsizetype(damaged.size()))));
            QCOMPARE(difference(*ours, libjpegEighth(copy)), 0);
        }
        QVERIFY(refused > 0); // most such damage is no longer blocks
    }

    void leavesToLibjpegWhatItDoesNotRead_data()
    {
        QTest::addColumn<QString>("file");
        const engine::Image picture = test::makePicture(96, 64);
        const QString progressive = path("progressive.jpg");
        QVERIFY(test::writeWithVips(picture, progressive, "[interlace]"));
        const QString cmyk = path("cmyk.jpg");
        QVERIFY(test::writeWithVips(picture, path("cmyk.png")));
        int code = 0;
        test::run(test::imConvert(), { path("cmyk.png"), "-colorspace", "CMYK", cmyk }, &code);
        QCOMPARE(code, 0);
        const QString png = path("not-a-jpeg.png");
        QVERIFY(test::writeWithVips(picture, png));
        QTest::newRow("progressive") << progressive;
        QTest::newRow("CMYK") << cmyk;
        QTest::newRow("not a JPEG") << png;
    }
    void leavesToLibjpegWhatItDoesNotRead()
    {
        QFETCH(QString, file);
        QVERIFY(!decodeJpegEighth(bytesOf(file), 2));
        QVERIFY(!decodeJpegEighth({}, 2));
    }

    // Through the loader, a quick look at 1/8 gives what libjpeg's decode
    // gives, colour profile and all: a progressive JPEG holds the same
    // coefficients as the baseline one, and goes to libjpeg.
    void loaderGivesWhatLibjpegGives_data()
    {
        QTest::addColumn<QString>("baseline");
        QTest::addColumn<QString>("progressive");
        QTest::addColumn<bool>("profile"); // an ICC profile is embedded
        const vips::VImage picture = vipsOf(grainy(1600, 1200));
        const auto pair = [&](const QString& name, const vips::VImage& image,
                              const QString& options) {
            const QString a = path(name + "-baseline.jpg");
            const QString b = path(name + "-progressive.jpg");
            const bool ok = test::writeWithVips(engine::Image(image), a, "[" + options + "]")
                && test::writeWithVips(engine::Image(image), b, "[interlace," + options + "]");
            QTest::newRow(qPrintable(name))
                << (ok ? a : QString()) << b << (image.get_typeof("icc-profile-data") != 0);
        };
        pair("display P3 profile, 4:2:0", picture.icc_transform("p3"), "Q=90,subsample-mode=on");
        pair("grey", picture.colourspace(VIPS_INTERPRETATION_B_W), "Q=90");
        pair("4:4:4, restart markers", picture, "Q=90,subsample-mode=off,restart-interval=3");
    }
    void loaderGivesWhatLibjpegGives()
    {
        QFETCH(QString, baseline);
        QFETCH(QString, progressive);
        QFETCH(bool, profile);
        QVERIFY(!baseline.isEmpty());
        const auto quickLook = [](const QString& file) {
            engine::LoadOptions options;
            options.jpegShrinkLimit = 8;
            options.sizeNeeded = [](int, int) { return std::pair { 100, 100 }; };
            const auto loaded = engine::load(file.toStdString(), options);
            return loaded ? vipsOf(*loaded) : vips::VImage();
        };
        const vips::VImage ours = quickLook(baseline);
        const vips::VImage libjpeg = quickLook(progressive);
        QCOMPARE(ours.width(), 200);
        QCOMPARE(ours.width(), libjpeg.width());
        QCOMPARE(ours.height(), libjpeg.height());
        QCOMPARE(ours.bands(), libjpeg.bands());
        QCOMPARE((ours.cast(VIPS_FORMAT_INT) - libjpeg.cast(VIPS_FORMAT_INT)).abs().max(), 0.0);
        // the metadata comes along: profile, EXIF, resolution
        for (const char* field : { "icc-profile-data", "exif-data" }) {
            QCOMPARE(ours.get_typeof(field), libjpeg.get_typeof(field));
            if (ours.get_typeof(field) != 0) {
                size_t a = 0, b = 0;
                const void* x = ours.get_blob(field, &a);
                const void* y = libjpeg.get_blob(field, &b);
                QCOMPARE(QByteArray(static_cast<const char*>(x), qsizetype(a)),
                    QByteArray(static_cast<const char*>(y), qsizetype(b)));
            }
        }
        QCOMPARE(ours.xres(), libjpeg.xres());
        QCOMPARE(ours.get_typeof("icc-profile-data") != 0, profile);
    }

    // Through the loader, a quick look at 1/8 is the photo turned upright
    // with its metadata, as libjpeg's decode would give it, for every EXIF
    // orientation.
    void loaderTurnsTheQuickLookUpright_data()
    {
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<int>("width"); // of the upright quick look
        for (const char* name : { "TopLeft", "TopRight", "BottomRight", "BottomLeft" })
            QTest::newRow(name) << QString::fromLatin1(name) << 200;
        for (const char* name : { "LeftTop", "RightTop", "RightBottom", "LeftBottom" })
            QTest::newRow(name) << QString::fromLatin1(name) << 150;
    }
    void loaderTurnsTheQuickLookUpright()
    {
        QFETCH(QString, orientation);
        QFETCH(int, width);
        const QString plain = path("upright.jpg");
        if (!QFile::exists(plain))
            QVERIFY(test::writeWithVips(grainy(1600, 1200), plain, "[Q=95,subsample-mode=off]"));
        const QString turned = path(orientation + ".jpg");
        int code = 0;
        test::run(test::imConvert(), { plain, "-orient", orientation, turned }, &code);
        QCOMPARE(code, 0);
        engine::LoadOptions options;
        options.jpegShrinkLimit = 8;
        options.sizeNeeded = [](int, int) { return std::pair { 100, 100 }; };
        const auto loaded = engine::load(turned.toStdString(), options);
        QVERIFY(loaded.ok());
        const vips::VImage reference = vips::VImage::new_from_file(turned.toUtf8().constData(),
            vips::VImage::option()->set("shrink", 8)->set("autorotate", true));
        QCOMPARE(loaded->width(), width);
        QCOMPARE(loaded->width(), reference.width());
        QCOMPARE(loaded->height(), reference.height());
        const double worst
            = (vipsOf(*loaded).cast(VIPS_FORMAT_INT) - reference.cast(VIPS_FORMAT_INT)).abs().max();
        QCOMPARE(worst, 0.0);
    }
};

KELBRIN_TEST_MAIN(JpegEighthTest)
#include "tst_jpegeighth.moc"
