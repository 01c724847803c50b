// ICO, written by hand: one 32-bit image with its mask, at most 256 x 256.
#include "engine/formats/shared.h"

#include "engine/resample.h"
#include "engine/rounding.h"

#include <algorithm>
#include <string>

namespace kelbrin::engine::internal {

namespace {

Status writeIco(const Image& image, const std::string& path)
{
    Image fitted = image;
    // Only images larger than 256 on a side are resized. The one scale factor keeps the aspect
    // ratio: 512 x 300 gives scale 0.5 and 256 x 150. The clamp keeps a thin side at least 1
    // pixel: 1000 x 2 gives 256 x 0.512, rounded and clamped to 256 x 1.
    if (image.width() > 256 || image.height() > 256) {
        const double scale = std::min(256.0 / image.width(), 256.0 / image.height());
        Result<Image> r = resize(image, std::clamp(roundedTo<int>(image.width() * scale), 1, 256),
            std::clamp(roundedTo<int>(image.height() * scale), 1, 256));
        if (!r)
            return Status::failure(r.reason());
        fitted = *r;
    }
    vips::VImage x = vipsOf(fitted);
    // An image without alpha gets a constant opaque band, so every one of its pixels leaves its
    // mask bit clear.
    if (!x.has_alpha())
        x = x.bandjoin_const({ 255 });
    const Pixels px = pixelsOf(x);
    // Each mask row holds one bit per pixel, padded to whole 32-bit words: width 20 gives 4 bytes
    // and width 256 gives 32.
    const std::uint32_t maskRow = ((static_cast<std::uint32_t>(px.width) + 31) / 32) * 4;
    const std::uint32_t xorBytes = static_cast<std::uint32_t>(px.width) * px.height * 4;
    const std::uint32_t andBytes = maskRow * static_cast<std::uint32_t>(px.height);
    const std::uint32_t resBytes = 40 + xorBytes + andBytes;
    ByteWriter b;
    b.u16(0);
    b.u16(1); // icon
    b.u16(1); // one image
    // The directory entry stores each side in one byte, where 0 means 256; after fitting, 256 is
    // the only size that becomes 0.
    b.u8(px.width >= 256 ? 0u : static_cast<unsigned>(px.width));
    b.u8(px.height >= 256 ? 0u : static_cast<unsigned>(px.height));
    b.u8(0);
    b.u8(0);
    b.u16(1);
    b.u16(32);
    b.u32(resBytes);
    // The image data starts right after the 6-byte icon header and the single 16-byte directory
    // entry.
    b.u32(6 + 16);
    b.u32(40);
    b.u32(static_cast<std::uint32_t>(px.width));
    b.u32(static_cast<std::uint32_t>(px.height) * 2); // colour rows and mask rows
    b.u16(1);
    b.u16(32);
    b.u32(0);
    b.u32(xorBytes + andBytes);
    b.u32(0);
    b.u32(0);
    b.u32(0);
    b.u32(0);
    // Rows go bottom-up, and each pixel's red and blue are swapped so it is stored as BGRA.
    for (int y = px.height - 1; y >= 0; --y) {
        const unsigned char* src = px.row(y);
        for (int i = 0; i < px.width; ++i) {
            const unsigned char* p = src + 4 * i;
            const unsigned char bgra[4] = { p[2], p[1], p[0], p[3] };
            b.raw(bgra, 4);
        }
    }
    std::string mask(maskRow, '\0');
    for (int y = px.height - 1; y >= 0; --y) {
        // The buffer is cleared for each row so no bits carry over from the row before, and its
        // padding bytes stay zero.
        std::fill(mask.begin(), mask.end(), '\0');
        const unsigned char* src = px.row(y);
        for (int i = 0; i < px.width; ++i)
            if (src[4 * i + 3] == 0)
                mask[i / 8] = static_cast<char>(mask[i / 8] | (0x80 >> (i % 8)));
        b.raw(mask.data(), mask.size());
    }
    return writeBytes(path, b.data());
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

// The options are ignored, and the writer gets whatever path saveImage hands the lambda.
Status saveIco(const Image& image, const std::string& path, const SaveOptions&)
{
    return internal::saveImage(
        image, path, [&](const std::string& tmp) { return internal::writeIco(image, tmp); });
}

} // namespace kelbrin::engine
