// The hand-written pixel loops against plain references: a lookup table
// against libvips' maplut, the 3 x 3 sharpening, the gaussian blur and the
// cubic reduction against their formulas computed in double precision.
#include "engine/engine.h"
#include "engine/kernels/cpu.h"
#include "engine/kernels/fusion.h"
#include "engine/kernels/gaussian.h"
#include "engine/kernels/mapbytes.h"
#include "engine/kernels/reduce.h"
#include "engine/kernels/sharpen3x3.h"
#include "support/testsupport.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace kelbrin::engine;
using vips::VImage;

namespace {

// Random bytes with `bands` bands (fixed seed), as an image in memory.
VImage noise(int width, int height, int bands)
{
    // Each band gets its own gaussnoise plane with seed 11, 12, and so on, so the bands differ
    // from one another. copy_memory renders the result once, so later reads see the same stored
    // pixels.
    std::vector<VImage> planes;
    for (int b = 0; b < bands; ++b)
        planes.push_back(VImage::gaussnoise(width, height,
            VImage::option()->set("sigma", 70.0)->set("mean", 128.0)->set("seed", 11 + b)));
    return VImage::bandjoin(planes).cast(VIPS_FORMAT_UCHAR).copy_memory();
}

// Copies the pixels as interleaved bytes (band fastest, then x, then y) and frees the libvips
// buffer; the tests index the result as (y * width + x) * bands + b.
std::vector<unsigned char> bytes(const VImage& image)
{
    size_t size = 0;
    void* data = image.cast(VIPS_FORMAT_UCHAR).write_to_memory(&size);
    std::vector<unsigned char> out(
        static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    g_free(data);
    return out;
}

} // namespace

class TestKernels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every slot depends on this succeeding.
    void initTestCase() { QVERIFY(initialise("tst_kernels")); }

    void mapBytesMatchesMaplut_data()
    {
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("shifts"); // empty: a scrambling table
        QTest::addColumn<bool>("avx2");
        for (const bool avx2 : { true, false }) {
            const char* way = avx2 ? "AVX2 where present" : "plain";
            QTest::addRow("grey, %s", way) << 1 << 37 << QList<int> {} << avx2;
            QTest::addRow("rgb, %s", way) << 3 << 64 << QList<int> {} << avx2;
            // With four bands and no shifts, the count at the line below is 1, so a single table
            // must serve all four bands.
            QTest::addRow("rgba, one table for all, %s", way) << 4 << 5 << QList<int> {} << avx2;
            // shifts (brightness, colour balance) take the saturating path
            QTest::addRow("brighter, %s", way) << 3 << 101 << QList<int> { 13 } << avx2;
            QTest::addRow("darker grey, %s", way) << 1 << 300 << QList<int> { -40 } << avx2;
            QTest::addRow("colour balance, %s", way)
                << 3 << 77 << QList<int> { 20, 0, -35 } << avx2;
            QTest::addRow("rgba shifted, %s", way) << 4 << 50 << QList<int> { 100 } << avx2;
        }
    }

    void mapBytesMatchesMaplut()
    {
        QFETCH(int, bands);
        QFETCH(int, width);
        QFETCH(QList<int>, shifts);
        QFETCH(bool, avx2);
        const VImage in = noise(width, 23, bands);
        // Number of tables: one per shift when shifts are given, otherwise one per band, except
        // that four bands share one. For example, colour balance gives 3 tables and rgba shifted
        // gives 1.
        const size_t count = shifts.isEmpty() ? (bands == 4 ? 1 : static_cast<size_t>(bands))
                                              : static_cast<size_t>(shifts.size());
        std::vector<kernels::ByteTable> tables(count);
        std::vector<unsigned char> lut(256 * count);
        for (size_t t = 0; t < count; ++t)
            for (int i = 0; i < 256; ++i) {
                // The scrambling table is (i * (t + 3) + 17 t) mod 256, so table 1 maps 10 to 57.
                // A shifted table clamps i + shift to 0..255, so shift -40 maps 30 to 0.
                const auto v = shifts.isEmpty()
                    ? static_cast<unsigned char>((i * (t + 3) + 17 * t) % 256)
                    : static_cast<unsigned char>(
                        std::clamp(i + shifts[static_cast<qsizetype>(t)], 0, 255));
                tables[t][static_cast<size_t>(i)] = v;
                // maplut takes the tables as a 256 x 1 image with count bands, interleaved, so
                // entry i of table t sits at i * count + t. The tables vector instead keeps each
                // table contiguous.
                lut[static_cast<size_t>(i) * count + t] = v;
            }
        // A one-band LUT in maplut applies to every band, which gives the reference for the
        // shared-table rows.
        const VImage reference = in.maplut(VImage::new_from_memory(
            lut.data(), lut.size(), 256, 1, static_cast<int>(count), VIPS_FORMAT_UCHAR));
        // allowAvx2 is a process-wide switch. The bytes are read before it is turned back on,
        // since the image may only be computed when read. It is restored before any check, so a
        // failing QCOMPARE, which returns from the slot, cannot leave the plain path selected.
        kernels::allowAvx2(avx2);
        const VImage mapped = kernels::mapBytes(in, tables);
        const std::vector<unsigned char> got = bytes(mapped);
        kernels::allowAvx2(true);
        QCOMPARE(mapped.bands(), bands);
        QCOMPARE(mapped.width(), width);
        QVERIFY(got == bytes(reference));
    }

