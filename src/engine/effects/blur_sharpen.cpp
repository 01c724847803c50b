// Blur, smooth, sharpen, edge enhance and soften: filters built on a gaussian
// blur of the colour bands.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"
#include "engine/kernels/gaussian.h"
#include "engine/kernels/sharpen3x3.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelbrin::engine {

using vips::VImage;

namespace {

// A flat colour stays exactly flat through every blur below (and so through
// the smoothing, the edge enhancement and the softening built on them), at
// every radius the photo's size gives.
VImage gaussian(const VImage& colour, double sigma)
{
    return kernels::gaussianBlur(colour, sigma);
}

} // namespace

Result<Image> applyBlur(const Image& image)
{
    return pixels::rendered("blur", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        return pixels::join(gaussian(colour, 0.8 * pixels::scaleUnit(source)), alpha);
    });
}

Result<Image> applySmooth(const Image& image)
{
    return pixels::rendered("smooth", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        const VImage blurred
            = gaussian(colour, 1.2 * pixels::scaleUnit(source)).copy_memory(); // read twice below
        const VImage difference = (colour - blurred).abs().bandmean().cast(VIPS_FORMAT_UCHAR);
        // Weight of the blur (0..255): full within 4 levels of the blur, none
        // from 28 on (an edge).
        const VImage weight = difference.maplut(pixels::lookupTable(
            1, [](int d, int) { return pixels::toByte(255.0 - (d - 4) * (255.0 / 24.0)); }));
        return pixels::join(
            weight.ifthenelse(blurred, colour, VImage::option()->set("blend", true)), alpha);
    });
}

Result<Image> applySharpen(const Image& image)
{
    const auto sharpen = [](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        // Sharpening works on the finest detail, pixel by pixel, at any image
        // size: a 3 x 3 kernel in one pass over the pixels. Reducing the
        // photo's result keeps about scale^2 of its boost (a second
        // difference), so a reduced copy gets that share.
        const double s = pixels::copyScale();
        return pixels::join(pixels::mixed(colour, kernels::sharpen3x3(colour), s * s), alpha);
    };
    // The blur's few rows of context come from the same strip of the input
    // as the pixel itself, so without alpha the input streams through.
    if (image.hasAlpha())
        return pixels::rendered("sharpen", image, sharpen);
    return pixels::guarded("sharpen", image, [&] { return sharpen(image); });
}

Result<Image> applyEdgeEnhance(const Image& image)
{
    return pixels::rendered("edge enhance", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        const VImage blurred
            = gaussian(colour, pixels::scaleUnit(source)).copy_memory(); // read twice below
        // The colour plus 1.5 x its detail, used only where the detail is
        // strong: a weight from 0 at a mean detail of 3 to full at 11.
        const VImage enhanced = (colour * 2.5 - blurred * 1.5 + 0.5).cast(VIPS_FORMAT_UCHAR);
        const VImage detail = (colour - blurred).abs().bandmean().cast(VIPS_FORMAT_UCHAR);
        const VImage weight = detail.maplut(pixels::lookupTable(
            1, [](int d, int) { return pixels::toByte((d - 3) * (255.0 / 8.0)); }));
        return pixels::join(
            weight.ifthenelse(enhanced, colour, VImage::option()->set("blend", true)), alpha);
    });
}

Result<Image> applySoften(const Image& image, int level)
{
    const int clamped = std::clamp(level, 0, 100);
    if (clamped == 0)
        return image;
    return pixels::rendered("soften", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        const VImage blurred = pixels::wideBlur(colour, 4.0 * pixels::scaleUnit(source));
        // The level as a blend weight (0..255) for every pixel.
        const VImage weight
            = VImage::black(colour.width(), colour.height())
                  .new_from_image(std::vector<double> { std::round(clamped * 2.55) })
                  .cast(VIPS_FORMAT_UCHAR);
        return pixels::join(
            weight.ifthenelse(blurred, colour, VImage::option()->set("blend", true)), alpha);
    });
}

} // namespace kelbrin::engine
