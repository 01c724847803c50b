// Pixelize and scan lines.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelbrin::engine {

using vips::VImage;

Result<Image> applyPixelize(const Image& image)
{
    return pixels::rendered("pixelize", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        const int w = source.width(), h = source.height();
        const int block = std::max(2, static_cast<int>(std::lround(std::max(w, h) / 80.0)));
        const int across = (w + block - 1) / block, down = (h + block - 1) / block;
        // Extend to whole blocks, average each block (an integer shrink is a box
        // mean), enlarge each mean back to a block and cut to the source.
        const VImage padded = colour.embed(
            0, 0, across * block, down * block, VImage::option()->set("extend", VIPS_EXTEND_COPY));
        const VImage means = padded.shrink(block, block);
        const VImage blocks = means.zoom(block, block).extract_area(0, 0, w, h);
        return pixels::join(blocks, alpha);
    });
}

Result<Image> applyScanLine(const Image& image)
{
    return pixels::rendered("scan lines", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        const int w = source.width(), h = source.height();
        const pixels::Reach t = pixels::reachOf(std::max(
            1, static_cast<int>(std::lround(std::min(w, h) / pixels::copyScale() / 1000.0))));
        const VImage dark = colour * 0.55;
        // lines finer than a pixel of a reduced copy average to one shade
        if (t.weight < 1.0)
            return pixels::join(colour * ((1.0 + 0.55) / 2.0), alpha);
        // One period of the pattern: t light rows, then t darkened rows.
        std::vector<std::uint8_t> period(static_cast<size_t>(2 * t.pixels), 0);
        std::fill(period.begin(), period.begin() + t.pixels, std::uint8_t(255));
        VipsImage* column = vips_image_new_from_memory_copy(
            period.data(), period.size(), 1, 2 * t.pixels, 1, VIPS_FORMAT_UCHAR);
        if (!column)
            throw vips::VError();
        const VImage light = VImage(column)
                                 .replicate(w, (h + 2 * t.pixels - 1) / (2 * t.pixels))
                                 .extract_area(0, 0, w, h);
        return pixels::join(light.ifthenelse(colour, dark), alpha);
    });
}

} // namespace kelbrin::engine