    void sharpenMatchesFormula_data()
    {
        QTest::addColumn<bool>("avx2");
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (const bool avx2 : { true, false }) {
            const char* way = avx2 ? "AVX2 where present" : "plain";
            QTest::addRow("rgb, %s", way) << avx2 << 3 << 41 << 29;
            QTest::addRow("grey, %s", way) << avx2 << 1 << 16 << 9;
            QTest::addRow("one pixel, %s", way) << avx2 << 3 << 1 << 1;
            QTest::addRow("one row, %s", way) << avx2 << 3 << 7 << 1;
        }
    }

    // out = 1.8 c - 0.8 blur, blur by weights (61, 134, 61) / 256 across and
    // down, the outermost pixels repeated beyond the edges.
    void sharpenMatchesFormula()
    {
        QFETCH(bool, avx2);
        QFETCH(int, bands);
        QFETCH(int, width);
        QFETCH(int, height);
        const VImage in = noise(width, height, bands);
        const std::vector<unsigned char> p = bytes(in);
        // Reads a source sample as a double, clamping the coordinates so that positions outside
        // the image repeat the nearest edge pixel.
        const auto at = [&](int x, int y, int b) {
            x = std::clamp(x, 0, width - 1);
            y = std::clamp(y, 0, height - 1);
            return static_cast<double>(p[(static_cast<size_t>(y) * width + x) * bands + b]);
        };
        // The weights sum to 1, so a flat area blurs to itself and sharpens to 1.8 c - 0.8 c = c.
        const double w[3] = { 61 / 256.0, 134 / 256.0, 61 / 256.0 };
        kernels::allowAvx2(avx2);
        const std::vector<unsigned char> got = bytes(kernels::sharpen3x3(in));
        kernels::allowAvx2(true);
        QCOMPARE(got.size(), p.size());
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int b = 0; b < bands; ++b) {
                    double blur = 0;
                    for (int j = -1; j <= 1; ++j)
                        for (int i = -1; i <= 1; ++i)
                            blur += w[j + 1] * w[i + 1] * at(x + i, y + j, b);
                    const double want
                        = std::clamp(std::floor(1.8 * at(x, y, b) - 0.8 * blur + 0.5), 0.0, 255.0);
                    const int g = got[(static_cast<size_t>(y) * width + x) * bands + b];
                    // Tracks the largest error over all samples rather than stopping at the first
                    // mismatch, so the failure message can report it.
                    worst = std::max(worst, static_cast<int>(std::abs(g - want)));
                }
        // single-precision rounding may tip a value sitting on a half
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("off by %1").arg(worst)));
    }

    void reduceMatchesFormula_data()
    {
        QTest::addColumn<bool>("avx2");
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("inW");
        QTest::addColumn<int>("inH");
        QTest::addColumn<int>("outW");
        QTest::addColumn<int>("outH");
        for (const bool avx2 : { true, false }) {
            const char* way = avx2 ? "AVX2 where present" : "plain";
            // 150 / 40 = 3.75 across and 97 / 26 ≈ 3.73 down.
            QTest::addRow("rgb, 3.75 times smaller, %s", way) << avx2 << 3 << 150 << 97 << 40 << 26;
            // With the width unchanged the scale across is 1, and the cubic is 1 at offset 0 and 0
            // at ±1, so the across pass must leave the pixels as they are.
            QTest::addRow("rgb, one way only, %s", way) << avx2 << 3 << 61 << 40 << 61 << 13;
            QTest::addRow("grey, slightly smaller, %s", way) << avx2 << 1 << 53 << 35 << 50 << 34;
            // 300 / 7 ≈ 42.9, so each output column draws on roughly 4 × 42.9 ≈ 171 input columns.
            QTest::addRow("wide, many taps, %s", way) << avx2 << 3 << 300 << 8 << 7 << 3;
            QTest::addRow("to one pixel, %s", way) << avx2 << 3 << 33 << 21 << 1 << 1;
            QTest::addRow("one column, %s", way) << avx2 << 3 << 1 << 40 << 1 << 9;
            QTest::addRow("four bands, %s", way) << avx2 << 4 << 70 << 30 << 33 << 11;
        }
    }

    // Catmull-Rom stretched by the reduction factor, centres aligned, taps
    // beyond the edges on the outermost pixel, columns then rows.
    void reduceMatchesFormula()
    {
        QFETCH(bool, avx2);
        QFETCH(int, bands);
        QFETCH(int, inW);
        QFETCH(int, inH);
        QFETCH(int, outW);
        QFETCH(int, outH);
        const VImage in = noise(inW, inH, bands);
        const std::vector<unsigned char> p = bytes(in);
        // The cubic is 1 at 0, 0 at every other integer, and 0 from a distance of 2 onward.
        const auto cubic = [](double x) {
            x = std::abs(x);
            return x < 1 ? 1.5 * x * x * x - 2.5 * x * x + 1
                         : (x < 2 ? -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2 : 0.0);
        };
        // weights[o][i] for input index i
        const auto weights = [&](int n, int out) {
            // A dense out × n matrix: row o holds the weight of every input index for output o,
            // mostly zeros.
            std::vector<std::vector<double>> w(
                static_cast<size_t>(out), std::vector<double>(static_cast<size_t>(n), 0.0));
            const double scale = double(n) / out;
            for (int o = 0; o < out; ++o) {
                // For n = 150 and out = 40 the scale is 3.75, and output 0 centres on input
                // position 0.5 × 3.75 - 0.5 = 1.375.
                const double centre = (o + 0.5) * scale - 0.5;
                double sum = 0;
                // Taps lie strictly within centre ± 2 × scale. For centre 1.375 and scale 3.75, i
                // runs from floor(-6.125) + 1 = -6 up to 8.
                for (int i = int(std::floor(centre - 2 * scale)) + 1; i < centre + 2 * scale; ++i) {
                    const double v = cubic((i - centre) / scale);
                    // A tap outside 0..n-1 adds its weight to the nearest edge pixel, which models
                    // repeating the edge.
                    w[static_cast<size_t>(o)][static_cast<size_t>(std::clamp(i, 0, n - 1))] += v;
                    sum += v;
                }
                // Dividing by the sum makes each row total 1, so a flat input stays flat even
                // where taps were folded onto the edge.
                for (double& v : w[static_cast<size_t>(o)])
                    v /= sum;
            }
            return w;
        };
        const auto across = weights(inW, outW);
        const auto down = weights(inH, outH);
        kernels::allowAvx2(avx2);
        const VImage reduced = kernels::reduce(in, outW, outH);
        const std::vector<unsigned char> got = bytes(reduced);
        kernels::allowAvx2(true);
        QCOMPARE(reduced.width(), outW);
        QCOMPARE(reduced.height(), outH);
        int worst = 0;
        for (int y = 0; y < outH; ++y)
            for (int x = 0; x < outW; ++x)
                for (int b = 0; b < bands; ++b) {
                    double v = 0;
                    for (int j = 0; j < inH; ++j) {
                        const double wy = down[static_cast<size_t>(y)][static_cast<size_t>(j)];
                        // Rows with no down weight contribute nothing, so the inner loop is
                        // skipped for them.
                        if (wy == 0)
                            continue;
                        for (int i = 0; i < inW; ++i)
                            v += wy * across[static_cast<size_t>(x)][static_cast<size_t>(i)]
                                * p[(static_cast<size_t>(j) * inW + i) * bands + b];
                    }
                    const double want = std::clamp(std::floor(v + 0.5), 0.0, 255.0);
                    const int g = got[(static_cast<size_t>(y) * outW + x) * bands + b];
                    worst = std::max(worst, static_cast<int>(std::abs(g - want)));
                }
        // fixed-point weights and the rounding between the passes
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("off by %1").arg(worst)));
        // Asking for a larger output than the input must throw VError.
        QVERIFY_THROWS_EXCEPTION(vips::VError, kernels::reduce(in, inW + 1, inH));
    }

    // A table pass right after a sharpening is done by the sharpening, with
    // the pixels of the two passes; two table passes become one. The
    // records of what produced an image go with the image.
    void tablesJoinTheSharpening()
    {
        // The count is taken before the inner scope. Once every image in that scope is destroyed,
        // the count must return to this value, which shows that the records are released with
        // their images.
        const std::size_t before = kernels::producersRemembered();
        {
            const VImage in = noise(97, 41, 3);
            kernels::ByteTable brighter {};
            kernels::ByteTable curve {};
            for (int i = 0; i < 256; ++i) {
                brighter[static_cast<size_t>(i)]
                    = static_cast<unsigned char>(std::min(255, i + 13));
                curve[static_cast<size_t>(i)] = static_cast<unsigned char>(i * i / 255);
            }
            const VImage sharpened = kernels::sharpen3x3(in);
            // The two-pass reference applies a separate maplut to the rendered sharpening.
            const VImage twoPasses = sharpened.copy_memory().maplut(
                VImage::new_from_memory(brighter.data(), 256, 256, 1, 1, VIPS_FORMAT_UCHAR));
            const VImage joined = kernels::mapBytes(sharpened, { brighter });
            // The table pass must yield a new image, not alter the sharpened one.
            QVERIFY(joined.get_image() != sharpened.get_image());
            const auto record = kernels::producerOf(joined);
            // A record with entries in after is how the test detects that the table was taken into
            // the sharpening.
            QVERIFY(record && !record->after.empty());
            QVERIFY(bytes(joined) == bytes(twoPasses));

            const VImage threePasses = twoPasses.maplut(
                VImage::new_from_memory(curve.data(), 256, 256, 1, 1, VIPS_FORMAT_UCHAR));
            // A second table on the joined image must still equal three separate passes.
            QVERIFY(bytes(kernels::mapBytes(joined, { curve })) == bytes(threePasses));
            QVERIFY(kernels::producersRemembered() > before);

            const VImage tabled = kernels::mapBytes(in, { brighter });
            const VImage twice = kernels::mapBytes(tabled, { curve });
            const auto both = kernels::producerOf(twice);
            // Two table passes on an unsharpened image must yield one record that does not sharpen
            // and names the original image as its source, so the passes were merged rather than
            // stacked.
            QVERIFY(both && !both->sharpens && both->source.get_image() == in.get_image());
            QVERIFY(bytes(twice)
                == bytes(tabled.copy_memory().maplut(
                    VImage::new_from_memory(curve.data(), 256, 256, 1, 1, VIPS_FORMAT_UCHAR))));
        }
        QCOMPARE(kernels::producersRemembered(), before);
    }

    // The AVX2 loops are the plain loops, sample for sample.
    void plainAndAvx2Agree()
    {
        const VImage in = noise(203, 57, 3);
        // Runs the work on the plain path, then on the AVX2 path, and demands byte-for-byte
        // equality. Each result is read while its setting is active, and the switch ends at true.
        const auto both = [&](const std::function<VImage()>& run) {
            kernels::allowAvx2(false);
            const std::vector<unsigned char> plain = bytes(run());
            kernels::allowAvx2(true);
            return plain == bytes(run());
        };
        QVERIFY(both([&] { return kernels::sharpen3x3(in); }));
        // 203 / 57 and 57 / 16 are both about 3.56.
        QVERIFY(both([&] { return kernels::reduce(in, 57, 16); }));
    }

    // The radii the effects use at every photo size, among them those whose
    // libvips integer masks moved a flat 200 to 196 (sigma 1.248, a 1300 px
    // photo) and to 202 (sigma 3).
    void gaussianWeightsSumToOne_data()
    {
        QTest::addColumn<double>("sigma");
        for (const double sigma :
            { 0.8, 1.0, 1.2, 1.248, 1.5625, 2.5, 3.0, 3.072, 4.0, 6.25, 20.0, 40.0 })
            QTest::addRow("sigma %g", sigma) << sigma;
        // These three rows reach only the sum and ordering checks: the libvips width comparison
        // needs sigma > 0, which NaN also fails.
        QTest::newRow("too small for a neighbour") << 0.3;
        QTest::newRow("zero") << 0.0;
        QTest::newRow("NaN") << std::nan("");
    }
    void gaussianWeightsSumToOne()
    {
        QFETCH(double, sigma);
        const std::vector<std::uint16_t> w = kernels::gaussianWeights(sigma);
        // Only the centre and one side are stored, so the total is w[0] plus twice each other
        // weight. Together with the division by 4096² below, this treats 4096 as one.
        int sum = w[0];
        for (size_t k = 1; k < w.size(); ++k) {
            sum += 2 * w[k];
            QVERIFY(w[k] <= w[k - 1]); // falls away from the centre
        }
        QCOMPARE(sum, 4096);
        if (sigma > 0) // the extent libvips gives the same sigma: the same strength
            QCOMPARE(int(2 * w.size() - 1),
                VImage::gaussmat(sigma, 0.2,
                    VImage::option()
                        ->set("separable", true)
                        ->set("precision", VIPS_PRECISION_INTEGER))
                    .width());
    }

    void gaussianBlurMatchesFormula_data()
    {
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("sigma");
        QTest::addColumn<bool>("avx2");
        for (const bool avx2 : { true, false }) {
            const char* way = avx2 ? "AVX2 where present" : "plain";
            QTest::addRow("colour, sigma 1.248, %s", way) << 3 << 61 << 47 << 1.248 << avx2;
            QTest::addRow("colour, sigma 3, %s", way) << 3 << 61 << 47 << 3.0 << avx2;
            QTest::addRow("grey, narrower than the mask, %s", way) << 1 << 5 << 40 << 4.0 << avx2;
            // A 1 × 1 image means every tap falls outside the image and repeats the only pixel.
            QTest::addRow("with alpha, 1 x 1, %s", way) << 4 << 1 << 1 << 2.0 << avx2;
        }
    }
    void gaussianBlurMatchesFormula()
    {
        QFETCH(int, bands);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, sigma);
        QFETCH(bool, avx2);
        const VImage in = noise(width, height, bands);
        kernels::allowAvx2(avx2);
        // copy_memory computes the pixels while the chosen path is still selected.
        const VImage out = kernels::gaussianBlur(in, sigma).copy_memory();
        kernels::allowAvx2(true);
        // the formula: the same weights in double precision, edges repeated
        const std::vector<std::uint16_t> w = kernels::gaussianWeights(sigma);
        // r is the half-width: taps run from -r to r in each direction.
        const int r = static_cast<int>(w.size()) - 1;
        const std::vector<unsigned char> source = bytes(in);
        const std::vector<unsigned char> result = bytes(out);
        const auto at = [&](int x, int y, int b) {
            x = std::clamp(x, 0, width - 1);
            y = std::clamp(y, 0, height - 1);
            return double(source[static_cast<size_t>((y * width + x) * bands + b)]);
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int b = 0; b < bands; ++b) {
                    double sum = 0;
                    for (int j = -r; j <= r; ++j)
                        for (int i = -r; i <= r; ++i)
                            sum += w[static_cast<size_t>(std::abs(i))]
                                * w[static_cast<size_t>(std::abs(j))] * at(x + i, y + j, b);
                    // Each of the two passes scales by 4096, so the sum is divided by 4096² and
                    // rounded half up. Unlike sharpen and reduce, the match here must be exact.
                    const double expected = std::floor(sum / (4096.0 * 4096.0) + 0.5);
                    QCOMPARE(
                        double(result[static_cast<size_t>((y * width + x) * bands + b)]), expected);
                }
    }

    // They stream: a strip at the bottom of a large image computes without
    // the rest of it, and a flat image stays flat up to its edges.
    void flatStaysFlat()
    {
        // A 3000 × 2000 image holding (10, 128, 250) in every pixel; new_from_image builds the
        // constant image at the size of black.
        const VImage flat = VImage::black(3000, 2000, VImage::option()->set("bands", 3))
                                .new_from_image(std::vector<double> { 10, 128, 250 });
        const VImage sharpened = kernels::sharpen3x3(flat);
        // If every band keeps its value the minimum is 10 and the maximum 250, so min equals max -
        // 240.
        QCOMPARE(sharpened.min(), sharpened.max() - 240.0);
        // The bottom-right corner exercises the edges and the computing of a small strip of a
        // large image.
        const VImage corner = sharpened.crop(2990, 1990, 10, 10);
        QCOMPARE(corner.extract_band(0).min(), 10.0);
        QCOMPARE(corner.extract_band(2).max(), 250.0);
        kernels::ByteTable invert {};
        for (int i = 0; i < 256; ++i)
            invert[static_cast<size_t>(i)] = static_cast<unsigned char>(255 - i);
        // Inverting (10, 128, 250) gives (245, 127, 5), so the maximum over the pixel is 245.
        QCOMPARE(kernels::mapBytes(flat, { invert }).crop(2999, 1999, 1, 1).max(), 245.0);
        for (const double sigma : { 1.248, 3.0, 20.0 }) {
            const VImage blurred = kernels::gaussianBlur(flat, sigma);
            // Weights summing to 4096 keep each band's constant: band 0 stays 10, band 1 stays 128
            // and band 2 stays 250.
            QCOMPARE(blurred.extract_band(0).min(), 10.0);
            QCOMPARE(blurred.extract_band(1).max(), 128.0);
            QCOMPARE(blurred.extract_band(2).min(), 250.0);
        }
    }
};

KELBRIN_TEST_MAIN(TestKernels)
#include "tst_kernels.moc"
