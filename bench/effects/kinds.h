/*
 * Builds the list of filter kinds, each one a display name and a call that takes one image and
 * returns a Result, so that the benchmark and the gallery run the same settings. Kinds with a pass
 * count go through repeat, which feeds each output into the next pass. Text kinds go through
 * stamp, which turns a placement choice into a pixel position. The image watermark draws a
 * translucent plate with logo and scales it to half size, and red-eye correction first paints two
 * eyes with redEyes so that it has something to correct.
 */
#pragma once
// Every filter kind with a typical setting, as engine calls: shared by the
// benchmark and the filter gallery.
#include "engine/effects/annotate.h"
#include "engine/effects/effects.h"
#include "engine/effects/geometry.h"
#include "engine/vipsimage.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kelbrin::bench {

using engine::Image;
using engine::Result;

struct Kind {
    // Benchmarks print this name, and the benchmark's --only option matches it as a substring.
    std::string name; // the display name, with the setting shown
    std::function<Result<Image>(const Image&)> apply;
};

// Starts from the input as a success, and each pass replaces out with the next result; the loop
// condition stops at the first failure and returns it. A count of zero returns the input
// unchanged.
inline Result<Image> repeat(const Image& image, int times, Result<Image> (*operation)(const Image&))
{
    Result<Image> out = image;
    for (int i = 0; i < times && out; ++i)
        out = operation(*out);
    return out;
}

// Text placed as the chain places it: measured, then put at a position.
inline Result<Image> stamp(const Image& image, const std::string& text, bool right, bool bottom,
    bool centre, engine::Font font, engine::Colour colour)
{
    // Both sizes are rounded to whole pixels, for example 211.6 becomes 212, before any placement
    // arithmetic.
    const int w = static_cast<int>(std::nearbyint(engine::measureTextWidth(text, font)));
    const int h = static_cast<int>(std::nearbyint(engine::measureTextHeight(text, font)));
    int x = 0, y = 0;
    // Puts the middle of the text box on the middle of the image; for a 6000-wide image and w =
    // 800, x = 2600.
    if (centre) {
        x = static_cast<int>(std::nearbyint(image.width() / 2.0 - w / 2.0));
        y = static_cast<int>(std::nearbyint(image.height() / 2.0 - h / 2.0));
    }
    // Right and bottom are applied after centring and override it. Right leaves a 5-pixel margin,
    // while bottom sits flush on the lower edge.
    if (right)
        x = image.width() - w - 5;
    if (bottom)
        y = image.height() - h;
    return engine::drawText(image, text, x, y, font, colour, true);
}

// A small logo for the image watermark: white text on a translucent dark plate.
inline Result<Image> logo()
{
    // A 360 x 120 four-band plate; the alpha value of 170 makes it partly see-through.
    const vips::VImage plate
        = vips::VImage::black(360, 120, vips::VImage::option()->set("bands", 4))
              .new_from_image({ 20.0, 40.0, 90.0, 170.0 })
              .cast(VIPS_FORMAT_UCHAR)
              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    return engine::drawText(Image(plate), "Kelbrin", 30, 20, { "Liberation Sans", 72, true, false },
        { 255, 255, 255, 255 }, true);
}

