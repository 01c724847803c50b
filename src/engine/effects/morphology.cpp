// Dilate, erode and despeckle: rank filters over a square neighbourhood.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kelbrin::engine {

using vips::VImage;

namespace {

// The reach in the photo's pixels, on the image worked on. It stays one
// pixel at least on a reduced copy: a shorter reach would leave out the
// brightening (or darkening) of fine texture that the photo's result shows.
int radius(const Image& image)
{
    return pixels::reachOf(
        std::max(1, static_cast<int>(std::lround(pixels::photoScaleUnit(image) / 2.0))))
        .pixels;
}

// The maximum (or minimum) over a square, done as a row pass and a column
// pass, which gives the same result at a fraction of the cost. Edges are
// repeated outwards.
VImage squareRank(const VImage& colour, int r, bool maximum)
{
    const int n = 2 * r + 1;
    const int index = maximum ? n - 1 : 0;
    const int w = colour.width(), h = colour.height();
    if (w >= n && h >= n)
        return colour.rank(n, 1, index).rank(1, n, index);
    // libvips refuses a window larger than the image: repeat the edges first
    // (as rank does itself) and cut the result back to the image.
    return colour
        .embed(r, r, w + 2 * r, h + 2 * r, VImage::option()->set("extend", VIPS_EXTEND_COPY))
        .rank(n, 1, index)
        .rank(1, n, index)
        .extract_area(r, r, w, h);
}

std::uint8_t median3(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The 3 x 3 median of every band, edges repeated, in one pass over the rows.
// Each column's three values (rows above, at and below) are sorted first;
// the median of the nine is then the median of the largest of the three
// column minima, the median of the three column middles and the smallest of
// the three column maxima (exact, and far cheaper than sorting nine).
VImage median3x3(const VImage& in)
{
    const int w = in.width(), h = in.height(), bands = in.bands();
    const auto* data = static_cast<const std::uint8_t*>(in.data());
    const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(bands);
    std::vector<std::uint8_t> out(stride * static_cast<size_t>(h));
    // Sorted column values with one pixel of padding on each side.
    std::vector<std::uint8_t> lo(stride + 2 * static_cast<size_t>(bands)), mid(lo.size()),
        hi(lo.size());
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* above = data + stride * static_cast<size_t>(std::max(y - 1, 0));
        const std::uint8_t* here = data + stride * static_cast<size_t>(y);
        const std::uint8_t* below = data + stride * static_cast<size_t>(std::min(y + 1, h - 1));
        std::uint8_t* l = lo.data() + bands;
        std::uint8_t* m = mid.data() + bands;
        std::uint8_t* u = hi.data() + bands;
        for (size_t i = 0; i < stride; ++i) {
            const std::uint8_t a = above[i], b = here[i], c = below[i];
            const std::uint8_t min1 = std::min(a, b), max1 = std::max(a, b);
            l[i] = std::min(min1, c);
            u[i] = std::max(max1, c);
            m[i] = std::max(min1, std::min(max1, c));
        }
        for (int b = 0; b < bands; ++b) {
            l[b - bands] = l[b];
            m[b - bands] = m[b];
            u[b - bands] = u[b];
            l[stride + static_cast<size_t>(b)] = l[stride - static_cast<size_t>(bands - b)];
            m[stride + static_cast<size_t>(b)] = m[stride - static_cast<size_t>(bands - b)];
            u[stride + static_cast<size_t>(b)] = u[stride - static_cast<size_t>(bands - b)];
        }
        std::uint8_t* row = out.data() + stride * static_cast<size_t>(y);
        const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(stride), d = bands;
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            const std::uint8_t maxLo = std::max({ l[i - d], l[i], l[i + d] });
            const std::uint8_t minHi = std::min({ u[i - d], u[i], u[i + d] });
            const std::uint8_t medMid = median3(m[i - d], m[i], m[i + d]);
            row[i] = median3(maxLo, medMid, minHi);
        }
    }
    VipsImage* result
        = vips_image_new_from_memory_copy(out.data(), out.size(), w, h, bands, VIPS_FORMAT_UCHAR);
    if (!result)
        throw vips::VError();
    return VImage(result);
}

} // namespace

Result<Image> applyDilate(const Image& image)
{
    return pixels::rendered("dilate", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        return pixels::join(squareRank(colour, radius(source), true), alpha);
    });
}

Result<Image> applyErode(const Image& image)
{
    return pixels::rendered("erode", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        return pixels::join(squareRank(colour, radius(source), false), alpha);
    });
}

Result<Image> applyDespeckle(const Image& image)
{
    return pixels::rendered("despeckle", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        // a 3 x 3 median keeps about scale^2 of its change through a reduction
        const double s = pixels::copyScale();
        return pixels::join(pixels::mixed(colour, median3x3(colour.copy_memory()), s * s), alpha);
    });
}

} // namespace kelbrin::engine
