// Conversion to pure black and white by threshold, ordered dither or Burkes
// error diffusion.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace kelbrin::engine {

using vips::VImage;

namespace {

// The 8 x 8 Bayer matrix; pixel (x, y) turns white when its luma exceeds
// (bayer[y % 8][x % 8] + 0.5) x 4.
constexpr int bayer[8][8] = {
    { 0, 32, 8, 40, 2, 34, 10, 42 }, //
    { 48, 16, 56, 24, 50, 18, 58, 26 }, //
    { 12, 44, 4, 36, 14, 46, 6, 38 }, //
    { 60, 28, 52, 20, 62, 30, 54, 22 }, //
    { 3, 35, 11, 43, 1, 33, 9, 41 }, //
    { 51, 19, 59, 27, 49, 17, 57, 25 }, //
    { 15, 47, 7, 39, 13, 45, 5, 37 }, //
    { 63, 31, 55, 23, 61, 29, 53, 21 },
};

// Builds a one-band uchar image from width x height bytes. The bytes are copied, so the caller
// keeps ownership of `data`. A null result from libvips is raised as a VError.
VImage fromBytes(const std::uint8_t* data, int width, int height)
{
    VipsImage* image = vips_image_new_from_memory_copy(data,
        static_cast<size_t>(width) * static_cast<size_t>(height), width, height, 1,
        VIPS_FORMAT_UCHAR);
    if (!image)
        throw vips::VError();
    return VImage(image);
}

VImage orderedDither(const VImage& grey)
{
    // Each threshold is bayer x 4 + 2, the (bayer + 0.5) x 4 of the table's comment. Entry 0 gives
    // 2 and entry 63 gives 254.
    std::uint8_t thresholds[64];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            thresholds[y * 8 + x] = static_cast<std::uint8_t>(bayer[y][x] * 4 + 2);
    const int w = grey.width(), h = grey.height();
    const VImage tile = fromBytes(thresholds, 8, 8);
    // Tiles are rounded up to cover the image, then cropped. For example, w = 20 gives 3 tiles (24
    // columns) cut back to 20, with tile (0, 0) at the top left, so each pixel meets bayer[y %
    // 8][x % 8].
    const VImage matrix = tile.replicate((w + 7) / 8, (h + 7) / 8).extract_area(0, 0, w, h);
    return grey > matrix;
}

// Burkes error diffusion in one pass over the rows. The error of each pixel
// goes to its neighbours with the weights (in 32nds)
//         x   8   4
//   2  4  8   4   2
VImage burkes(const VImage& grey)
{
    const int w = grey.width(), h = grey.height();
    size_t size = 0;
    // The grey image is one uchar band, so its bytes are w per row with no stride. The buffer is
    // freed with g_free once fromBytes has copied it.
    auto* pixels = static_cast<std::uint8_t*>(grey.write_to_memory(&size));
    // Two spare entries on each side let x - 2 and x + 2 be written at the row ends; error pushed
    // there is dropped.
    std::vector<int> current(static_cast<size_t>(w) + 4, 0), next(static_cast<size_t>(w) + 4, 0);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(w);
        int* cur = current.data() + 2;
        int* nxt = next.data() + 2;
        for (int x = 0; x < w; ++x) {
            // Accumulated error is kept in 32nds and divided only here; the integer division
            // truncates toward zero. For example, 200 plus 1600 / 32 gives a value of 250, beyond
            // the 0..255 a byte holds.
            const int value = row[x] + cur[x] / 32;
            const int out = value >= 128 ? 255 : 0;
            // For example, a value of 150 becomes 255 with an error of -105. The weights add up to
            // 32, so all of it is passed on, except past the edges.
            const int error = value - out;
            row[x] = static_cast<std::uint8_t>(out);
            cur[x + 1] += error * 8;
            cur[x + 2] += error * 4;
            nxt[x - 2] += error * 2;
            nxt[x - 1] += error * 4;
            nxt[x] += error * 8;
            nxt[x + 1] += error * 4;
            nxt[x + 2] += error * 2;
        }
        // The next row's accumulators become current, and the old row's are zeroed for reuse.
        current.swap(next);
        std::fill(next.begin(), next.end(), 0);
    }
    VImage out = fromBytes(pixels, w, h);
    g_free(pixels);
    return out;
}

} // namespace

Result<Image> convertToBlackAndWhite(const Image& image, int mode)
{
    if (mode < 1 || mode > 3)
        return image;
    return pixels::rendered("black and white", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        // Adding 0.5 before the truncating cast rounds the luma to the nearest byte.
        const VImage grey = (pixels::luma(colour) + 0.5).cast(VIPS_FORMAT_UCHAR);
        VImage bw;
        switch (mode) {
        case 1:
            // Mode 1 turns white at 128 and above, while the ordered dither needs a luma strictly
            // above its threshold.
            bw = grey >= 128.0;
            break;
        case 2:
            bw = orderedDither(grey);
            break;
        default:
            bw = burkes(grey);
            break;
        }
        // The one-band result is copied into three equal bands, and alpha is put back.
        return pixels::join(VImage::bandjoin({ bw, bw, bw }), alpha);
    });
}

} // namespace kelbrin::engine
