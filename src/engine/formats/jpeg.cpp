// JPEG through libvips' saver: colour or grey, optimised Huffman tables,
// baseline or progressive; the
// IPTC in the Photoshop block a JPEG holds it in.
#include "engine/formats/shared.h"

#include "engine/convert.h"

#include <algorithm>
#include <string>

namespace kelbrin::engine::internal {

namespace {

Status writeJpeg(const Image& image, const std::string& path, int quality, bool progressive)
{
    const PixelDepth depth = pixelDepth(image);
    vips::VImage x = depth == PixelDepth::Gray8 || depth == PixelDepth::Bilevel
        ? grey(vipsOf(image))
        : flattened(vipsOf(image));
    x = internal::withJpegIptc(x);
    x.jpegsave(path.c_str(),
        vips::VImage::option()
            ->set("Q", std::clamp(quality, 1, 100))
            ->set("optimize_coding", true)
            ->set("interlace", progressive));
    return {};
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveJpeg(const Image& image, const std::string& path, const SaveOptions& options)
{
    return internal::saveImage(image, path, [&](const std::string& tmp) {
        return internal::writeJpeg(image, tmp, options.jpegQuality, options.jpegProgressive);
    });
}

} // namespace kelbrin::engine
