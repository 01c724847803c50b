#pragma once
// Effect and colour operations: filters that change pixels without moving the
// image's frame. Each takes an image and returns the filtered image (lazily,
// like every engine operation) or a failure; the functions are named after the
// imaging operations the filter chain calls, so the chain's adapter maps one
// to one.
//
// Common rules, beyond those of engine/image.h:
// - Alpha is kept as it is: effects work on the three colour bands. The
//   distortions (swirl, twirl, mirror rounded, diffuse) move pixels, and move
//   their alpha with them.
// - Effects that look at a neighbourhood scale its reach with the image (see
//   pixels::scaleUnit): one pass of blur looks alike on an 800-pixel preview
//   and on a 24 MP photo. On images up to 800 pixels on the short side they
//   are the classic 3 x 3 filters.
// - Random effects (noise, diffuse) draw their randomness from a seed made of
//   the image's own pixels, so the same input always gives the same output.
// - Each effect renders its input into memory before it works (see
//   pixels::rendered), so repeated passes and long chains cost the sum of
//   their steps; the effect's own result is lazy, like every engine result.
// - Nothing throws. When libvips fails (the input's pixels cannot be computed,
//   say from a damaged file, or memory runs out) the result is a failure whose
//   message names the effect and gives libvips' reason ("blur: ..."); a failed
//   effect never looks like one that changed nothing. Settings that ask for
//   nothing (level 0, an unknown mode) return the input, and so does a null
//   input.
// - Levels outside their documented range are clamped to it.
#include "engine/boundary.h"
#include "engine/image.h"

#include <functional>
#include <optional>

namespace kelbrin::engine {

// A rectangle of pixels: left, top, width, height.
struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Area&, const Area&) = default;
};

// The working area: applies `operation` to the part of `image` inside `area`
// and puts the result back in place; the rest of the image is unchanged.
// The operation sees that part as an image of its own (a swirl turns around
// the area's centre, pixelize blocks follow the area's size).
// - No area: the operation applies to the whole image.
// - The area is clipped to the image; when nothing of it is left, the image
//   comes back unchanged.
// - An operation that changes the size or band count of the part (crop,
//   rotate, border...) ignores the area and applies to the whole image.
// - A failure of the operation is passed on as it is.
Result<Image> withinArea(const Image& image, const std::optional<Area>& area,
    const std::function<Result<Image>(const Image&)>& operation);

// Effects on a reduced copy of a photo (a preview's display-size copy):
// while an object of this class lives, the effects applied on this thread
// take their image as a copy reduced by `scale` (the copy's size over the
// photo's, at most 1) and reach as far, in proportion, as they do on the
// photo itself. Blurs, rank filters, the emboss's step and scan lines shrink
// with the copy; what is finer than a pixel of the copy (a 3 x 3 sharpen or
// median, per-pixel noise, a one-pixel dilate) keeps the share of its effect
// that survives the reduction of the photo's result. Reaches are read when
// an effect is set up, so the object need only live while it is called.
class ReducedCopy {
public:
    explicit ReducedCopy(double scale);
    ~ReducedCopy();
    ReducedCopy(const ReducedCopy&) = delete;
    ReducedCopy& operator=(const ReducedCopy&) = delete;

private:
    double m_previous;
};

// --- Blur and sharpen (blur_sharpen.cpp) ------------------------------------
// One pass of each; repeat for stronger results. u = pixels::scaleUnit.

// Gaussian blur, sigma 0.8 u (a soft 3 x 3 blur on small images).
Result<Image> applyBlur(const Image& image);
// Edge-preserving smoothing: blends each pixel towards a blur (radius 1.2 u)
// by how little it differs from it (fully within 4 levels, not at all from 28
// on), so flat areas and fine noise are smoothed while edges stay crisp.
Result<Image> applySmooth(const Image& image);
// Unsharp mask: adds 0.8 x the difference from a gaussian blur of sigma 0.8
// pixels, at any image size: sharpening acts on the finest detail.
Result<Image> applySharpen(const Image& image);
// Edge enhancement: adds 1.5 x the detail at a scale of u pixels, but only
// where that detail is strong (edges), not in flat or finely textured areas.
Result<Image> applyEdgeEnhance(const Image& image);
// Soft focus: a blend towards a wide blur (radius about 4 u, see
// pixels::wideBlur) by the level: 0 unchanged .. 100 the blur, linear in
// between.
Result<Image> applySoften(const Image& image, int level);

// --- Morphology (morphology.cpp) --------------------------------------------
// Greyscale dilation: each band takes the maximum of a (2r+1)-square around
// the pixel, r = round(u / 2) at least 1: light areas grow, dark details shrink.
Result<Image> applyDilate(const Image& image);
// Greyscale erosion: the minimum over the same square; dark areas grow.
Result<Image> applyErode(const Image& image);
// Median of the 3 x 3 neighbourhood: removes isolated specks (sensor noise,
// dust, JPEG ringing) while keeping edges. It works at pixel scale on every
// image size, as specks are a pixel or two whatever the resolution.
Result<Image> applyDespeckle(const Image& image);