// Two red discs with dark pupils, like eyes lit by a flash, left and right of
// the middle.
inline Image redEyes(const Image& image)
{
    // The eye radius is a twelfth of the height; for a 4000-high image it is about 333 pixels.
    const double w = image.width(), h = image.height(), radius = h / 12.0;
    const vips::VImage xy = vips::VImage::xyz(image.width(), image.height());
    vips::VImage out = vipsOf(image);
    for (const double cx : { w * 0.35, w * 0.65 }) {
        const vips::VImage dx = xy[0] - cx, dy = xy[1] - h / 2;
        const vips::VImage d2 = dx * dx + dy * dy;
        // The red disc comes first, then a pupil whose squared radius is a ninth of the disc's, so
        // its radius is a third.
        out = (d2 < radius * radius).ifthenelse(std::vector<double> { 200, 30, 40 }, out);
        out = (d2 < radius * radius / 9).ifthenelse(std::vector<double> { 40, 10, 10 }, out);
    }
    return Image(
        out.cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
}

inline std::vector<Kind> allKinds()
{
    using namespace engine;
    // 48 × 96 / 72 = 64, which converts a size in points to pixels at 96 per inch.
    const Font font { "Liberation Sans", 48 * 96.0 / 72.0, true, false };
    return {
        { "Date",
            [=](const Image& i) {
                // The text is fixed rather than taken from the clock, so each run draws the same
                // pixels.
                return stamp(
                    i, "12/24/2026 18:30:00", true, true, false, font, { 255, 200, 0, 255 });
            } },
        { "Watermark Text",
            [=](const Image& i) {
                return stamp(i, "\xC2\xA9 Kelbrin Sample", false, false, true,
                    { "Liberation Serif", 96 * 96.0 / 72.0, false, true }, { 255, 255, 255, 255 });
            } },
        { "Watermark Image 50%",
            [](const Image& i) {
                // A logo that fails to draw is returned as the kind's own failure.
                const Result<Image> mark = logo();
                if (!mark)
                    return mark;
                // Half of the 360 x 120 plate gives 180 x 60, placed flush against the top right
                // corner.
                const int w = static_cast<int>(std::nearbyint(mark->width() / 100.0 * 50));
                const int h = static_cast<int>(std::nearbyint(mark->height() / 100.0 * 50));
                return drawImage(i, *mark, i.width() - w, 0, w, h);
            } },
        { "Brightness 30", [](const Image& i) { return adjustBrightness(i, 30); } },
        { "Color Balance 40;0;-40",
            [](const Image& i) { return adjustColorBalance(i, 40, 0, -40); } },
        { "Contrast 40", [](const Image& i) { return adjustContrast(i, 40); } },
        { "Gamma Correction 40", [](const Image& i) { return adjustGamma(i, 40); } },
        { "Hue / Saturation 30;40;0",
            [](const Image& i) { return adjustHueSaturation(i, 30, 40, 0); } },
        { "Crop (middle 60%)",
            [](const Image& i) {
                // Keeps the middle three fifths: for 6000 x 4000, that starts at 1200, 800 and
                // measures 3600 x 2400.
                return cropImage(
                    i, i.width() / 5, i.height() / 5, i.width() * 3 / 5, i.height() * 3 / 5);
            } },
        { "Flip vertical", [](const Image& i) { return rotateFlip(i, 6); } },
        { "Rotate 30", [](const Image& i) { return rotateByAngle(i, 30); } },
        { "Aqua 1", [](const Image& i) { return repeat(i, 1, applyAqua); } },
        { "Black and White: Burke", [](const Image& i) { return convertToBlackAndWhite(i, 3); } },
        { "Blur 3", [](const Image& i) { return repeat(i, 3, applyBlur); } },
        { "Add Border 20 white",
            [](const Image& i) {
                return addBorder(i, 20, { 255, 255, 255, 255 });
            } },
        { "Remove Border (of 30 px)",
            [](const Image& i) {
                // Adds a 30-pixel blue frame first so that removeBorder has a border to find; a
                // failure to add it is passed through.
                const Result<Image> framed = addBorder(i, 30, { 0, 90, 200, 255 });
                return framed ? removeBorder(*framed) : framed;
            } },
        { "Despeckle", [](const Image& i) { return applyDespeckle(i); } },
        { "Diffuse", [](const Image& i) { return applyDiffuse(i); } },
        { "Dilate 2", [](const Image& i) { return repeat(i, 2, applyDilate); } },
        { "Edge Enhance 2", [](const Image& i) { return repeat(i, 2, applyEdgeEnhance); } },
        { "Emboss 1",
            [](const Image& i) {
                return applyEmboss(i, { 128, 128, 128, 255 });
            } },
        { "Erode 2", [](const Image& i) { return repeat(i, 2, applyErode); } },
        { "Fire", [](const Image& i) { return applyFire(i); } },
        { "Grayscale", [](const Image& i) { return applyGrayscale(i); } },
        { "Mirror Rounded 2", [](const Image& i) { return repeat(i, 2, applyMirrorRounded); } },
        { "Negative", [](const Image& i) { return applyNegative(i); } },
        { "Noise 2", [](const Image& i) { return repeat(i, 2, applyNoise); } },
        { "Pixelize", [](const Image& i) { return applyPixelize(i); } },
        { "Red Eye Correction (right eye)",
            [](const Image& i) {
                // Two red "eyes"; the working area holds only the right one.
                const Image eyes = redEyes(i);
                // The right half; for a 1800-wide image it starts at x = 900 and is 900 wide.
                const Area right { i.width() / 2, 0, i.width() / 2, i.height() };
                return withinArea(eyes, right, applyRedEyeCorrection);
            } },
        { "Relief", [](const Image& i) { return applyRelief(i); } },
        { "ScanLine", [](const Image& i) { return applyScanLine(i); } },
        { "Sepia", [](const Image& i) { return applySepia(i); } },
        { "Sharpen 3", [](const Image& i) { return repeat(i, 3, applySharpen); } },
        { "Smooth 3", [](const Image& i) { return repeat(i, 3, applySmooth); } },
        { "Soften 60", [](const Image& i) { return applySoften(i, 60); } },
        { "Swirl 50", [](const Image& i) { return applySwirl(i, 50); } },
        { "Twirl 50", [](const Image& i) { return applyTwirl(i, 50); } },
        { "Horizontal Wave 60;12", [](const Image& i) { return applyHorizontalWave(i, 60, 12); } },
        { "Vertical Wave 60;12", [](const Image& i) { return applyVerticalWave(i, 60, 12); } },
    };
}

} // namespace kelbrin::bench
