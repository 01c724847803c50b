#pragma once
// Helpers shared by the effect, geometry and annotation files; not part of the
// engine's public surface.
#include "engine/image.h"

#include <cstdint>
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

// Runs an operation; when libvips throws, the input comes back unchanged.
template<class F> Image guarded(const Image& input, F&& operation)
{
    if (input.isNull())
        return input;
    try {
        return std::forward<F>(operation)();
    } catch (const vips::VError&) {
        return input;
    }
}

// Rec. 601 luma of a 3-band image as one float band, 0..255.
vips::VImage luma(const vips::VImage& colour);

// The length, in pixels, that a one-pixel neighbourhood of a classic 800-pixel
// image corresponds to on this image: 1 up to 800 pixels on the short side,
// growing in proportion above. Neighbourhood effects scale their reach with
// it, so that one pass looks alike on a preview-sized and a 24 MP photo.
double scaleUnit(const Image& image);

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

// Resamples the image (all bands; bilinear, or nearest pixel) through a map of
// source positions:
// output pixel (x, y) shows the source at (sourceX(x, y), sourceY(x, y)).
// Positions outside the image are reflected back into it, as in a mirror
// placed along each edge.
Image remap(const Image& image, const vips::VImage& sourceX, const vips::VImage& sourceY,
    bool nearest = false);

// Clamps and rounds a double to a byte.
std::uint8_t toByte(double value);

} // namespace kelbrin::engine::pixels
