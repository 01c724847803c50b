// The effect and colour operations: each changes the picture the way its
// comment says, keeps the 8-bit sRGB form, keeps alpha, and repeats exactly.
#include "engine/effects/effects.h"
#include "fixtures.h"
#include "support/testsupport.h"

#include <QTest>

#include <functional>
#include <map>

using namespace kelbrin::engine;
using namespace kelbrin::test::fx;

using Operation = std::function<Result<Image>(const Image&)>;
// Registers the function type with Qt's meta-type system, so it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(Operation)

namespace {

// Every operation of the family with a typical setting, and whether it moves
// pixels (a distortion moves alpha with them).
struct Entry {
    // Used as the data-row tag and as the failure message.
    const char* name;
    Operation apply;
    // When true the tests check that a uniform alpha stays uniform instead of expecting the alpha
    // band to be unchanged.
    bool movesPixels;
};

// Three tests walk this list: the data-driven form test, the tiny-image test and the thread-count
// test, so an operation added here is checked by all of them. Operations that take a level are
// wrapped in a lambda that fixes a typical setting.
std::vector<Entry> everyOperation()
{
    return {
        { "blur", applyBlur, false },
        { "smooth", applySmooth, false },
        { "sharpen", applySharpen, false },
        { "edge enhance", applyEdgeEnhance, false },
        { "soften", [](const Image& i) { return applySoften(i, 50); }, false },
        { "dilate", applyDilate, false },
        { "erode", applyErode, false },
        { "despeckle", applyDespeckle, false },
        { "emboss",
            [](const Image& i) {
                // Mid-grey, fully opaque base colour for the emboss.
                return applyEmboss(i, { 128, 128, 128, 255 });
            },
            false },
        { "relief", applyRelief, false },
        { "aqua", applyAqua, false },
        { "grayscale", applyGrayscale, false },
        { "negative", applyNegative, false },
        { "sepia", applySepia, false },
        { "fire", applyFire, false },
        { "red eye", applyRedEyeCorrection, false },
        { "brightness", [](const Image& i) { return adjustBrightness(i, 20); }, false },
        { "contrast", [](const Image& i) { return adjustContrast(i, 20); }, false },
        { "gamma", [](const Image& i) { return adjustGamma(i, 20); }, false },
        { "colour balance", [](const Image& i) { return adjustColorBalance(i, 10, -10, 5); },
            false },
        { "hue saturation", [](const Image& i) { return adjustHueSaturation(i, 20, 20, 10); },
            false },
        { "pixelize", applyPixelize, false },
        { "scanline", applyScanLine, false },
        { "noise", applyNoise, false },
        { "black and white 1", [](const Image& i) { return convertToBlackAndWhite(i, 1); }, false },
        { "black and white 2", [](const Image& i) { return convertToBlackAndWhite(i, 2); }, false },
        { "black and white 3", [](const Image& i) { return convertToBlackAndWhite(i, 3); }, false },
        { "diffuse", applyDiffuse, true },
        { "mirror rounded", applyMirrorRounded, true },
        { "swirl", [](const Image& i) { return applySwirl(i, 50); }, true },
        { "twirl", [](const Image& i) { return applyTwirl(i, 50); }, true },
    };
}

Image withSpeck(const Image& base, int x, int y, double value)
{
    // A 1 x 1 rectangle of the same value in all three bands.
    return withRect(base, x, y, 1, 1, { value, value, value });
}

// A horizontal step: dark on the left half, light on the right, plus grain.
Image step(int width = 64, int height = 32, double grain = 3.0)
{
    // Band 0 of xyz holds each pixel's x coordinate.
    const VImage x = VImage::xyz(width, height)[0];
    // Columns left of width / 2 become 60 and the rest 190, so with width 64 the step lies between
    // x = 31 and x = 32; the float cast lets the grain be added without clipping first.
    VImage grey = (x < width / 2)
                      .ifthenelse(std::vector<double> { 60 }, std::vector<double> { 190 })
                      .cast(VIPS_FORMAT_FLOAT);
    // Grain 0 gives an image with exactly two values, which tests use to check exact pixels.
    if (grain > 0)
        grey = grey
            + VImage::gaussnoise(width, height,
                VImage::option()->set("sigma", grain)->set("mean", 0.0)->set("seed", 3));
    // The same grey goes into all three bands.
    return asSrgb(VImage::bandjoin({ grey, grey, grey }));
}

// Every pixel of the image equals the first one, in every band.
bool uniform(const VImage& image)
{
    // getpoint gives the first pixel's value in each band; the largest absolute difference from it
    // is zero only when every pixel matches in every band.
    return (image.cast(VIPS_FORMAT_FLOAT) - image.getpoint(0, 0)).abs().max() == 0;
}

} // namespace

class EffectsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyOperation_keepsFormAndAlpha_data()
    {
        QTest::addColumn<Operation>("apply");
        QTest::addColumn<bool>("movesPixels");
        for (const Entry& e : everyOperation())
            QTest::newRow(e.name) << e.apply << e.movesPixels;
    }
    void everyOperation_keepsFormAndAlpha()
    {
        QFETCH(Operation, apply);
        QFETCH(bool, movesPixels);
        // Each operation runs on the picture without and with an alpha band.
        for (const bool alpha : { false, true }) {
            const Image in = picture(96, 64, alpha);
            const Image out = ok(apply(in));
            QVERIFY(wellFormed(out));
            QCOMPARE(out.width(), in.width());
            QCOMPARE(out.height(), in.height());
            QCOMPARE(out.bands(), in.bands());
            // Every operation must change something on the test picture, so a setting that has no
            // effect fails here.
            QVERIFY2(!samePixels(out, in), "the operation changed nothing");
            // The same input gives the same pixels, every time.
            QVERIFY(samePixels(ok(apply(in)), out));
            // Operations that keep pixels in place must leave the alpha band exactly as it was;
            // the ones that move pixels are checked below.
            if (alpha && !movesPixels)
                QVERIFY(samePixels(Image(vipsOf(out)[3]), Image(vipsOf(in)[3])));
        }
        if (movesPixels) {
            // A uniform alpha stays uniform wherever the pixels go.
            const Image in = asSrgb(vipsOf(picture()).bandjoin_const({ 200.0 }));
            const VImage a = vipsOf(ok(apply(in)))[3];
            QCOMPARE(a.min(), 200.0);
            QCOMPARE(a.max(), 200.0);
        }
    }

    void everyOperation_handlesTinyImages()
    {
        for (const Entry& e : everyOperation())
            for (const auto& [w, h] :
                { std::pair { 1, 1 }, std::pair { 2, 1 }, std::pair { 1, 3 } }) {
                const Image out = ok(e.apply(picture(w, h)));
                QVERIFY2(wellFormed(out) && out.width() == w && out.height() == h, e.name);
            }
    }

    void blurAndSmoothing_lowerRoughness()
    {
        const Image in = picture(200, 120);
        const double before = roughness(in);
        // A single blur lowers the roughness by at least a fifth, and a second blur lowers it
        // further.
        QVERIFY(roughness(ok(applyBlur(in))) < before * 0.8);
        QVERIFY(roughness(ok(applyBlur(ok(applyBlur(in))))) < roughness(ok(applyBlur(in))));
        QVERIFY(roughness(ok(applySmooth(in))) < before);
        // Blurring keeps the mean within one level.
        QVERIFY(std::abs(mean(ok(applyBlur(in))) - mean(in)) < 1.0);
    }

    void smooth_keepsEdgesThatBlurSoftens()
    {
        const Image in = step(64, 32, 3.0);
        auto edgeJump = [](const Image& i) {
            // Column 30 lies in the dark half and column 33 in the light half of a 64-wide step,
            // so the input jump is 190 - 60 = 130 plus grain.
            return pixel(i, 33, 16)[0] - pixel(i, 30, 16)[0]; // across the step
        };
        const Image smoothed = ok(applySmooth(in));
        // Smoothing keeps more than 110 of the 130.
        QVERIFY(edgeJump(smoothed) > 110); // 130 in the input
        // Three blurs leave a smaller jump than one smoothing.
        QVERIFY(edgeJump(ok(applyBlur(ok(applyBlur(ok(applyBlur(in))))))) < edgeJump(smoothed));
        // Grain in the flat parts is smoothed.
        const VImage flat = vipsOf(smoothed).extract_area(2, 2, 20, 28);
        QVERIFY(flat.deviate() < vipsOf(in).extract_area(2, 2, 20, 28).deviate() * 0.7);
    }

    void sharpen_raisesRoughness()
    {
        const Image in = picture(200, 120);
        // Sharpening raises the roughness by more than a fifth while keeping the mean within 1.5
        // levels.
        QVERIFY(roughness(ok(applySharpen(in))) > roughness(in) * 1.2);
        QVERIFY(std::abs(mean(ok(applySharpen(in))) - mean(in)) < 1.5);
    }

    void edgeEnhance_boostsEdgesOnly()
    {
        // Faint grain on a flat grey is not an edge: untouched.
        const Image faint = asSrgb(vipsOf(solid(48, 32, { 120, 120, 120 }))
            + VImage::gaussnoise(
                48, 32, VImage::option()->set("sigma", 0.8)->set("mean", 0.0)->set("seed", 1)));
        QVERIFY(samePixels(ok(applyEdgeEnhance(faint)), faint));
        // A soft step gets steeper: overshoot on both sides.
        const Image soft = ok(applyBlur(ok(applyBlur(step(64, 32, 0)))));
        const Image enhanced = ok(applyEdgeEnhance(soft));
        // Overshoot: the dark side of the ramp gets darker and the light side lighter.
        QVERIFY(pixel(enhanced, 30, 16)[0] < pixel(soft, 30, 16)[0]);
        QVERIFY(pixel(enhanced, 33, 16)[0] > pixel(soft, 33, 16)[0]);
    }

    void soften_blendsByLevel()
    {
        const Image in = picture(200, 120);
        // Level 0 and negative levels return the input unchanged.
        QVERIFY(samePixels(ok(applySoften(in, 0)), in));
        QVERIFY(samePixels(ok(applySoften(in, -5)), in));
        const double r30 = roughness(ok(applySoften(in, 30))),
                     r100 = roughness(ok(applySoften(in, 100)));
        QVERIFY(r30 < roughness(in));
        QVERIFY(r100 < r30);
        // Levels above 100 give the same pixels as 100.
        QVERIFY(samePixels(ok(applySoften(in, 400)), ok(applySoften(in, 100))));
    }

    void dilateErode_growLightAndDark()
    {
        // A 21 x 21 grey square with one bright pixel at its centre.
        const Image grey = solid(21, 21, { 100, 100, 100 });
        const Image light = withSpeck(grey, 10, 10, 250);
        const Image dilated = ok(applyDilate(light));
        // Dilation spreads the bright pixel over its 3 x 3 neighbourhood.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                QCOMPARE(pixel(dilated, 10 + dx, 10 + dy)[1], 250.0);
        // Three pixels away the grey stays, so the neighbourhood reaches only one pixel out.
        QCOMPARE(pixel(dilated, 13, 10)[1], 100.0);
        // Erosion removes the bright pixel entirely.
        QCOMPARE(vipsOf(ok(applyErode(light))).max(), 100.0); // the light speck is gone

        const Image dark = withSpeck(grey, 10, 10, 5);
        // For a dark speck it works the other way round: erosion spreads it to the diagonal
        // neighbour and dilation removes it.
        QCOMPARE(pixel(ok(applyErode(dark)), 11, 9)[0], 5.0);
        QCOMPARE(vipsOf(ok(applyDilate(dark))).min(), 100.0);

        // An image smaller than the neighbourhood: its edges repeat outwards.
        const Image pair = withSpeck(solid(2, 1, { 100, 100, 100 }), 1, 0, 250);
        QCOMPARE(vipsOf(ok(applyDilate(pair))).min(), 250.0);
        QCOMPARE(vipsOf(ok(applyErode(pair))).max(), 100.0);

        const Image in = picture();
        // A comparison gives 255 where it holds, so a minimum of 255 means dilation never lowers
        // and erosion never raises any band of any pixel.
        QVERIFY((vipsOf(ok(applyDilate(in))) >= vipsOf(in)).min() == 255);
        QVERIFY((vipsOf(ok(applyErode(in))) <= vipsOf(in)).min() == 255);
    }

    void despeckle_removesIsolatedSpecks()
    {
        const Image grey = solid(20, 20, { 90, 90, 90 });
        // A lone white pixel is replaced by the surrounding grey, giving back the plain grey
        // exactly.
        QVERIFY(samePixels(ok(applyDespeckle(withSpeck(grey, 7, 7, 255))), grey));
        // A block bigger than the neighbourhood survives.
        const Image block = withRect(grey, 5, 5, 6, 6, { 255, 255, 255 });
        // Every 3 x 3 neighbourhood of the block's centre lies inside the 6 x 6 block, so its
        // median stays 255.
        QCOMPARE(pixel(ok(applyDespeckle(block)), 8, 8)[0], 255.0);
        // It is the exact 3 x 3 median of every band.
        const Image in = picture(53, 41, true);
        const VImage expected
            = vipsOf(in).extract_band(0, VImage::option()->set("n", 3)).rank(3, 3, 4);
        const VImage got = vipsOf(ok(applyDespeckle(in)));
        // Only the interior from (1, 1) is compared, skipping the one-pixel border whose windows
        // reach outside the image.
        QCOMPARE((got.extract_area(1, 1, 51, 39).extract_band(0, VImage::option()->set("n", 3))
                     == expected.extract_area(1, 1, 51, 39))
                     .min(),
            255.0);
    }

    void emboss_flatAreasTakeTheBaseColour()
    {
        const Image flat = solid(30, 20, { 10, 200, 60 });
        // A flat input has no slope anywhere, so every pixel takes exactly the base colour.
        const Image grey = ok(applyEmboss(flat, { 128, 128, 128, 255 }));
        QCOMPARE(vipsOf(grey).min(), 128.0);
        QCOMPARE(vipsOf(grey).max(), 128.0);
        const Image tinted = ok(applyEmboss(flat, { 90, 100, 110, 255 }));
        // The tinted base colour comes back in each band.
        QCOMPARE(pixel(tinted, 5, 5), (std::vector<double> { 90, 100, 110 }));
        // Edges are lit or shaded, and every band shows the same relief.
        const Image relief = ok(applyEmboss(picture(), { 128, 128, 128, 255 }));
        // On the picture the edges spread the values apart, and with a grey base red equals green
        // everywhere.
        QVERIFY(vipsOf(relief).deviate() > 2);
        QCOMPARE((vipsOf(relief)[0] == vipsOf(relief)[1]).min(), 255.0);
    }

    void relief_shadesSlopesButKeepsFlatColour()
    {
        const Image flat = solid(30, 20, { 10, 200, 60 });
        // A flat image comes back unchanged.
        QVERIFY(samePixels(ok(applyRelief(flat)), flat));
        // On the step, the side facing the top-left light brightens (the step
        // rises to the right, so its slope faces away: it darkens) and the
        // colours away from the step stay.
        const Image in = step(64, 32, 0);
        const Image lit = ok(applyRelief(in));
        // Column 32 is the first light column, right at the step, and it changes.
        QVERIFY(pixel(lit, 32, 16)[0] != pixel(in, 32, 16)[0]);
        // Column 5, far from the step, keeps its colour.
        QCOMPARE(pixel(lit, 5, 16), pixel(in, 5, 16));
    }

    void aqua_isSmoothAndCool()
    {
        const Image in = picture(200, 120);
        const Image out = ok(applyAqua(in));
        QVERIFY(roughness(out) < roughness(in));
        // Coolness is the blue mean minus the red mean; the effect must raise it by more than 10.
        const double coolIn = bandMean(in, 2) - bandMean(in, 0);
        const double coolOut = bandMean(out, 2) - bandMean(out, 0);
        QVERIFY(coolOut > coolIn + 10);
    }

    void grayscale_hasEqualBandsAndKeepsLuma()
    {
        const Image in = picture();
        const Image out = ok(applyGrayscale(in));
        // Red equals green and green equals blue at every pixel.
        QCOMPARE((vipsOf(out)[0] == vipsOf(out)[1]).min(), 255.0);
        QCOMPARE((vipsOf(out)[1] == vipsOf(out)[2]).min(), 255.0);
        const auto p = pixel(in, 40, 30);
        // Weights of 0.299, 0.587 and 0.114: for (100, 150, 200), for example, the grey would be
        // 29.9 + 88.05 + 22.8 = 140.75, and half a level is allowed.
        QVERIFY(
            std::abs(pixel(out, 40, 30)[0] - (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2])) <= 0.5);
    }

    void negative_invertsAndIsItsOwnInverse()
    {
        const Image in = picture(96, 64, true);
        const Image out = ok(applyNegative(in));
        const auto p = pixel(in, 10, 10), q = pixel(out, 10, 10);
        // Colour bands become 255 minus their value while alpha stays, so applying the negative
        // twice gives the input back.
        QCOMPARE(q[0], 255 - p[0]);
        QCOMPARE(q[2], 255 - p[2]);
        QCOMPARE(q[3], p[3]);
        QVERIFY(samePixels(ok(applyNegative(out)), in));
    }

    void sepia_isWarm()
    {
        const Image out = ok(applySepia(picture()));
        // Every pixel has red at least green and green at least blue, and the red mean beats the
        // blue mean by more than 20.
        QCOMPARE((vipsOf(out)[0] >= vipsOf(out)[1]).min(), 255.0);
        QCOMPARE((vipsOf(out)[1] >= vipsOf(out)[2]).min(), 255.0);
        QVERIFY(bandMean(out, 0) > bandMean(out, 2) + 20);
    }

    void fire_runsFromBlackThroughRedToWhite()
    {
        // Black and white are kept as they are.
        QCOMPARE(pixel(ok(applyFire(solid(4, 4, { 0, 0, 0 }))), 1, 1),
            (std::vector<double> { 0, 0, 0 }));
        QCOMPARE(pixel(ok(applyFire(solid(4, 4, { 255, 255, 255 }))), 1, 1),
            (std::vector<double> { 255, 255, 255 }));
        const auto mid = pixel(ok(applyFire(solid(4, 4, { 110, 110, 110 }))), 1, 1);
        // Mid grey turns warm, with red above green above blue.
        QVERIFY(mid[0] > mid[1] && mid[1] > mid[2]);
        const auto dark = pixel(ok(applyFire(solid(4, 4, { 60, 60, 60 }))), 1, 1);
        // Grey 60 becomes a strong red with almost no green.
        QVERIFY(dark[0] > 100 && dark[1] < 20); // deep red
    }

    void redEye_lowersRedOnlyInStronglyRedPixels()
    {
        struct Case {
            Colour in;
            bool corrected;
        };
        const Case cases[] = {
            { { 200, 30, 40 }, true }, // red eye
            { { 150, 20, 20 }, true }, // darker red eye
            { { 220, 150, 120 }, false }, // skin
            { { 200, 120, 40 }, false }, // orange
            { { 128, 128, 128 }, false }, // grey
            { { 40, 60, 200 }, false }, // blue
            { { 255, 255, 255 }, false }, // white
        };
        // Each colour is a 3 x 3 patch; green and blue must come through unchanged in every case.
        for (const Case& c : cases) {
            const auto out = pixel(ok(applyRedEyeCorrection(solid(3, 3, c.in))), 1, 1);
            QCOMPARE(out[1], double(c.in.g));
            QCOMPARE(out[2], double(c.in.b));
            // A corrected red falls below half its value, 200 to under 100, for example; any other
            // colour keeps its red.
            if (c.corrected)
                QVERIFY(out[0] < c.in.r / 2.0);
            else
                QCOMPARE(out[0], double(c.in.r));
        }
    }

    void toneAdjustments_data()
    {
        QTest::addColumn<int>("kind"); // 0 brightness, 1 contrast, 2 gamma
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("expected");
        QTest::newRow("brightness 0") << 0 << 0 << 100 << 100;
        // Results are compared with a tolerance of one level; level 1000 on 100 gives 228, not
        // 255, so levels beyond range are limited before use.
        QTest::newRow("brightness +20") << 0 << 20 << 100 << 126;
        QTest::newRow("brightness -20") << 0 << -20 << 100 << 75;
        QTest::newRow("brightness 100 clips") << 0 << 100 << 200 << 255;
        QTest::newRow("brightness -100 clips") << 0 << -100 << 100 << 0;
        QTest::newRow("brightness beyond range clamps") << 0 << 1000 << 100 << 228;
        QTest::newRow("contrast 0") << 1 << 0 << 60 << 60;
        QTest::newRow("contrast +50") << 1 << 50 << 100 << 65;
        QTest::newRow("contrast -50") << 1 << -50 << 100 << 121;
        // Contrast -100 gives 128 whatever the input.
        QTest::newRow("contrast -100 is flat grey") << 1 << -100 << 7 << 128;
        QTest::newRow("gamma 0") << 2 << 0 << 100 << 100;
        // The gamma rows agree with an exponent of 0.5 at +50 and 2 at -50: (64 / 255)^0.5 × 255 ≈
        // 128 and (128 / 255)^2 × 255 ≈ 64; 0 and 255 stay fixed under any power.
        QTest::newRow("gamma +50 lightens") << 2 << 50 << 64 << 128;
        QTest::newRow("gamma -50 darkens") << 2 << -50 << 128 << 64;
        QTest::newRow("gamma keeps black") << 2 << 100 << 0 << 0;
        QTest::newRow("gamma keeps white") << 2 << -100 << 255 << 255;
    }
    void toneAdjustments()
    {
        QFETCH(int, kind);
        QFETCH(int, level);
        QFETCH(int, input);
        QFETCH(int, expected);
        // The inputs lie in 0 to 255, so the narrowing cast keeps them exactly.
        const auto v = std::uint8_t(input);
        const Image in = solid(4, 4, { v, v, v });
        const Image out = kind == 0 ? ok(adjustBrightness(in, level))
            : kind == 1             ? ok(adjustContrast(in, level))
                                    : ok(adjustGamma(in, level));
        QVERIFY(std::abs(pixel(out, 2, 2)[0] - expected) <= 1);
    }

    void contrast_spreadsTones()
    {
        const Image in = picture();
        // Contrast +40 raises the standard deviation by more than half, and -40 lowers it below
        // half.
        QVERIFY(vipsOf(ok(adjustContrast(in, 40))).deviate() > vipsOf(in).deviate() * 1.5);
        QVERIFY(vipsOf(ok(adjustContrast(in, -40))).deviate() < vipsOf(in).deviate() * 0.5);
    }

    void colourBalance_shiftsEachChannel()
    {
        const Image in = solid(4, 4, { 100, 100, 250 });
        // 100 + 30 = 130, 100 - 100 = 0, and 250 + 20 is clipped to 255.
        QCOMPARE(pixel(ok(adjustColorBalance(in, 30, -100, 20)), 1, 1),
            (std::vector<double> { 130, 0, 255 }));
        QCOMPARE(pixel(ok(adjustColorBalance(in, 0, 0, -10)), 1, 1),
            (std::vector<double> { 100, 100, 240 }));
        // Out-of-range levels clip: red reaches 255, green 0, and blue keeps 250.
        QCOMPARE(pixel(ok(adjustColorBalance(in, 9999, -9999, 0)), 1, 1),
            (std::vector<double> { 255, 0, 250 }));
    }

    void hueSaturation_mapping()
    {
        const Image in = picture();
        // All levels at zero return the input unchanged.
        QVERIFY(samePixels(ok(adjustHueSaturation(in, 0, 0, 0)), in));
        // Luminosity 100 is white; a full hue turn comes back to the colours.
        QCOMPARE(vipsOf(ok(adjustHueSaturation(in, 0, 0, 100))).min(), 255.0);
        // Hue 100 is a full turn, so colours come back within three levels.
        QVERIFY(maxDifference(ok(adjustHueSaturation(in, 100, 0, 0)), in) <= 3);
        // Saturation spreads the bands apart; luminosity 25 lightens.
        auto spread = [](const Image& i) {
            // The mean absolute difference between red and blue.
            return (vipsOf(i)[0].cast(VIPS_FORMAT_FLOAT) - vipsOf(i)[2]).abs().avg();
        };
        // Saturation 60 widens that spread by more than 30 percent.
        QVERIFY(spread(ok(adjustHueSaturation(in, 0, 60, 0))) > spread(in) * 1.3);
        QVERIFY(mean(ok(adjustHueSaturation(in, 0, 0, 25))) > mean(in) + 10);
        // A hue turn of a third (120 degrees) turns a red into a greenish colour.
        const auto red
            = pixel(ok(adjustHueSaturation(solid(3, 3, { 200, 40, 40 }), 33.3f, 0, 0)), 1, 1);
        QVERIFY(red[1] > red[0] && red[1] > red[2]);
        // Out-of-range and non-finite levels are clamped or ignored.
        QVERIFY(wellFormed(ok(adjustHueSaturation(in, 1e30f, -5, NAN))));
    }

    void pixelize_makesUniformBlocksThatScaleWithTheImage()
    {
        const Image in = picture(400, 300); // blocks of round(400 / 80) = 5
        const Image out = ok(applyPixelize(in));
        // Samples every seventh block row and every ninth block column (steps of 35 and 45
        // pixels); each block must be uniform and hold the mean of its input within one level.
        for (int by = 0; by < 300; by += 5 * 7)
            for (int bx = 0; bx < 400; bx += 5 * 9) {
                const VImage block = vipsOf(out).extract_area(bx, by, 5, 5);
                QVERIFY(uniform(block));
                const double expected = vipsOf(in).extract_area(bx, by, 5, 5).avg();
                QVERIFY(std::abs(block.avg() - expected) <= 1.0);
            }
        // The 10 x 5 area covers two neighbouring blocks, which must differ.
        QVERIFY(vipsOf(out).extract_area(0, 0, 10, 5).deviate() > 0); // neighbours differ
        // A larger photo gets larger blocks.
        const Image big = ok(applyPixelize(picture(1600, 100))); // blocks of 20
        // The 20 x 20 area at (20, 20) is exactly one block, and widening it by one column crosses
        // into the next.
        QVERIFY(uniform(vipsOf(big).extract_area(20, 20, 20, 20)));
        QVERIFY(!uniform(vipsOf(big).extract_area(20, 20, 21, 20)));
        // Partial blocks at the right and bottom edges are uniform too.
        const Image odd = ok(applyPixelize(picture(403, 302)));
        // 403 / 80 rounds to 5, so the leftover corner from (400, 300) is a partial 3 x 2 block.
        QVERIFY(uniform(vipsOf(odd).extract_area(400, 300, 3, 2)));
    }

    void scanLine_darkensAlternateRows()
    {
        const Image out = ok(applyScanLine(solid(40, 10, { 200, 100, 20 })));
        QCOMPARE(pixel(out, 5, 0), (std::vector<double> { 200, 100, 20 }));
        // Odd rows are darkened to 0.55 of their value: 200 becomes 110, 100 becomes 55 and 20
        // becomes 11.
        QCOMPARE(pixel(out, 5, 1), (std::vector<double> { 110, 55, 11 }));
        QCOMPARE(pixel(out, 5, 2), (std::vector<double> { 200, 100, 20 }));
        // On a large photo the bands are several rows high.
        const Image big = ok(applyScanLine(solid(3000, 3000, { 200, 200, 200 })));
        // On 3000 x 3000 the rows alternate in bands of three: rows 0 to 2 are unchanged, 3 to 5
        // darkened, and 6 starts the next unchanged band.
        QCOMPARE(pixel(big, 0, 2)[0], 200.0);
        QCOMPARE(pixel(big, 0, 3)[0], 110.0);
        QCOMPARE(pixel(big, 0, 5)[0], 110.0);
        QCOMPARE(pixel(big, 0, 6)[0], 200.0);
    }

    void noise_isGrainyAndSeededByTheImage()
    {
        const Image flat = solid(64, 64, { 128, 128, 128 });
        const Image once = ok(applyNoise(flat));
        // The noise has a standard deviation between 8 and 20 and keeps the mean within 2 of 128.
        QVERIFY(vipsOf(once).deviate() > 8 && vipsOf(once).deviate() < 20);
        QVERIFY(std::abs(mean(once) - 128) < 2);
        // The same input gives the same noise.
        QVERIFY(samePixels(ok(applyNoise(flat)), once));
        // Another picture gets other noise; a second pass adds more.
        const Image other = ok(applyNoise(solid(64, 64, { 129, 128, 128 })));
        QVERIFY(maxDifference(Image(vipsOf(other)[1]), Image(vipsOf(once)[1])) > 20);
        // Noise on an already noisy image raises the deviation by more than a fifth.
        QVERIFY(vipsOf(ok(applyNoise(once))).deviate() > vipsOf(once).deviate() * 1.2);
        // The bands get independent noise.
        QVERIFY(!samePixels(Image(vipsOf(once)[0]), Image(vipsOf(once)[1])));
    }

    void diffuse_scattersPixelsAndKeepsFlatAreas()
    {
        const Image flat = solid(40, 40, { 70, 80, 90 });
        // On a flat image a moved pixel carries the same colour, so nothing changes.
        QVERIFY(samePixels(ok(applyDiffuse(flat)), flat));
        const Image in = step(64, 32, 0);
        const Image out = ok(applyDiffuse(in));
        // Only values of the input appear (pixels are moved, not blended)...
        const VImage g = vipsOf(out)[0];
        // On a step without grain, each output value must be 60 or 190.
        QCOMPARE(((g == 60.0) | (g == 190.0)).min(), 255.0);
        // ...and the edge turns ragged: light pixels left of it, dark right.
        const VImage nearEdge = vipsOf(out)[0].extract_area(28, 0, 8, 32);
        QVERIFY((nearEdge.extract_area(0, 0, 4, 32) == 190.0).avg() > 0);
        QVERIFY((nearEdge.extract_area(4, 0, 4, 32) == 60.0).avg() > 0);
        // Moving pixels around keeps the mean within 3.
        QVERIFY(std::abs(mean(out) - mean(in)) < 3);
    }

    void mirrorRounded_bulgesTheMiddleOnly()
    {
        // Odd sizes give an exact centre pixel at (48, 32).
        const Image in = picture(97, 65);
        const Image out = ok(applyMirrorRounded(in));
        // Corners lie outside the rounded mirror; the centre stays in place.
        QCOMPARE(pixel(out, 0, 0), pixel(in, 0, 0));
        QCOMPARE(pixel(out, 96, 64), pixel(in, 96, 64));
        QCOMPARE(pixel(out, 48, 32), pixel(in, 48, 32));
        // A point between centre and rim shows a point nearer the centre.
        const VImage ring = vipsOf(out).extract_area(20, 20, 57, 25);
        QVERIFY((ring.cast(VIPS_FORMAT_FLOAT) - vipsOf(in).extract_area(20, 20, 57, 25)).abs().avg()
            > 3);
    }

    void swirlAndTwirl_growWithLevelAndDiffer()
    {
        const Image in = picture(97, 65);
        // Level 0 leaves both effects without change.
        QVERIFY(samePixels(ok(applySwirl(in, 0)), in));
        QVERIFY(samePixels(ok(applyTwirl(in, 0)), in));
        const double swirl20 = maxDifference(ok(applySwirl(in, 20)), in);
        QVERIFY(swirl20 > 0);
        // The mean absolute difference from the input.
        auto change = [&in](const Image& out) {
            return (vipsOf(out).cast(VIPS_FORMAT_FLOAT) - vipsOf(in)).abs().avg();
        };
        QVERIFY(change(ok(applySwirl(in, 80))) > change(ok(applySwirl(in, 20))));
        QVERIFY(change(ok(applyTwirl(in, 80))) > change(ok(applyTwirl(in, 20))));
        // Twirl stays inside the inscribed circle; swirl reaches beyond it.
        const VImage outside = vipsOf(in).extract_area(0, 20, 10, 25);
        QVERIFY(samePixels(
            Image(vipsOf(ok(applyTwirl(in, 80))).extract_area(0, 20, 10, 25)), Image(outside)));
        QVERIFY(!samePixels(
            Image(vipsOf(ok(applySwirl(in, 80))).extract_area(0, 20, 10, 25)), Image(outside)));
        // A NaN level leaves the image unchanged.
        QVERIFY(samePixels(ok(applySwirl(in, NAN)), in));
    }

    void blackAndWhite_modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("nearest") << 1;
        QTest::newRow("ordered dither") << 2;
        QTest::newRow("burke") << 3;
    }
    void blackAndWhite_modes()
    {
        QFETCH(int, mode);
        // A left-to-right ramp of greys.
        const VImage ramp = VImage::xyz(256, 32)[0];
        const Image in = asSrgb(VImage::bandjoin({ ramp, ramp, ramp }));
        const Image out = ok(convertToBlackAndWhite(in, mode));
        const VImage v = vipsOf(out);
        // Only 0 and 255 appear, and all bands are equal.
        QCOMPARE(((v == 0.0) | (v == 255.0)).min(), 255.0);
        QCOMPARE((v[0] == v[1]).min(), 255.0);
        QCOMPARE((v[0] == v[2]).min(), 255.0);
        if (mode == 1) {
            // Mode 1 thresholds between 127 and 128.
            QCOMPARE(pixel(out, 127, 5)[0], 0.0);
            QCOMPARE(pixel(out, 128, 5)[0], 255.0);
        } else {
            // Dithering keeps the tone of each stretch of the ramp.
            for (int x = 0; x < 256; x += 32) {
                // Each 32-column stretch averages x + 15.5 in the input, the mean of x to x + 31;
                // the dithered stretch must stay within 12 of it.
                const double tone = v[0].extract_area(x, 0, 32, 32).avg();
                QVERIFY2(std::abs(tone - (x + 15.5)) < 12, qPrintable(QString::number(x)));
            }
        }
    }

    void blackAndWhite_otherModesChangeNothing()
    {
        const Image in = picture();
        // Modes outside 1 to 3 return the input unchanged.
        for (const int mode : { 0, -1, 4, 32767 })
            QVERIFY(samePixels(ok(convertToBlackAndWhite(in, mode)), in));
    }

    void withinArea_limitsTheOperation()
    {
        const Image in = picture(96, 64, true);
        // The area is x, y, width, height, so it covers x 10 to 39 and y 5 to 24, which the corner
        // checks below confirm.
        const Area area { 10, 5, 30, 20 };
        const Image out = ok(withinArea(in, area, applyNegative));
        QCOMPARE(out.width(), 96);
        QCOMPARE(pixel(out, 10, 5)[0], 255 - pixel(in, 10, 5)[0]);
        QCOMPARE(pixel(out, 39, 24)[1], 255 - pixel(in, 39, 24)[1]);
        QCOMPARE(pixel(out, 40, 24), pixel(in, 40, 24));
        QCOMPARE(pixel(out, 9, 5), pixel(in, 9, 5));
        // Everything outside the area is untouched.
        const VImage changed = (vipsOf(out) != vipsOf(in)).bandor();
        // If every changed pixel lies in the 30 × 20 = 600-pixel area, the area's mean times 600
        // equals the whole image's mean times 96 × 64.
        QCOMPARE(changed.extract_area(10, 5, 30, 20).avg(), changed.avg() * 96 * 64 / 600);

        // No area, or an area covering the whole image, gives the same result as applying the
        // operation directly.
        QVERIFY(samePixels(ok(withinArea(in, std::nullopt, applyNegative)), ok(applyNegative(in))));
        QVERIFY(samePixels(
            ok(withinArea(in, Area { 0, 0, 96, 64 }, applyNegative)), ok(applyNegative(in))));
        // Clipped to the image; nothing left means nothing done.
        QCOMPARE(pixel(ok(withinArea(in, Area { 90, 60, 100, 100 }, applyNegative)), 95, 63)[0],
            255 - pixel(in, 95, 63)[0]);
        // An area that starts past the right edge or has zero width changes nothing.
        QVERIFY(samePixels(ok(withinArea(in, Area { 200, 0, 10, 10 }, applyNegative)), in));
        QVERIFY(samePixels(ok(withinArea(in, Area { 5, 5, 0, 10 }, applyNegative)), in));
        // Position plus width lies beyond the range of int, and the result must still equal the
        // input.
        QVERIFY(samePixels(
            ok(withinArea(in, Area { 2147483000, 2147483000, 2147483000, 5 }, applyNegative)), in));
    }

    void withinArea_redEyeOnlyInTheArea()
    {
        // Two red eyes; the area holds the right one.
        Image eyes = solid(60, 20, { 220, 160, 130 });
        // Two 8 x 8 red patches at x = 10 and x = 40 on a skin-coloured background.
        eyes = withRect(eyes, 10, 5, 8, 8, { 200, 20, 30 });
        eyes = withRect(eyes, 40, 5, 8, 8, { 200, 20, 30 });
        // The area covers x 30 to 59, so only the right patch falls inside: the left keeps red 200
        // and the right drops below 100.
        const Image out = ok(withinArea(eyes, Area { 30, 0, 30, 20 }, applyRedEyeCorrection));
        QCOMPARE(pixel(out, 12, 8)[0], 200.0);
        QVERIFY(pixel(out, 42, 8)[0] < 100);
    }

    void applyingToTheSameImage_givesIdenticalPixels()
    {
        // The preview and the run apply an entry to separately loaded copies of
        // the same photo: equal pixels must give equal results, whatever
        // thread count libvips uses.
        const Image a = picture(300, 200);
        void* png = nullptr;
        size_t size = 0;
        // Encodes the picture as PNG in memory and decodes it again, so b holds the same pixels
        // but is loaded separately from a.
        vipsOf(a).write_to_buffer(".png", &png, &size);
        const Image b = asSrgb(VImage::new_from_buffer(png, size, ""));
        g_free(png);
        for (const Entry& e : everyOperation()) {
            // Saves the current thread count, runs the first application with it and the second
            // with one thread, then restores it for the remaining entries and tests.
            const int threads = vips_concurrency_get();
            const auto first = bytes(ok(e.apply(a)));
            vips_concurrency_set(1);
            const auto second = bytes(ok(e.apply(b)));
            vips_concurrency_set(threads);
            // The two results must be byte for byte identical.
            QVERIFY2(first == second, e.name);
        }
    }
};

KELBRIN_TEST_MAIN(EffectsTest)
#include "tst_effects.moc"