// --- Relief family (relief.cpp) -----------------------------------------------
// The grey relief of a light from the top left: each band is the base colour
// plus the luma difference across the diagonal at a step of round(u / 2)
// pixels (on a lightly blurred luma when u > 1). Flat areas take the base
// colour; the chain always passes mid grey (128, 128, 128).
Result<Image> applyEmboss(const Image& image, Colour base);
// A lit bas-relief of the photo: the colours stay, shaded by the same top-left
// light as emboss at three times its strength, so the relief reads on colour.
Result<Image> applyRelief(const Image& image);
// A watery look: the photo smoothed into soft patches (a wide blur of 3 u),
// its shapes lit like wet glass by a relief of that smoothed image, and a
// slight cool blue-green cast.
Result<Image> applyAqua(const Image& image);

// --- Colour (colour.cpp) --------------------------------------------------------
// Rec. 601 luma in all three bands.
Result<Image> applyGrayscale(const Image& image);
// Each colour band inverted (255 - v).
Result<Image> applyNegative(const Image& image);
// The classic sepia toning matrix: warm brown tones, red >= green >= blue.
Result<Image> applySepia(const Image& image);
// Recolours by luma with a flame palette: black, deep red, orange, yellow and
// white-hot highlights.
Result<Image> applyFire(const Image& image);
// Lowers red towards the mean of green and blue in pixels whose red strongly
// dominates: from nothing while red is at most twice the larger of green and
// blue to the full correction when it exceeds that by 50. Green, blue and
// every other pixel (skin, orange, grey) stay as they are. Limit it to the
// eyes with a working area.
Result<Image> applyRedEyeCorrection(const Image& image);
// Adds level x 1.275 to every band (-100 .. 100: -127 .. +127), clipped.
Result<Image> adjustBrightness(const Image& image, int level);
// Scales the distance from mid grey (128) by ((100 + level) / 100)^2:
// -100 flat grey, -50 a quarter, 0 unchanged, 50 x 2.25, 100 x 4.
Result<Image> adjustContrast(const Image& image, int level);
// Gamma curve out = 255 (in / 255)^(1 / g) with g = 2^(level / 50): positive
// levels lighten the mid-tones (level 100: g = 4), negative darken (g = 1/4);
// black and white stay.
Result<Image> adjustGamma(const Image& image, int level);
// Adds red, green and blue (-255 .. 255 each) to their bands, clipped.
Result<Image> adjustColorBalance(const Image& image, int red, int green, int blue);
// Hue, saturation and luminosity, each 0 .. 100 where 0 leaves that property
// unchanged (the chain skips the filter when all three are 0). All three are
// one 3 x 3 colour matrix around the grey axis (luma weights 0.213, 0.715,
// 0.072, as in the common hue-rotate and saturate colour matrices):
// - hue turns the hue by hue x 3.6 degrees (33 turns red to green, 100 is a
//   full turn, back to the original), keeping the luma;
// - saturation scales the distance from grey by 1 + saturation / 100 (100
//   doubles it), keeping the luma;
// - luminosity mixes the result towards white by that percentage (100 gives
//   white).
Result<Image> adjustHueSaturation(
    const Image& image, float hue, float saturation, float luminosity);

// --- Stylise (stylise.cpp) --------------------------------------------------------
// Square blocks of the block's mean colour; the block side grows with the
// image: max(2, round(long side / 80)) pixels, aligned at the top left.
Result<Image> applyPixelize(const Image& image);
// Alternate bands of rows darkened to 55 %, each band t = max(1, round(short
// side / 1000)) rows high (single lines on a small image), starting with a
// light band at the top.
Result<Image> applyScanLine(const Image& image);

// --- Noise and scatter (noise.cpp) ----------------------------------------------
// Adds gaussian noise (sigma 14 per band, independent per band) seeded from
// the image's pixels; on photos wider or taller than about 500 pixels the
// noise pattern is built from repeated tiles of coprime sizes (see
// pixels::noise), which keeps it cheap without a visible period.
Result<Image> applyNoise(const Image& image);
// Random scatter: each pixel is replaced by one from a random offset of about
// 1.5 u pixels (gaussian), seeded from the image's pixels.
Result<Image> applyDiffuse(const Image& image);

// --- Distortions (distort.cpp) --------------------------------------------------
// A rounded (convex) mirror: the ellipse inscribed in the image is bulged out
// like a reflecting sphere, its middle enlarged and its rim compressed; the
// corners outside it stay.
Result<Image> applyMirrorRounded(const Image& image);
// A whirlpool over the whole photo: points turn clockwise around the centre
// by level x 4.8 degrees at the centre (level 100: 1.33 turns), fading
// smoothly ((1 - r / R)^2) to nothing at the corners.
Result<Image> applySwirl(const Image& image, float level);
// A tight twist confined to the circle inscribed in the photo: points turn
// counter-clockwise by level x 7.2 degrees at the centre (level 100: two
// turns), fading linearly to nothing at the circle's edge; outside it the
// photo is untouched.
Result<Image> applyTwirl(const Image& image, float level);

// --- Black and white (blackwhite.cpp) ------------------------------------------
// Pure black and white pixels from the luma, kept as an sRGB image (3 equal
// bands, alpha kept):
// 1 "Nearest": threshold at 128;
// 2 "Ordered Dither": 8 x 8 Bayer matrix;
// 3 "Burke": Burkes error diffusion, left to right, top to bottom.
// Any other mode returns the image unchanged.
Result<Image> convertToBlackAndWhite(const Image& image, int mode);

} // namespace kelbrin::engine
