// GIF through libvips' saver: one picture, or the frames of an animation (a
// GIF document, written by DocumentWriter).
#include "engine/formats/shared.h"

#include "engine/convert.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

Status writeGif(const Image& image, const std::string& path, bool interlaced)
{
    const PixelDepth depth = pixelDepth(image);
    // Grey and bilevel images go to gifsave as a single grey band.
    vips::VImage x = depth == PixelDepth::Gray8 || depth == PixelDepth::Bilevel
        ? grey(vipsOf(image))
        : vipsOf(image);
    x.gifsave(path.c_str(), vips::VImage::option()->set("interlace", interlaced));
    return {};
}

} // namespace

// Every frame is placed on a canvas the size of the largest frame. The frames are stacked
// vertically into one strip, and page-height splits it back into pages.
Status writeGifAnimation(const std::vector<Image>& frames, int delay, const std::string& path)
{
    int width = 0;
    int height = 0;
    for (const Image& f : frames) {
        if (f.isNull())
            return Status::failure("a frame has no image");
        width = std::max(width, f.width());
        height = std::max(height, f.height());
    }
    std::vector<vips::VImage> canvas;
    bool alpha = false;
    // Padding needs transparency, so any frame with alpha or a size that differs from the largest
    // adds an alpha band to every frame.
    for (const Image& f : frames)
        alpha = alpha || f.hasAlpha() || f.width() != width || f.height() != height;
    for (const Image& frame : frames) {
        vips::VImage x = vipsOf(frame);
        if (alpha && !x.has_alpha())
            x = x.bandjoin_const({ 255 });
        if (x.width() != width || x.height() != height)
            x = x.embed(0, 0, width, height); // transparent black around it
        canvas.push_back(x);
    }
    vips::VImage strip = vips::VImage::arrayjoin(canvas, vips::VImage::option()->set("across", 1));
    strip = strip.copy();
    strip.set("page-height", height);
    // Delay is in hundredths of a second, so 5 becomes 50 ms; negative delays become 0.
    strip.set("delay", std::vector<int>(frames.size(), std::max(0, delay) * 10)); // milliseconds
    strip.set("loop", 0); // for ever
    strip.gifsave(path.c_str());
    return {};
}

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveGif(const Image& image, const std::string& path, const SaveOptions& options)
{
    return internal::saveImage(image, path, [&](const std::string& tmp) {
        return internal::writeGif(image, tmp, options.gifInterlaced);
    });
}

} // namespace kelbrin::engine
