// Crop, rotate, flip, borders and waves.
#include "engine/effects/geometry.h"
#include "fixtures.h"
#include "support/testsupport.h"

#include <QTest>

#include <climits>
#include <cmath>
#include <limits>

using namespace kelbrin::engine;
using namespace kelbrin::test::fx;

namespace {

// A 3 x 2 image whose six pixels are all different:
//   A B C
//   D E F
Image sixPixels()
{
    // Each pixel gets v and the next two values as its bands, so pixel i = 4 (x 1, y 1, the E) is
    // {50, 51, 52}; layout() reads back only the first band.
    const double v[] = { 10, 20, 30, 40, 50, 60 };
    // A black three-band 3 x 2 canvas is painted one pixel at a time, and vipsOf turns withRect's
    // Image back into a VImage for the next step.
    VImage out = VImage::black(3, 2, VImage::option()->set("bands", 3));
    // i % 3 is the column and i / 3 the row: i = 5 paints x 2, y 1, the F.
    for (int i = 0; i < 6; ++i)
        out = vipsOf(withRect(Image(out), i % 3, i / 3, 1, 1, { v[i], v[i] + 1, v[i] + 2 }));
    return Image(out);
}

// The first band of every pixel, row by row.
std::vector<int> layout(const Image& image)
{
    // Row-major order, the order in which sixPixels lists its values, so a turned 2 x 3 result
    // reads two values per row.
    std::vector<int> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.push_back(int(pixel(image, x, y)[0]));
    return out;
}

// The bounding box of the pixels that differ from `background`.
QRect contentBox(const Image& image, const std::vector<double>& background)
{
    // Casting to float lets the subtraction go below zero before abs; bandmean averages the bands,
    // and the threshold of 40 counts small differences as background, giving a one-band mask.
    const VImage differs
        = ((vipsOf(image).cast(VIPS_FORMAT_FLOAT) - background).abs().bandmean() > 40.0);
    // One byte per pixel, row after row, hence the index y * width + x.
    const std::vector<std::uint8_t> mask = bytes(Image(differs));
    // A null QRect united with a 1 x 1 rectangle becomes that rectangle, so the box starts at the
    // first differing pixel and stays null when none differ.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (mask[size_t(y) * size_t(image.width()) + size_t(x)])
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Each slot runs a geometry operation on fixture images and checks the result's size and chosen
// pixels; ok(...) hands the Image out of a Result so operations can be chained.
class GeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The picture is 96 x 64, as the "whole" row shows, and a request is clipped to it: 90 + 20
    // across becomes 90..96, width 6, and -5..5 becomes 0..5. A null expected QRect marks the rows
    // that must fail.
    void crop_data()
    {
        QTest::addColumn<QRect>("asked");
        QTest::addColumn<QRect>("expected"); // null: a failure
        QTest::newRow("inside") << QRect(10, 5, 30, 20) << QRect(10, 5, 30, 20);
        QTest::newRow("whole") << QRect(0, 0, 96, 64) << QRect(0, 0, 96, 64);
        QTest::newRow("2 x 2 at the corner") << QRect(0, 0, 2, 2) << QRect(0, 0, 2, 2);
        QTest::newRow("past the right edge") << QRect(90, 0, 20, 10) << QRect(90, 0, 6, 10);
        QTest::newRow("negative start") << QRect(-5, -5, 10, 10) << QRect(0, 0, 5, 5);
        QTest::newRow("0 x 0") << QRect(0, 0, 0, 0) << QRect();
        QTest::newRow("negative size") << QRect(10, 10, -5, 5) << QRect();
        QTest::newRow("outside") << QRect(200, 10, 10, 10) << QRect();
        // x lies far past 96 and x + width would not fit in an int; the row still expects a
        // failure.
        QTest::newRow("huge") << QRect(INT_MAX - 10, 0, INT_MAX, INT_MAX) << QRect();
        // The size is clipped from the start: 96 - 1 = 95 across, 64 - 2 = 62 down.
        QTest::newRow("huge size") << QRect(1, 2, INT_MAX, INT_MAX) << QRect(1, 2, 95, 62);
    }
    void crop()
    {
        QFETCH(QRect, asked);
        QFETCH(QRect, expected);
        const Image in = picture();
        const Result<Image> out
            = cropImage(in, asked.x(), asked.y(), asked.width(), asked.height());
        // Every success row has a positive size, so only failure rows carry a null expectation.
        if (expected.isNull()) {
            QVERIFY(!out.ok());
            QVERIFY(!out.reason().empty());
            return;
        }
        QVERIFY(out.ok());
        QCOMPARE(out->width(), expected.width());
        QCOMPARE(out->height(), expected.height());
        // The result's top-left pixel must be the source pixel at the clipped start, which checks
        // the offset as well as the size.
        QCOMPARE(pixel(*out, 0, 0), pixel(in, expected.x(), expected.y()));
    }

    void rotateFlip_codes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<std::vector<int>>("expected");
        // sixPixels:  10 20 30 / 40 50 60
        QTest::newRow("0 nothing") << 0 << std::vector<int> { 10, 20, 30, 40, 50, 60 };
        // A clockwise quarter turn makes the 3 x 2 image 2 x 3 with rows D A, E B, F C, that is 40
        // 10 / 50 20 / 60 30.
        QTest::newRow("1 turn 90") << 1 << std::vector<int> { 40, 10, 50, 20, 60, 30 };
        QTest::newRow("2 turn 180") << 2 << std::vector<int> { 60, 50, 40, 30, 20, 10 };
        QTest::newRow("3 turn 270") << 3 << std::vector<int> { 30, 60, 20, 50, 10, 40 };
        QTest::newRow("4 mirror left-right") << 4 << std::vector<int> { 30, 20, 10, 60, 50, 40 };
        QTest::newRow("5 turn 90, mirror") << 5 << std::vector<int> { 10, 40, 20, 50, 30, 60 };
        QTest::newRow("6 upside down") << 6 << std::vector<int> { 40, 50, 60, 10, 20, 30 };
        QTest::newRow("7 turn 270, mirror") << 7 << std::vector<int> { 60, 30, 50, 20, 40, 10 };
        // Codes outside 0..7 leave the pixels as they are instead of failing.
        QTest::newRow("8 unknown") << 8 << std::vector<int> { 10, 20, 30, 40, 50, 60 };
        QTest::newRow("-1 unknown") << -1 << std::vector<int> { 10, 20, 30, 40, 50, 60 };
    }
    void rotateFlip_codes()
    {
        QFETCH(int, code);
        QFETCH(std::vector<int>, expected);
        QCOMPARE(layout(ok(rotateFlip(sixPixels(), code))), expected);
    }

