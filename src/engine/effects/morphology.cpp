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
    return pixels::rendered(image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        return pixels::join(squareRank(colour, radius(source), true), alpha);
    });
}

Image applyErode(const Image& image)
{
    return pixels::rendered(image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        return pixels::join(squareRank(colour, radius(source), false), alpha);
    });
}

Image applyDespeckle(const Image& image)
{
    return pixels::rendered(image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        // The exact 3 x 3 median from sorted triples: sort each row's three
        // neighbours, then the median is the median of the largest of the
        // three smallest, the median of the middles, and the smallest of the
        // three largest. Six cheap rank passes instead of one slow one.
        const VImage low = colour.rank(3, 1, 0), middle = colour.rank(3, 1, 1),
                     high = colour.rank(3, 1, 2);
        return pixels::join(
            VImage::bandrank({ low.rank(1, 3, 2), middle.rank(1, 3, 1), high.rank(1, 3, 0) },
                VImage::option()->set("index", 1)),
            alpha);
    });
}

} // namespace kelbrin::engine
