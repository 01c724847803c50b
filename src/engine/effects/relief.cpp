// Emboss, relief and aqua: shading by a light from the top left.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelbrin::engine {

using vips::VImage;

namespace {

// How brightly a surface shaped like the luma would be lit from the top left:
// the luma difference across the diagonal (bottom right minus top left) at a
// step of s pixels, as in the classic 3 x 3 emboss kernel
//   -1 -1  0
//   -1  0  1
//    0  1  1
// spread to (2s+1) x (2s+1). Positive on slopes that face the light.
VImage lighting(const VImage& luma, int s)
{
    const int n = 2 * s + 1;
    std::vector<double> kernel(static_cast<size_t>(n * n), 0.0);
    auto at = [&](int x, int y) -> double& { return kernel[static_cast<size_t>(y * n + x)]; };
    at(0, 0) = -1;
    at(s, 0) = -1;
    at(0, s) = -1;
    at(2 * s, s) = 1;
    at(s, 2 * s) = 1;
    at(2 * s, 2 * s) = 1;
    VImage mask = VImage::new_matrix(n, n, kernel.data(), n * n);
    return luma.conv(mask, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
}

int step(const Image& image)
{
    return std::max(1, static_cast<int>(std::lround(pixels::scaleUnit(image) / 2.0)));
}

VImage softLuma(const Image& image, const VImage& colour)
{
    VImage luma = pixels::luma(colour);
    const double u = pixels::scaleUnit(image);
    if (u > 1.0)
        luma = luma.gaussblur(0.5 * u);
    return luma;
}

} // namespace

Image applyEmboss(const Image& image, Colour base)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        const VImage light = lighting(softLuma(image, colour), step(image));
        const VImage grey = VImage::bandjoin({ light, light, light });
        return pixels::join(
            grey + std::vector<double> { double(base.r), double(base.g), double(base.b) }, alpha);
    });
}

Image applyRelief(const Image& image)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        const VImage light = lighting(softLuma(image, colour), step(image));
        return pixels::join(colour + light * 3.0, alpha);
    });
}

Image applyAqua(const Image& image)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        const double u = pixels::scaleUnit(image);
        const VImage smooth
            = colour.gaussblur(3.0 * u, VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
        const VImage light
            = lighting(pixels::luma(smooth), std::max(1, static_cast<int>(std::lround(1.5 * u))));
        // Glassy highlights on slopes facing the light, a gentle shade on the
        // others, then a cool blue-green cast.
        const VImage shaded = smooth + light * 3.5;
        return pixels::join(shaded.linear({ 0.86, 1.0, 1.06 }, { 0.0, 6.0, 14.0 }), alpha);
    });
}

} // namespace kelbrin::engine
