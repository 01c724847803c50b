// PNM through libvips' binary saver: PPM colour, PGM grey, PBM bilevel.
#include "engine/formats/shared.h"

#include "engine/convert.h"

#include <string>

namespace kelbrin::engine::internal {

namespace {

// Picks the pixel layout that decides which PNM variant ppmsave writes: one grey band for Gray8,
// 0/255 values saved at bit depth 1 for Bilevel, and alpha-flattened colour for every other depth.
Status writePnm(const Image& image, const std::string& path)
{
    // Every variant is written in binary; the bilevel case adds its bit depth to this same options
    // object before the single save call.
    vips::VOption* options = vips::VImage::option()->set("ascii", false);
    vips::VImage x;
    switch (pixelDepth(image)) {
    case PixelDepth::Gray8:
        x = grey(vipsOf(image));
        break;
    case PixelDepth::Bilevel: {
        Result<vips::VImage> b = bilevel(image);
        if (!b)
            return Status::failure(b.reason());
        x = *b;
        options->set("bitdepth", 1);
        break;
    }
    default:
        x = flattened(vipsOf(image));
        break;
    }
    x.ppmsave(path.c_str(), options);
    return {};
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status savePnm(const Image& image, const std::string& path, const SaveOptions&)
{
    // saveImage turns a null image into a failure and runs the writer on a temporary path that is
    // then renamed onto path.
    return internal::saveImage(
        image, path, [&](const std::string& tmp) { return internal::writePnm(image, tmp); });
}

} // namespace kelbrin::engine
