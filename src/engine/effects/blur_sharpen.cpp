// Blur, smooth, sharpen, edge enhance and soften: filters built on a gaussian
// blur of the colour bands.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"

#include <algorithm>

namespace kelbrin::engine {

using vips::VImage;

namespace {

VImage gaussian(const VImage& colour, double sigma)
{
    return colour.gaussblur(sigma, VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
}

} // namespace

Image applyBlur(const Image& image)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        return pixels::join(gaussian(colour, 0.8 * pixels::scaleUnit(image)), alpha);
    });
}

Image applySmooth(const Image& image)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        const VImage blurred = gaussian(colour, 1.2 * pixels::scaleUnit(image));
        const VImage difference = (colour - blurred).abs().bandmean();
        // Weight of the blur: 1 where the pixel is within 4 of the blur, falling
        // to 0 at a difference of 28 (an edge). cast() clips to 0..255.
        const VImage weight = (255.0 - (difference - 4.0) * (255.0 / 24.0))
                                  .cast(VIPS_FORMAT_UCHAR)
                                  .linear(1.0 / 255.0, 0.0);
        return pixels::join(colour + (blurred - colour) * weight, alpha);
    });
}

Image applySharpen(const Image& image)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        const VImage blurred = gaussian(colour, 0.8 * pixels::scaleUnit(image));
        return pixels::join(colour * 1.8 - blurred * 0.8, alpha);
    });
}

Image applyEdgeEnhance(const Image& image)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        const VImage detail = colour - gaussian(colour, pixels::scaleUnit(image));
        // Only strong detail counts as an edge: a weight from 0 at a mean
        // difference of 3 to 1 at 11.
        const VImage weight = ((detail.abs().bandmean() - 3.0) * (255.0 / 8.0))
                                  .cast(VIPS_FORMAT_UCHAR)
                                  .linear(1.5 / 255.0, 0.0);
        return pixels::join(colour + detail * weight, alpha);
    });
}

Image applySoften(const Image& image, int level)
{
    const int clamped = std::clamp(level, 0, 100);
    if (clamped == 0)
        return image;
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        const VImage blurred = gaussian(colour, 2.0 * pixels::scaleUnit(image));
        const double a = clamped / 100.0;
        return pixels::join(colour * (1.0 - a) + blurred * a, alpha);
    });
}

} // namespace kelbrin::engine