    // Flipping top to bottom and then left to right sends every pixel to the opposite corner, the
    // same as code 2.
    void rotateFlip_upsideDownThenMirror_isAHalfTurn()
    {
        const Image in = picture();
        QVERIFY(samePixels(ok(rotateFlip(ok(rotateFlip(in, 6)), 4)), ok(rotateFlip(in, 2))));
    }

    // Multiples of 90 degrees must match rotateFlip exactly, with no resampling; angles count
    // modulo 360, so -90 and 270 both give code 3 and 450 gives code 1.
    void rotate_rightAnglesAreExact()
    {
        const Image in = sixPixels();
        QCOMPARE(layout(ok(rotateByAngle(in, 90))), layout(ok(rotateFlip(in, 1))));
        QCOMPARE(layout(ok(rotateByAngle(in, -90))), layout(ok(rotateFlip(in, 3))));
        QCOMPARE(layout(ok(rotateByAngle(in, 270))), layout(ok(rotateFlip(in, 3))));
        QCOMPARE(layout(ok(rotateByAngle(in, 180))), layout(ok(rotateFlip(in, 2))));
        QCOMPARE(layout(ok(rotateByAngle(in, -360))), layout(in));
        QCOMPARE(layout(ok(rotateByAngle(in, 450))), layout(ok(rotateFlip(in, 1))));
    }

