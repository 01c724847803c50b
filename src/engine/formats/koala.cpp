// Koala Painter pictures (".koa") of the Commodore 64: a 160 x 200 multicolour
// bitmap shown with double-wide pixels, so 320 x 200 here, in the C64 palette.
#include "engine/internal.h"

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

// Each entry packs one colour as 0xRRGGBB; decodeKoala picks an entry by a 4-bit colour number and
// splits it into bytes by shifting 16, 8 and 0.
constexpr std::array<std::uint32_t, 16> kPalette
    = { 0x000000, 0xFFFFFF, 0x68372B, 0x70A4B2, 0x6F3D86, 0x588D43, 0x352879, 0xB8C76F, 0x6F4F25,
          0x433900, 0x9A6759, 0x444444, 0x6C6C6C, 0x9AD284, 0x6C5EB5, 0x959595 };

} // namespace

// Only the length is checked, so any file of 10003 to 10010 bytes passes; the layout adds up to 2
// + 8000 + 1000 + 1000 + 1 = 10003, and the padding past that is never read.
bool isKoala(std::uintmax_t size)
{
    // Load address, 8000 bytes of bitmap, 1000 of screen and of colour
    // memory, the background; some savers pad a few bytes.
    return size >= 10003 && size <= 10010;
}

Result<vips::VImage> readKoala(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, which decodeKoala refuses by its size.
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeKoala(file);
}

Result<vips::VImage> decodeKoala(const std::vector<unsigned char>& file)
{
    if (!isKoala(file.size()))
        return Result<vips::VImage>::failure("not a Koala Painter picture");
    // Skips the 2-byte load address.
    const unsigned char* bitmap = file.data() + 2;
    const unsigned char* screen = bitmap + 8000;
    const unsigned char* colour = screen + 1000;
    // The background byte sits at offset 10002; only its low nibble is a colour number.
    const unsigned background = colour[1000] & 15;
    constexpr int kW = 320;
    constexpr int kH = 200;
    std::vector<unsigned char> out(std::size_t(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int cx = 0; cx < 40; ++cx) {
            // The bitmap is 40 cells of 8 x 8 per text row, each cell 8 consecutive bytes, one per
            // pixel row: y = 13, cx = 5 gives cell 45 and byte 365.
            const int cell = (y / 8) * 40 + cx;
            const unsigned char bits = bitmap[cell * 8 + (y % 8)];
            for (int k = 0; k < 4; ++k) {
                // k = 0 takes bits 7-6, the leftmost pixel; bits 0b10010011 give pairs 2, 1, 0, 3.
                const int pair = (bits >> (6 - 2 * k)) & 3;
                const unsigned index = pair == 0 ? background
                    : pair == 1                  ? unsigned(screen[cell] >> 4)
                    : pair == 2                  ? unsigned(screen[cell] & 15)
                                                 : unsigned(colour[cell] & 15);
                const std::uint32_t rgb = kPalette[index];
                for (int dup = 0; dup < 2; ++dup) {
                    // Each multicolour pixel fills two output pixels: cx = 5, k = 3, dup = 1
                    // writes column 47.
                    unsigned char* px
                        = out.data() + (std::size_t(y) * kW + cx * 8 + k * 2 + dup) * 3;
                    px[0] = static_cast<unsigned char>(rgb >> 16);
                    px[1] = static_cast<unsigned char>(rgb >> 8);
                    px[2] = static_cast<unsigned char>(rgb);
                }
            }
        }
    return fromPixels(out.data(), out.size(), kW, kH, 3)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

} // namespace kelbrin::engine::internal
