// Emboss, relief and aqua: shading by a light from the top left.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"

#include <algorithm>
#include <cmath>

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
    // The six taps as shifted views of the edge-extended luma, which is
    // rendered once since all six read it (in quarter levels: whole levels
    // would show as steps in the shading of smooth areas).
    const int w = luma.width(), h = luma.height();
    const VImage quarters = (luma * 4.0 + 0.5).cast(VIPS_FORMAT_USHORT).copy_memory();
    const VImage extended = quarters.embed(
        s, s, w + 2 * s, h + 2 * s, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    auto at = [&](int dx, int dy) { return extended.extract_area(s + dx, s + dy, w, h); };
    const VImage lit = at(s, 0) + at(0, s) + at(s, s);
    const VImage shaded = at(-s, -s) + at(0, -s) + at(-s, 0);
    return (lit - shaded) * 0.25;
}

pixels::Reach step(const Image& image)
{
    return pixels::reachOf(
        std::max(1, static_cast<int>(std::lround(pixels::photoScaleUnit(image) / 2.0))));
}

// The lighting at a step of r, in proportion where r is under a pixel.
VImage lighting(const VImage& luma, pixels::Reach r)
{
    return lighting(luma, r.pixels) * r.weight;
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

Result<Image> applyEmboss(const Image& image, Colour base)
{
    return pixels::rendered("emboss", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        const VImage light = lighting(softLuma(source, colour), step(source));
        const VImage grey = VImage::bandjoin({ light, light, light });
        return pixels::join(
            grey + std::vector<double> { double(base.r), double(base.g), double(base.b) }, alpha);
    });
}

Result<Image> applyRelief(const Image& image)
{
    return pixels::rendered("relief", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        const VImage light = lighting(softLuma(source, colour), step(source));
        return pixels::join(colour + light * 3.0, alpha);
    });
}

Result<Image> applyAqua(const Image& image)
{
    return pixels::rendered("aqua", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        const double u = pixels::scaleUnit(source);
        const VImage smooth = pixels::wideBlur(colour, 3.0 * u).copy_memory(); // read twice below
        const VImage light = lighting(pixels::luma(smooth),
            pixels::reachOf(
                static_cast<int>(std::max(1L, std::lround(1.5 * pixels::photoScaleUnit(source))))));
        // Glassy highlights on slopes facing the light, a gentle shade on the
        // others, then a cool blue-green cast.
        const VImage shaded = smooth + light * 3.5;
        return pixels::join(shaded.linear({ 0.86, 1.0, 1.06 }, { 0.0, 6.0, 14.0 }), alpha);
    });
}

} // namespace kelbrin::engine