    // A 100 x 50 image turned by 30 degrees needs a canvas of 100 cos 30 + 50 sin 30 = 111.6 by
    // 100 sin 30 + 50 cos 30 = 93.3; two pixels of rounding are allowed.
    void rotate_anyAngleGrowsTheCanvasAndFillsCorners()
    {
        const Image in = solid(100, 50, { 200, 20, 20 });
        const Image out = ok(rotateByAngle(in, 30));
        QVERIFY(wellFormed(out));
        const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
        QVERIFY(std::abs(out.width() - (100 * c + 50 * s)) <= 2);
        QVERIFY(std::abs(out.height() - (100 * s + 50 * c)) <= 2);
        QCOMPARE(pixel(out, 0, 0), (std::vector<double> { 255, 255, 255 })); // white corner
        QCOMPARE(
            pixel(out, out.width() / 2, out.height() / 2), (std::vector<double> { 200, 20, 20 }));
        // Clockwise: the image's top-left corner moves right, to the top edge.
        const QRect topRow
            = contentBox(Image(vipsOf(out).extract_area(0, 0, out.width(), 2)), { 255, 255, 255 });
        // Turned about its centre, the top-left corner becomes the highest point, at about x = 50
        // sin 30 = 25 of a canvas near 112 wide, so the content in the top two rows lies left of
        // the middle.
        QVERIFY(topRow.center().x() < out.width() / 2);
        // With a background given the corners take it; the result keeps three bands, so the corner
        // reads {0, 0, 255}.
        QCOMPARE(pixel(ok(rotateByAngle(in, 30, { 0, 0, 255, 255 })), 0, 0),
            (std::vector<double> { 0, 0, 255 }));
        // With alpha the corners are transparent and the picture opaque.
        const Image withAlpha = ok(rotateByAngle(solid(100, 50, { 200, 20, 20, 255 }, true), -30));
        // The alpha band survives the turn, here by -30 degrees, the other way round.
        QCOMPARE(withAlpha.bands(), 4);
        QCOMPARE(pixel(withAlpha, 0, 0)[3], 0.0);
        QCOMPARE(pixel(withAlpha, withAlpha.width() / 2, withAlpha.height() / 2)[3], 255.0);
    }

    // NaN and infinity leave the picture unchanged; 1e30 is finite and reduces to some angle, and
    // a 96 x 64 picture turned by any angle is between 64 wide (at 90) and sqrt(96^2 + 64^2) =
    // 115.4 wide, hence 64..116.
    void rotate_strangeAngles()
    {
        const Image in = picture();
        QVERIFY(samePixels(ok(rotateByAngle(in, std::numeric_limits<double>::quiet_NaN())), in));
        QVERIFY(samePixels(ok(rotateByAngle(in, std::numeric_limits<double>::infinity())), in));
        const Image huge = ok(rotateByAngle(in, 1e30)); // some angle modulo 360; no hang
        QVERIFY(wellFormed(huge));
        QVERIFY(huge.width() >= 64 && huge.width() <= 116);
        QVERIFY(samePixels(ok(rotateByAngle(in, 0)), in));
        QVERIFY(samePixels(ok(rotateByAngle(in, 720)), in));
    }

