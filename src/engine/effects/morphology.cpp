// Dilate, erode and despeckle: rank filters over a square neighbourhood.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"

#include <algorithm>
#include <cmath>

namespace kelbrin::engine {

using vips::VImage;

namespace {

int radius(const Image& image)
{
    return std::max(1, static_cast<int>(std::lround(pixels::scaleUnit(image) / 2.0)));
}

// The maximum (or minimum) over a square, done as a row pass and a column
// pass, which gives the same result at a fraction of the cost.
VImage squareRank(const VImage& colour, int r, bool maximum)
{
    const int n = 2 * r + 1;
    const int index = maximum ? n - 1 : 0;
    return colour.rank(n, 1, index).rank(1, n, index);
}

} // namespace

Image applyDilate(const Image& image)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        return pixels::join(squareRank(colour, radius(image), true), alpha);
    });
}

Image applyErode(const Image& image)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        return pixels::join(squareRank(colour, radius(image), false), alpha);
    });
}

Image applyDespeckle(const Image& image)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        const int n = std::min(image.width(), image.height()) >= 2000 ? 5 : 3;
        return pixels::join(colour.rank(n, n, n * n / 2), alpha);
    });
}

} // namespace kelbrin::engine
