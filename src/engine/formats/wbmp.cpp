// WBMP (type 0), written by hand: one bit a pixel, 1 is white.
#include "engine/formats/shared.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace kelbrin::engine::internal {

namespace {

// Writes `v` in 7-bit groups, most significant first, with 0x80 set on every group but the last;
// five groups cover 32 bits. For example, 300 gives groups 0x2c and 0x02, written as 0x82 0x2c.
void multiByte(ByteWriter& b, std::uint32_t v)
{
    unsigned char groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<unsigned char>(v & 0x7f);
        v >>= 7;
    } while (v);
    while (n > 1)
        b.u8(groups[--n] | 0x80u);
    b.u8(groups[0]);
}

Status writeWbmp(const Image& image, const std::string& path)
{
    Result<vips::VImage> x = bilevel(image);
    if (!x)
        return Status::failure(x.reason());
    const Pixels px = pixelsOf(*x);
    ByteWriter b;
    // Type 0, then a header byte of zero.
    b.u8(0);
    b.u8(0);
    multiByte(b, static_cast<std::uint32_t>(px.width));
    multiByte(b, static_cast<std::uint32_t>(px.height));
    // Each row is padded to whole bytes: a width of 10 takes 2 bytes, and the last 6 bits stay 0.
    std::string row(static_cast<std::size_t>((px.width + 7) / 8), '\0');
    for (int y = 0; y < px.height; ++y) {
        // Bits are only ever ORed in, so the row must be cleared for each line.
        std::fill(row.begin(), row.end(), '\0');
        const unsigned char* src = px.row(y);
        // Pixel i sets the bit of byte i/8, counting from its most significant bit.
        for (int i = 0; i < px.width; ++i)
            if (src[i])
                row[i / 8] = static_cast<char>(row[i / 8] | (0x80 >> (i % 8))); // 1 = white
        b.raw(row.data(), row.size());
    }
    return writeBytes(path, b.data());
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveWbmp(const Image& image, const std::string& path, const SaveOptions&)
{
    return internal::saveImage(
        image, path, [&](const std::string& tmp) { return internal::writeWbmp(image, tmp); });
}

} // namespace kelbrin::engine
