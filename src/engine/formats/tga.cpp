// TGA, written by hand: uncompressed, top-left origin, grey, colour or colour
// with alpha.
#include "engine/formats/shared.h"

#include "engine/convert.h"

#include <string>

namespace kelbrin::engine::internal {

namespace {

// Grey and bilevel images become one band, Argb32 with alpha keeps four bands, and everything else
// is flattened to three. An 18-byte header is followed by rows from top to bottom in
// blue-green-red(-alpha) order.
Status writeTga(const Image& image, const std::string& path)
{
    const PixelDepth depth = pixelDepth(image);
    vips::VImage x;
    if (depth == PixelDepth::Gray8 || depth == PixelDepth::Bilevel)
        x = grey(vipsOf(image));
    else if (depth == PixelDepth::Argb32 && image.hasAlpha())
        x = vipsOf(image);
    else
        x = flattened(vipsOf(image));
    // The header stores width and height in 16-bit fields.
    if (x.width() > 65535 || x.height() > 65535)
        return Status::failure("the image is too large for a TGA file");
    const Pixels px = pixelsOf(x);
    ByteWriter b;
    b.u8(0); // no image id
    b.u8(0); // no colour map
    // Image type 3 is uncompressed grey and type 2 is uncompressed true colour.
    b.u8(px.bands == 1 ? 3 : 2); // grey or true colour, uncompressed
    for (int i = 0; i < 5; ++i)
        b.u8(0); // colour map spec
    b.u16(0);
    b.u16(0); // origin
    b.u16(static_cast<unsigned>(px.width));
    b.u16(static_cast<unsigned>(px.height));
    // Pixel size in bits: 8, 24 or 32.
    b.u8(static_cast<unsigned>(px.bands * 8));
    // The low four bits count the alpha bits per pixel; 0x20 puts the origin at the top left, so
    // rows can be written in the order they are read.
    b.u8((px.bands == 4 ? 8u : 0u) | 0x20u); // alpha bits, top-left origin
    // One row buffer is reused for every row.
    std::string row(static_cast<std::size_t>(px.width) * px.bands, '\0');
    for (int y = 0; y < px.height; ++y) {
        const unsigned char* src = px.row(y);
        for (int i = 0; i < px.width; ++i) {
            if (px.bands == 1) {
                row[i] = static_cast<char>(src[i]);
                continue;
            }
            const std::size_t o = static_cast<std::size_t>(i) * px.bands;
            // TGA stores colour as blue, green, red, so bands 0 and 2 trade places while alpha
            // keeps its slot.
            row[o] = static_cast<char>(src[o + 2]);
            row[o + 1] = static_cast<char>(src[o + 1]);
            row[o + 2] = static_cast<char>(src[o]);
            if (px.bands == 4)
                row[o + 3] = static_cast<char>(src[o + 3]);
        }
        b.raw(row.data(), row.size());
    }
    // The path here is the temporary one that saveTga passes through saveImage.
    return writeBytes(path, b.data());
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveTga(const Image& image, const std::string& path, const SaveOptions&)
{
    return internal::saveImage(
        image, path, [&](const std::string& tmp) { return internal::writeTga(image, tmp); });
}

} // namespace kelbrin::engine
