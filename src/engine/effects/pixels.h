#pragma once
// Helpers shared by the effect, geometry and annotation files; not part of the
// engine's public surface.
#include "engine/boundary.h"
#include "engine/vipsimage.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace kelbrin::engine::pixels {

// An image split into its three colour bands and its alpha band, if any.
struct Bands {
    vips::VImage colour;
    std::optional<vips::VImage> alpha;
};

Bands split(const Image& image);

// Rounds a colour result to 8 bits (clipping at 0 and 255), puts the alpha band
// back and marks the result as sRGB.
Image join(const vips::VImage& colour, const std::optional<vips::VImage>& alpha);

// The same for a result that holds all bands (a distortion moves alpha too).
Image finish(const vips::VImage& all);

// The failure of `operation` from what it threw: "<operation>: <reason>",
// the reason being libvips' message when libvips failed (its error buffer is
// cleared) and "not enough memory" when memory ran out.
Result<Image> failed(const char* operation, const std::exception& error);

// Runs an operation named `operation` on `input`: its result, or when it
// fails (libvips throws, or memory runs out) a failure that says so. A null
// input comes back as it is.
template<class F> Result<Image> guarded(const char* operation, const Image& input, F&& run)
{
    if (input.isNull())
        return input;
    try {
        return std::forward<F>(run)();
    } catch (const std::exception& error) {
        return failed(operation, error);
    }
}

// The same for an effect: `run` gets the input rendered into memory (nothing
// to do when it already is). Effects read their input several times (blur
// and original, colour and alpha, a seed and the pixels); from a lazy input
// each read would recompute everything upstream, and repeated passes would
// multiply that work. Rendered once, a chain costs the sum of its steps.
// Rendering is where a lazy input that cannot be computed (a damaged file)
// fails, and the effect reports that failure.
template<class F> Result<Image> rendered(const char* operation, const Image& input, F&& run)
{
    return guarded(
        operation, input, [&] { return std::forward<F>(run)(Image(vipsOf(input).copy_memory())); });
}

// Rec. 601 luma of a 3-band image as one float band, 0..255.
vips::VImage luma(const vips::VImage& colour);

// The length, in pixels, that a one-pixel neighbourhood of a classic 800-pixel
// image corresponds to on this image: 1 up to 800 pixels on the short side,
// growing in proportion above. Neighbourhood effects scale their reach with
// it, so that one pass looks alike on a preview-sized and a 24 MP photo. On a
// reduced copy (ReducedCopy) it is the photo's unit scaled to the copy, and
// may be below 1.
double scaleUnit(const Image& image);
// The unit measured on the photo itself: scaleUnit() before the reduction.
double photoScaleUnit(const Image& image);
// The copy's size over the photo's (1 outside a ReducedCopy).
double copyScale();

// A reach given in whole pixels of the photo, on the image worked on: at least
// one pixel, and the share of the effect to keep where the reach is shorter
// than a pixel of a reduced copy (1 on the photo itself).
struct Reach {
    int pixels;
    double weight;
};
Reach reachOf(int photoPixels);

// `from` moved `weight` (0..1) of the way to `to`: both of 8-bit bands of one
// size. Weight 1 gives `to` itself.
vips::VImage mixed(const vips::VImage& from, const vips::VImage& to, double weight);

// A 32-bit number derived from the image's size and a grid of its pixels:
// the same image always gives the same number, so random effects repeat.
std::uint32_t contentSeed(const vips::VImage& image);

// A 256 x 1 uchar lookup table for maplut; entry(i, band) gives the output
// byte of band `band` for the input value i. At most 3 bands.
template<class F> vips::VImage lookupTable(int bands, F&& entry)
{
    std::uint8_t data[256 * 3];
    for (int i = 0; i < 256; ++i)
        for (int b = 0; b < bands; ++b)
            data[i * bands + b] = entry(i, b);
    VipsImage* lut = vips_image_new_from_memory_copy(
        data, static_cast<size_t>(256 * bands), 256, 1, bands, VIPS_FORMAT_UCHAR);
    if (!lut)
        throw vips::VError();
    return vips::VImage(lut);
}

// Resamples the image (all bands; bilinear, or nearest pixel) through a map:
// a 2-band float image whose pixel (x, y) holds the source position that
// output pixel (x, y) shows. Source positions up to `margin` pixels outside
// the image see the image mirrored along its edges.
Image remap(const Image& image, const vips::VImage& map, int margin, bool nearest = false);

// A map of source positions that varies smoothly, computed on a grid of every
// fourth pixel centred on the image and interpolated in between (bilinear;
// exact on the grid points): `positions(x, y)` gets float images of output
// coordinates and returns the 2-band map for them. The interpolation error of
// a smooth map is far below a pixel; the work shrinks sixteenfold. The grid
// is symmetric about the centre, so a map that turns with a half turn of the
// image does so after interpolation too.
vips::VImage smoothMap(int width, int height,
    const std::function<vips::VImage(const vips::VImage& x, const vips::VImage& y)>& positions);

// A gaussian-like blur of radius sigma for wide radii: a box-shrunk copy is
// blurred, enlarged back and softened. Close to gaussblur and several times
// faster from sigma 6 on; below that it is gaussblur.
vips::VImage wideBlur(const vips::VImage& colour, double sigma);

// Gaussian noise of mean 0 and the given sigma (bands independent), made
// from the seed: two noise tiles of coprime sizes, repeated and summed, so it
// costs little at any size and shows no visible period.
vips::VImage noise(int width, int height, int bands, double sigma, std::uint32_t seed);

// Clamps and rounds a double to a byte.
std::uint8_t toByte(double value);

} // namespace kelbrin::engine::pixels
