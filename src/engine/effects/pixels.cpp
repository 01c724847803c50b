#include "engine/effects/pixels.h"
#include "engine/effects/effects.h"
#include "engine/internal.h"
#include "engine/kernels/gaussian.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace kelbrin::engine::pixels {

using vips::VImage;

Result<Image> failed(const char* operation, const std::exception& error)
{
    std::string reason;
    if (const auto* vipsError = dynamic_cast<const vips::VError*>(&error))
        reason = internal::vipsMessage(*vipsError);
    else if (dynamic_cast<const std::bad_alloc*>(&error))
        reason = "not enough memory";
    else
        reason = error.what();
    return Result<Image>::failure(std::string(operation) + ": " + reason);
}

Bands split(const Image& image)
{
    const VImage& in = vipsOf(image);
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
    if (out.interpretation() == VIPS_INTERPRETATION_sRGB)
        return out; // as it came: a following table pass can join the kernel behind it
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

namespace {
thread_local double t_copyScale = 1.0;
}

double copyScale()
{
    return t_copyScale;
}

double photoScaleUnit(const Image& image)
{
    const int shortSide = std::min(image.width(), image.height());
    return std::max(1.0, shortSide / t_copyScale / 800.0);
}

double scaleUnit(const Image& image)
{
    return photoScaleUnit(image) * t_copyScale;
}

Reach reachOf(int photoPixels)
{
    const double onImage = photoPixels * t_copyScale;
    return { std::max(1, static_cast<int>(std::lround(onImage))), std::min(1.0, onImage) };
}

VImage mixed(const VImage& from, const VImage& to, double weight)
{
    if (weight >= 1.0)
        return to;
    if (weight <= 0.0)
        return from;
    return (from * (1.0 - weight) + to * weight + 0.5).cast(VIPS_FORMAT_UCHAR);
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

Image remap(const Image& image, const VImage& map, int margin, bool nearest)
{
    const VImage& in = vipsOf(image);
    const VImage source = margin > 0
        ? in.embed(margin, margin, in.width() + 2 * margin, in.height() + 2 * margin,
            VImage::option()->set("extend", VIPS_EXTEND_MIRROR))
        : in;
    const VImage index = margin > 0 ? map + double(margin) : map;
    const VImage out = source.mapim(index,
        VImage::option()->set(
            "interpolate", vips::VInterpolate::new_from_name(nearest ? "nearest" : "bilinear")));
    return finish(out);
}

VImage smoothMap(
    int width, int height, const std::function<VImage(const VImage& x, const VImage& y)>& positions)
{
    constexpr int step = 4;
    // Grid points lie at the image's centre plus whole multiples of the step,
    // at least one beyond every edge: the grid is symmetric about the centre,
    // so a distortion that a half turn of the photo turns with it (a twirl,
    // the rounded mirror) gives the same picture for the photo and its half
    // turn. A grid from the top-left corner bent the two halves differently.
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const int mx = static_cast<int>(std::ceil(cx / step)) + 1;
    const int my = static_cast<int>(std::ceil(cy / step)) + 1;
    const double x0 = cx - step * mx, y0 = cy - step * my;
    const VImage grid = VImage::xyz(2 * mx + 1, 2 * my + 1).cast(VIPS_FORMAT_FLOAT);
    const VImage coarse
        = positions(grid[0] * double(step) + x0, grid[1] * double(step) + y0).copy_memory();
    // Every output pixel's place on the grid (inside it, never on its outer
    // points), read from the grid by bilinear interpolation: exact on the
    // grid points, where mapim reads a whole position as that very point.
    const VImage place
        = (VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT) - std::vector<double> { x0, y0 })
        / double(step);
    return coarse.mapim(
        place, VImage::option()->set("interpolate", vips::VInterpolate::new_from_name("bilinear")));
}

VImage wideBlur(const VImage& colour, double sigma)
{
    const int k = static_cast<int>(sigma / 3.0);
    if (k < 2 || colour.width() < 4 * k || colour.height() < 4 * k)
        return kernels::gaussianBlur(colour, sigma);
    // Average k x k blocks, blur the small image, enlarge each block back in
    // place (block i covers pixels k i .. k i + k - 1 before and after) and
    // soften the block edges with a short blur at full size. Each step keeps
    // a flat colour exactly.
    const int w = colour.width(), h = colour.height();
    const int across = (w + k - 1) / k, down = (h + k - 1) / k;
    const VImage padded = colour.embed(
        0, 0, across * k, down * k, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    const VImage small = kernels::gaussianBlur(padded.shrink(k, k), sigma / k);
    return kernels::gaussianBlur(small.zoom(k, k).extract_area(0, 0, w, h), 0.6 * k);
}

VImage noise(int width, int height, int bands, double sigma, std::uint32_t seed)
{
    VImage sum;
    const int sizes[2] = { 509, 521 };
    for (int t = 0; t < 2; ++t) {
        const int size = sizes[t];
        std::vector<VImage> planes;
        for (int b = 0; b < bands; ++b) {
            const std::uint32_t s = seed * 2654435761u + static_cast<std::uint32_t>(t * 16 + b + 1);
            planes.push_back(VImage::gaussnoise(std::min(width, size), std::min(height, size),
                VImage::option()
                    ->set("sigma", sigma / std::sqrt(2.0))
                    ->set("mean", 0.0)
                    ->set("seed", static_cast<int>(s & 0x7fffffffu))));
        }
        // Made once in memory, then repeated over the image.
        const VImage tile = VImage::bandjoin(planes).copy_memory();
        const VImage plane = tile.replicate((width + tile.width() - 1) / tile.width(),
                                     (height + tile.height() - 1) / tile.height())
                                 .extract_area(0, 0, width, height);
        sum = t == 0 ? plane : sum + plane;
    }
    return sum;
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

namespace kelbrin::engine {

ReducedCopy::ReducedCopy(double scale)
    : m_previous(pixels::t_copyScale)
{
    pixels::t_copyScale = scale > 0.0 && scale < 1.0 ? scale : 1.0;
}

ReducedCopy::~ReducedCopy()
{
    pixels::t_copyScale = m_previous;
}

} // namespace kelbrin::engine
