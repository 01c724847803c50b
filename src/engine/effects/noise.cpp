// Noise and diffuse: random effects whose randomness is seeded from the image,
// so that the same photo always gives the same pixels.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"

namespace kelbrin::engine {

using vips::VImage;

namespace {

// Gaussian noise of mean 0; libvips makes it from the seed and the pixel's
// position, so it does not depend on the order in which tiles are computed.
VImage noiseBand(int width, int height, double sigma, std::uint32_t seed)
{
    return VImage::gaussnoise(width, height,
        VImage::option()
            ->set("sigma", sigma)
            ->set("mean", 0.0)
            ->set("seed", static_cast<int>(seed & 0x7fffffffu)));
}

} // namespace

Image applyNoise(const Image& image)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        const std::uint32_t seed = pixels::contentSeed(image.vips());
        const int w = image.width(), h = image.height();
        const VImage noise = VImage::bandjoin(
            { noiseBand(w, h, 14.0, seed), noiseBand(w, h, 14.0, seed * 2654435761u + 1u),
                noiseBand(w, h, 14.0, seed * 2246822519u + 2u) });
        return pixels::join(colour + noise, alpha);
    });
}

Image applyDiffuse(const Image& image)
{
    return pixels::guarded(image, [&] {
        const std::uint32_t seed = pixels::contentSeed(image.vips());
        const int w = image.width(), h = image.height();
        const double reach = 1.5 * pixels::scaleUnit(image);
        const VImage offsets = noiseBand(w, h, reach, seed)
                                   .bandjoin(noiseBand(w, h, reach, seed * 2654435761u + 7u));
        // Half a pixel so that the nearest-pixel lookup rounds rather than floors.
        const VImage xy = VImage::xyz(w, h) + offsets + 0.5;
        return pixels::remap(image, xy[0], xy[1], true);
    });
}

} // namespace kelbrin::engine
