#include "engine/effects/pixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelbrin::engine::pixels {

using vips::VImage;

Bands split(const Image& image)
{
    const VImage& in = image.vips();
    if (in.bands() >= 4)
        return { in.extract_band(0, VImage::option()->set("n", 3)), in.extract_band(3) };
    return { in, std::nullopt };
}

static VImage toSrgbBytes(const VImage& image)
{
    VImage out = image;
    if (out.format() != VIPS_FORMAT_UCHAR) {
        // cast() truncates; adding one half first rounds, and cast clips to 0..255.
        out = (out + 0.5).cast(VIPS_FORMAT_UCHAR);
    }
    return out.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

Image join(const VImage& colour, const std::optional<VImage>& alpha)
{
    VImage out = toSrgbBytes(colour);
    if (alpha)
        out = toSrgbBytes(out.bandjoin(*alpha));
    return Image(out);
}

Image finish(const VImage& all)
{
    return Image(toSrgbBytes(all));
}

VImage luma(const VImage& colour)
{
    return colour.recomb(VImage::new_matrixv(3, 1, 0.299, 0.587, 0.114));
}

double scaleUnit(const Image& image)
{
    const int shortSide = std::min(image.width(), image.height());
    return std::max(1.0, shortSide / 800.0);
}

std::uint32_t contentSeed(const VImage& image)
{
    // FNV-1a over the size and a grid of at most 32 x 32 sampled pixels. The
    // sampling fetches single points, so an expensive pipeline upstream is
    // evaluated only around those points.
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (value >> (8 * i)) & 0xffu;
            hash *= 16777619u;
        }
    };
    mix(static_cast<std::uint32_t>(image.width()));
    mix(static_cast<std::uint32_t>(image.height()));
    mix(static_cast<std::uint32_t>(image.bands()));
    const int xStep = std::max(1, image.width() / 32);
    const int yStep = std::max(1, image.height() / 32);
    VImage grid = image.subsample(xStep, yStep, VImage::option()->set("point", true));
    if (grid.format() != VIPS_FORMAT_UCHAR)
        grid = grid.cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    void* data = grid.write_to_memory(&size);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    g_free(data);
    return hash;
}

// Reflects positions into 0 .. size - 1: ... 2 1 0 1 2 ... size-2 size-1 size-2 ...
static VImage reflect(const VImage& position, int size)
{
    if (size <= 1)
        return position * 0.0;
    const double last = size - 1;
    const VImage folded = position.abs().remainder_const({ 2.0 * last });
    return (folded > last).ifthenelse(2.0 * last - folded, folded);
}

Image remap(const Image& image, const VImage& sourceX, const VImage& sourceY, bool nearest)
{
    const VImage index = reflect(sourceX, image.width()).bandjoin(reflect(sourceY, image.height()));
    const VImage out = image.vips().mapim(index,
        VImage::option()->set(
            "interpolate", vips::VInterpolate::new_from_name(nearest ? "nearest" : "bilinear")));
    return finish(out);
}

std::uint8_t toByte(double value)
{
    if (!(value > 0))
        return 0;
    if (value >= 255)
        return 255;
    return static_cast<std::uint8_t>(std::lround(value));
}

} // namespace kelbrin::engine::pixels
