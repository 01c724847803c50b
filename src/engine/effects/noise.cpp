// Noise and diffuse: random effects whose randomness is seeded from the image,
// so that the same photo always gives the same pixels.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"

namespace kelbrin::engine {

using vips::VImage;

Result<Image> applyNoise(const Image& image)
{
    return pixels::rendered("noise", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        const std::uint32_t seed = pixels::contentSeed(vipsOf(source));
        return pixels::join(
            // independent noise averaged over the 1 / scale^2 pixels of the photo
            // that make one pixel of a reduced copy keeps scale of its strength
            colour
                + pixels::noise(
                    source.width(), source.height(), 3, 14.0 * pixels::copyScale(), seed),
            alpha);
    });
}

Result<Image> applyDiffuse(const Image& image)
{
    return pixels::rendered("diffuse", image, [&](const Image& source) {
        const std::uint32_t seed = pixels::contentSeed(vipsOf(source));
        const int w = source.width(), h = source.height();
        const double reach = 1.5 * pixels::scaleUnit(source);
        // Half a pixel so that the nearest-pixel lookup rounds rather than
        // floors. The noise stays within 9 sigma (sums of uniform numbers).
        const VImage map = VImage::xyz(w, h) + pixels::noise(w, h, 2, reach, seed) + 0.5;
        return pixels::remap(source, map, static_cast<int>(std::ceil(9 * reach)) + 2, true);
    });
}

} // namespace kelbrin::engine