    // 40 x 30 plus 10 on each side gives 60 x 50; although the colour's alpha is 0, the border on
    // the four-band picture comes out opaque, alpha 255.
    void addBorder_framesWithAnOpaqueColour()
    {
        const Image in = picture(40, 30, true);
        const Image out = ok(addBorder(in, 10, { 255, 255, 255, 0 }));
        QCOMPARE(out.width(), 60);
        QCOMPARE(out.height(), 50);
        QCOMPARE(pixel(out, 0, 0), (std::vector<double> { 255, 255, 255, 255 }));
        QCOMPARE(pixel(out, 59, 49), (std::vector<double> { 255, 255, 255, 255 }));
        QCOMPARE(pixel(out, 10, 10), pixel(in, 0, 0));
        // On a three-band picture the border stays three-band; a 3-pixel red frame covers column
        // 2.
        const Image red = ok(addBorder(picture(40, 30), 3, { 255, 0, 0, 255 }));
        QCOMPARE(red.bands(), 3);
        QCOMPARE(pixel(red, 2, 15), (std::vector<double> { 255, 0, 0 }));
        // Widths of zero, below zero and INT_MAX all return the picture unchanged rather than a
        // failure.
        QVERIFY(samePixels(ok(addBorder(in, 0, { 1, 2, 3, 255 })), in));
        QVERIFY(samePixels(ok(addBorder(in, -4, { 1, 2, 3, 255 })), in));
        QVERIFY(samePixels(ok(addBorder(in, INT_MAX, { 1, 2, 3, 255 })), in));
    }

    void removeBorder_cutsAUniformFrame()
    {
        const Image in = picture(80, 50);
        // Even frames, and frames of different widths per side.
        QVERIFY(samePixels(ok(removeBorder(ok(addBorder(in, 7, { 0, 0, 0, 255 })))), in));
        // embed places the picture at x 3, y 9 in a 95 x 60 canvas, leaving frames of 3 on the
        // left, 12 on the right, 9 at the top and 1 at the bottom.
        const Image uneven = asSrgb(vipsOf(in).embed(3, 9, 80 + 3 + 12, 50 + 9 + 1,
            VImage::option()->set("background", std::vector<double> { 250, 250, 250 })));
        QVERIFY(samePixels(ok(removeBorder(uneven)), in));
        // JPEG-like noise in the frame does not stop it.
        const Image noisy = asSrgb(vipsOf(ok(addBorder(in, 6, { 240, 240, 240, 255 })))
            + VImage::gaussnoise(
                92, 62, VImage::option()->set("sigma", 2.0)->set("mean", 0.0)->set("seed", 5)));
        // The framed picture is 92 x 62 (80 + 2 x 6, 50 + 2 x 6), the size of the noise image;
        // noise of sigma 2 from a fixed seed keeps the frame near 240 without being uniform, and
        // it also touches the picture, so only the size is checked.
        const Image trimmed = ok(removeBorder(noisy));
        QCOMPARE(trimmed.width(), 80);
        QCOMPARE(trimmed.height(), 50);
    }

    void removeBorder_leavesPhotosWithoutAFrame()
    {
        const Image in = picture(80, 50);
        QVERIFY(samePixels(ok(removeBorder(in)), in)); // corners differ
        const Image flat = solid(30, 20, { 9, 9, 9 });
        QVERIFY(samePixels(ok(removeBorder(flat)), flat)); // all frame
        // A frame on one side only (the corners agree): only that side goes.
        const Image top = asSrgb(vipsOf(in).embed(
            0, 5, 80, 55, VImage::option()->set("background", std::vector<double> { 0, 0, 0 })));
        // top is the picture under a 5-row black band; painting the two bottom corners black makes
        // all four corners agree, yet only the top rows are uniform, so 55 - 5 = 50 rows remain.
        const Image blackCorners
            = withRect(withRect(top, 0, 54, 1, 1, { 0, 0, 0 }), 79, 54, 1, 1, { 0, 0, 0 });
        QCOMPARE(ok(removeBorder(blackCorners)).height(), 50);
        // A 1 x 1 image is all corner and comes back as it is.
        QVERIFY(samePixels(ok(removeBorder(picture(1, 1))), picture(1, 1)));
    }

