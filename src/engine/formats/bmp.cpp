// BMP, written by hand: 1-bit, 8-bit grey or 24-bit colour, bottom-up rows.
#include "engine/formats/shared.h"

#include "engine/convert.h"
#include "engine/rounding.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

// Resolution arrives in pixels per millimetre and BMP stores pixels per metre, so it is scaled by
// 1000; negative values become 0. For example, 300 dpi is about 11.81 px/mm, which gives 11811.
std::uint32_t pixelsPerMetre(double pixelsPerMm)
{
    return roundedTo<std::uint32_t>(std::max(0.0, pixelsPerMm) * 1000.0);
}

// The format follows the image's depth: bilevel becomes 1-bit with a black and white palette,
// Gray8 becomes 8-bit with a 256-step grey palette, and anything else is flattened to 24-bit
// colour with no palette.
Status writeBmp(const Image& image, const std::string& path)
{
    const PixelDepth depth = pixelDepth(image);
    vips::VImage x;
    int bits = 24;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    if (depth == PixelDepth::Bilevel) {
        Result<vips::VImage> b = bilevel(image);
        if (!b)
            return Status::failure(b.reason());
        x = *b;
        bits = 1;
        palette = { 0x000000, 0xffffff };
    } else if (depth == PixelDepth::Gray8) {
        x = grey(vipsOf(image));
        bits = 8;
        // Multiplying by 0x010101 puts i into each of the three colour bytes, so entry 128 is
        // 0x808080.
        for (std::uint32_t i = 0; i < 256; ++i)
            palette.push_back(i * 0x010101u);
    } else {
        x = flattened(vipsOf(image));
    }
    const Pixels px = pixelsOf(x);
    // Each row is padded to a whole number of 4-byte words. At 24 bits, a width of 10 gives (240 +
    // 31) / 32 = 8 words, or 32 bytes; at 1 bit it gives 1 word, or 4 bytes.
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(px.width) * bits + 31) / 32) * 4;
    const std::uint64_t imageBytes = static_cast<std::uint64_t>(rowBytes) * px.height;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry. For 8-bit that is 54 + 1024 = 1078.
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
    // The file size and the pixel offset sit in 32-bit fields, so anything larger is refused
    // before writing.
    if (imageBytes + offset > 0xffffffffull)
        return Status::failure("the image is too large for a BMP file");
    ByteWriter b;
    b.text("BM");
    b.u32(static_cast<std::uint32_t>(offset + imageBytes));
    b.u32(0);
    b.u32(offset);
    b.u32(40);
    b.u32(static_cast<std::uint32_t>(px.width));
    b.u32(static_cast<std::uint32_t>(px.height)); // positive: rows bottom-up
    b.u16(1);
    b.u16(static_cast<unsigned>(bits));
    b.u32(0); // BI_RGB
    b.u32(static_cast<std::uint32_t>(imageBytes));
    b.u32(pixelsPerMetre(vipsOf(image).xres()));
    b.u32(pixelsPerMetre(vipsOf(image).yres()));
    b.u32(static_cast<std::uint32_t>(palette.size()));
    b.u32(0);
    for (std::uint32_t c : palette)
        b.u32(c);
    std::string row(rowBytes, '\0');
    // Because the height is positive, the last source row is written first.
    for (int y = px.height - 1; y >= 0; --y) {
        // The row is cleared each time because the 1-bit case only ORs bits in, and the padding
        // bytes must stay zero.
        std::fill(row.begin(), row.end(), '\0');
        const unsigned char* src = px.row(y);
        for (int i = 0; i < px.width; ++i) {
            if (bits == 24) {
                // BMP stores colour bytes as blue, green, red, so the source order is reversed.
                row[3 * i] = static_cast<char>(src[3 * i + 2]);
                row[3 * i + 1] = static_cast<char>(src[3 * i + 1]);
                row[3 * i + 2] = static_cast<char>(src[3 * i]);
            } else if (bits == 8) {
                row[i] = static_cast<char>(src[i]);
            } else if (src[i]) {
                row[i / 8] = static_cast<char>(row[i / 8] | (0x80 >> (i % 8)));
            }
        }
        b.raw(row.data(), row.size());
    }
    return writeBytes(path, b.data());
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveBmp(const Image& image, const std::string& path, const SaveOptions&)
{
    return internal::saveImage(
        image, path, [&](const std::string& tmp) { return internal::writeBmp(image, tmp); });
}

} // namespace kelbrin::engine
