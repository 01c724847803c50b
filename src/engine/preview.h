#pragma once
// What a window needs to show a photo: the loaders and the conversions of the
// run, ending in plain 8-bit RGB rows that need no libvips to read.
#include "engine/boundary.h"
#include "engine/image.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelbrin::engine {

// The size of a width x height picture shown inside maxWidth x maxHeight,
// proportions kept and never enlarged; at least 1 x 1. An empty box (either
// side below 1) leaves the size as it is.
std::pair<int, int> fitInside(int width, int height, int maxWidth, int maxHeight);

// The image resized (by the run's resampler) to fit inside the box, or the
// image itself when it fits already.
Result<Image> fitForDisplay(const Image& image, int maxWidth, int maxHeight);

// Pixels for a display: 3 bytes per pixel (red, green, blue) in sRGB (a photo
// with another colour profile is converted), rows one after the other without
// padding, alpha composed on white as the savers without alpha do.
struct RgbRows {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};
Result<RgbRows> rgbRows(const Image& image);

// Page `page` (0-based) of a photo, loaded as the run loads it and made to fit
// inside the box. A JPEG is decoded at 1/2 or 1/4 of its size where that
// still covers the box (the run does the same when it only resizes), so the
// two show the same pixels. fullWidth x fullHeight is the photo's own size.
struct DisplayLoad {
    Image image;
    int fullWidth = 0;
    int fullHeight = 0;
    // The photo at its own size, as load() gives it, when it was decoded so
    // (a format without reduced decoding): a caller that needs it next
    // starts from it instead of decoding again. Null for a JPEG.
    Image whole;
};
// A quick look (`quick`) may come out smaller than the box, down to half its
// size, where that lets a JPEG be decoded at 1/8 of its own size or a
// preview the file carries be shown (a HEIF's thumbnail, a camera JPEG's
// preview: loadEmbeddedPreview): it is never enlarged to fill the box.
Result<DisplayLoad> loadForDisplay(
    const std::string& path, int page, int maxWidth, int maxHeight, bool quick = false);

} // namespace kelbrin::engine