    void waves_bendLinesByTheAmplitude()
    {
        // A horizontal dark line on white: the horizontal wave bends it.
        const Image line = withRect(solid(200, 80, { 255, 255, 255 }), 0, 40, 200, 2, { 0, 0, 0 });
        // Wavelength 40 and amplitude 10 on a two-row line at y 40 of a 200 x 80 white image; the
        // size stays the same.
        const Image waved = ok(applyHorizontalWave(line, 40, 10));
        QVERIFY(wellFormed(waved));
        QCOMPARE(waved.width(), 200);
        QCOMPARE(waved.height(), 80);
        // The vertical centre of the dark pixels in column x, that is, where the line now runs.
        auto lineRow = [&](int x) {
            const QRect box
                = contentBox(Image(vipsOf(waved).extract_area(x, 0, 1, 80)), { 255, 255, 255 });
            return box.center().y();
        };
        // Column x moves down by 10 sin(2 pi x / 40).
        QVERIFY(std::abs(lineRow(0) - 40) <= 1);
        // At x 10 the sine peaks, 10 sin(pi / 2) = 10, so the line sits near 50; at x 30 it is
        // -10, near 30.
        QVERIFY(std::abs(lineRow(10) - 50) <= 1);
        QVERIFY(std::abs(lineRow(20) - 40) <= 1);
        QVERIFY(std::abs(lineRow(30) - 30) <= 1);
        // The vertical wave leaves a horizontal line straight.
        QVERIFY(samePixels(ok(applyVerticalWave(line, 40, 10)), line));

        // A two-column dark line at x 40; at row 10 the shift is 10 sin(2 pi 10 / 40) = 10,
        // putting its centre near 50, right of 45.
        const Image column
            = withRect(solid(80, 200, { 255, 255, 255 }), 40, 0, 2, 200, { 0, 0, 0 });
        const Image vertical = ok(applyVerticalWave(column, 40, 10));
        QVERIFY(contentBox(Image(vipsOf(vertical).extract_area(0, 10, 80, 1)), { 255, 255, 255 })
                    .center()
                    .x()
            > 45);
    }

    void everyOperation_handlesTinyImages()
    {
        // Images of 1 x 1, 2 x 1 and 1 x 3; the 2 x 2 crop at the origin is clipped to the image
        // and succeeds.
        for (const auto& [w, h] : { std::pair { 1, 1 }, std::pair { 2, 1 }, std::pair { 1, 3 } }) {
            const Image in = picture(w, h);
            QVERIFY(wellFormed(ok(rotateByAngle(in, 33))));
            QVERIFY(wellFormed(ok(rotateFlip(in, 5))));
            QVERIFY(wellFormed(ok(addBorder(in, 2, { 1, 2, 3, 255 }))));
            QVERIFY(samePixels(ok(removeBorder(in)), in));
            QVERIFY(wellFormed(ok(applyHorizontalWave(in, 10, 3))));
            QVERIFY(wellFormed(ok(applyVerticalWave(in, 10, 3))));
            QVERIFY(cropImage(in, 0, 0, 2, 2).ok());
        }
    }

    void waves_settings()
    {
        const Image in = picture();
        // Zero amplitude leaves the pixels unchanged whatever the wavelength, while a wavelength
        // of 0 with amplitude 5 still bends the picture.
        QVERIFY(samePixels(ok(applyHorizontalWave(in, 0, 0)), in));
        QVERIFY(samePixels(ok(applyVerticalWave(in, 30, 0)), in));
        QVERIFY(!samePixels(ok(applyHorizontalWave(in, 0, 5)), in)); // the shortest wave
        QVERIFY(wellFormed(ok(applyVerticalWave(in, 100, 100)))); // more than the image
        // The alpha band is kept through the wave.
        const Image alpha = picture(96, 64, true);
        QCOMPARE(ok(applyHorizontalWave(alpha, 20, 5)).bands(), 4);
    }
};

KELBRIN_TEST_MAIN(GeometryTest)
#include "tst_geometry.moc"
