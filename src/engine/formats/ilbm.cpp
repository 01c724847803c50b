// Amiga IFF images (".iff", ".lbm"): ILBM bit-planes and the chunky "PBM "
// variant of Deluxe Paint, with colour maps, extra-half-brite, HAM6/HAM8 and
// 24/32-bit deep planes. No library here reads them, and the format is small.
#include "engine/internal.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

// IFF stores its numbers most significant byte first.
std::uint32_t be32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
        | p[3];
}

std::uint16_t be16(const unsigned char* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Reads `count` bytes of a body, uncompressed or ByteRun1, from `pos`.
bool readBytes(const std::vector<unsigned char>& body, std::size_t& pos, bool packed,
    unsigned char* out, std::size_t count)
{
    // Uncompressed data is copied straight; when fewer than count bytes remain, it fails without
    // moving pos.
    if (!packed) {
        if (pos + count > body.size())
            return false;
        std::copy(body.begin() + static_cast<std::ptrdiff_t>(pos),
            body.begin() + static_cast<std::ptrdiff_t>(pos + count), out);
        pos += count;
        return true;
    }
    std::size_t done = 0;
    while (done < count) {
        if (pos >= body.size())
            return false;
        // In ByteRun1 a signed control byte n from 0 to 127 copies the next n+1 bytes, and one
        // from -1 to -127 repeats the next byte 1-n times: 0xFD 0x41 gives four 0x41 bytes. A byte
        // of -128 is skipped.
        const int n = static_cast<signed char>(body[pos++]);
        if (n >= 0) {
            const std::size_t run = static_cast<std::size_t>(n) + 1;
            // A run that would go past count is rejected, so a run can never spill into the next
            // row's buffer.
            if (pos + run > body.size() || done + run > count)
                return false;
            std::copy(body.begin() + static_cast<std::ptrdiff_t>(pos),
                body.begin() + static_cast<std::ptrdiff_t>(pos + run), out + done);
            pos += run;
            done += run;
        } else if (n != -128) {
            const std::size_t run = static_cast<std::size_t>(-n) + 1;
            if (pos >= body.size() || done + run > count)
                return false;
            std::fill(out + done, out + done + run, body[pos++]);
            done += run;
        }
    }
    return true;
}

} // namespace

// Only the "FORM" id and the form type at offset 8 are checked, not the size at offset 4.
bool isIlbm(const std::string& head)
{
    return head.size() >= 12 && head.compare(0, 4, "FORM") == 0
        && (head.compare(8, 4, "ILBM") == 0 || head.compare(8, 4, "PBM ") == 0);
}

Result<vips::VImage> readIlbm(const std::string& path, std::uint64_t pixelLimit)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, which decodeIlbm rejects as damaged.
    const std::vector<unsigned char> file(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeIlbm(file, pixelLimit);
}

Result<vips::VImage> decodeIlbm(const std::vector<unsigned char>& file, std::uint64_t pixelLimit)
{
    using R = Result<vips::VImage>;
    if (file.size() < 12)
        return R::failure("damaged IFF file");
    const bool chunky = std::equal(file.begin() + 8, file.begin() + 12, "PBM ");

    int width = 0, height = 0, planes = 0, masking = 0, compression = 0;
    std::vector<std::array<unsigned char, 3>> cmap;
    std::uint32_t camg = 0;
    std::vector<unsigned char> body;
    bool haveHeader = false;
    // Each chunk is a 4-byte id, a 4-byte big-endian size and the data, padded to an even length.
    // A later BMHD, CAMG or BODY replaces an earlier one, but each CMAP adds to the colour map.
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const unsigned char* c = file.data() + at;
        const std::size_t size = be32(c + 4);
        if (at + 8 + size > file.size())
            return R::failure("damaged IFF file (a chunk runs past the end)");
        const unsigned char* data = c + 8;
        // A BMHD shorter than 20 bytes is skipped, so the file then fails as having no header.
        if (std::equal(c, c + 4, "BMHD") && size >= 20) {
            width = be16(data);
            height = be16(data + 2);
            planes = data[8];
            masking = data[9];
            compression = data[10];
            haveHeader = true;
        } else if (std::equal(c, c + 4, "CMAP")) {
            // A trailing partial entry of fewer than 3 bytes is dropped.
            for (std::size_t i = 0; i + 3 <= size; i += 3)
                cmap.push_back({ data[i], data[i + 1], data[i + 2] });
        } else if (std::equal(c, c + 4, "CAMG") && size >= 4) {
            camg = be32(data);
        } else if (std::equal(c, c + 4, "BODY")) {
            body.assign(data, data + size);
        }
        at += 8 + size + (size & 1);
    }
    if (!haveHeader || body.empty() || width < 1 || height < 1)
        return R::failure("damaged IFF file (no header or no picture)");
    // A pixelLimit of 0 means no limit.
    if (pixelLimit && std::uint64_t(width) * std::uint64_t(height) > pixelLimit)
        return R::failure("the image is too large");
    // Compression 0 means none and 1 means ByteRun1.
    if (compression > 1)
        return R::failure("unsupported IFF compression");
    // CAMG bit 0x800 turns on HAM only with 6 or 8 planes, and bit 0x80 turns on extra-half-brite
    // only with 6.
    const bool ham = (camg & 0x800) != 0 && (planes == 6 || planes == 8);
    const bool ehb = (camg & 0x80) != 0 && planes == 6;
    const bool deep = planes == 24 || planes == 32;
    if (!chunky && !deep && (planes < 1 || planes > 8))
        return R::failure("unsupported IFF plane count");
    if (chunky && planes != 8)
        return R::failure("unsupported IFF plane count");
    // Extra-half-brite entries 32 to 63 are halved copies of entries 0 to 31, so (200,100,51)
    // becomes (100,50,25). With fewer than 32 colours given, no entries are added.
    if (ehb && cmap.size() >= 32) {
        cmap.resize(64);
        for (int i = 0; i < 32; ++i)
            for (int k = 0; k < 3; ++k)
                cmap[static_cast<std::size_t>(32 + i)][static_cast<std::size_t>(k)]
                    = static_cast<unsigned char>(
                        cmap[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] / 2);
    }
    // With 2 planes this gives 4 levels: 0, 85, 170 and 255.
    if (!deep && !ham && cmap.empty()) { // no colour map: grey levels
        const int n = 1 << planes;
        for (int i = 0; i < n; ++i) {
            const auto v = static_cast<unsigned char>(i * 255 / (n - 1 > 0 ? n - 1 : 1));
            cmap.push_back({ v, v, v });
        }
    }

    const int bands = planes == 32 ? 4 : 3;
    std::vector<unsigned char> out(std::size_t(width) * height * bands);
    // Chunky rows are padded to an even byte count, and planar rows to whole 16-bit words: width
    // 20 gives 2 words, or 4 bytes, per plane.
    const std::size_t rowBytes
        = chunky ? std::size_t(width + (width & 1)) : std::size_t((width + 15) / 16) * 2;
    // With masking 1, a mask plane follows each row's colour planes, so the row buffer has room
    // for it.
    const int planesInBody = chunky ? 1 : planes + (masking == 1 ? 1 : 0);
    std::vector<unsigned char> rows(rowBytes * planesInBody);
    std::vector<std::uint32_t> value(static_cast<std::size_t>(width));
    std::size_t pos = 0;
    for (int y = 0; y < height; ++y) {
        if (!readBytes(body, pos, compression == 1, rows.data(), rows.size()))
            return R::failure("damaged IFF file (the picture ends early)");
        if (chunky) {
            for (int x = 0; x < width; ++x)
                value[std::size_t(x)] = rows[std::size_t(x)];
        } else {
            std::fill(value.begin(), value.end(), 0);
            // Bit x of plane p becomes bit p of pixel x, most significant bit first: x = 9 tests
            // 0x40 in byte 1.
            for (int p = 0; p < planes; ++p) {
                const unsigned char* plane = rows.data() + rowBytes * p;
                for (int x = 0; x < width; ++x)
                    if (plane[x >> 3] & (0x80 >> (x & 7)))
                        value[std::size_t(x)] |= 1u << p;
            }
        }
        unsigned char* dst = out.data() + std::size_t(y) * width * bands;
        unsigned char r = 0, g = 0, b = 0;
        // HAM starts each row from colour 0, the colour a pixel's unchanged channels take when the
        // row's first pixel modifies only one.
        if (ham && !cmap.empty()) {
            r = cmap[0][0];
            g = cmap[0][1];
            b = cmap[0][2];
        }
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value[std::size_t(x)];
            unsigned char* px = dst + std::size_t(x) * bands;
            // Planes 0 to 7 give red, 8 to 15 green, 16 to 23 blue and, with 32 planes, 24 to 31
            // alpha.
            if (deep) {
                px[0] = static_cast<unsigned char>(v & 0xff);
                px[1] = static_cast<unsigned char>((v >> 8) & 0xff);
                px[2] = static_cast<unsigned char>((v >> 16) & 0xff);
                if (bands == 4)
                    px[3] = static_cast<unsigned char>((v >> 24) & 0xff);
                continue;
            }
            if (ham) {
                // The top two bits are the control and the rest is data. A 4-bit value repeats its
                // nibble (0xA gives 0xAA), and a 6-bit value repeats its top bits (63 gives 252 |
                // 3 = 255).
                const int bits = planes - 2;
                const std::uint32_t control = v >> bits;
                const std::uint32_t data = v & ((1u << bits) - 1);
                const auto scaled = static_cast<unsigned char>(
                    bits == 4 ? (data << 4) | data : (data << 2) | (data >> 4));
                // Control 0 loads a palette entry; an index past the map keeps the previous
                // colour. Controls 1, 2 and 3 replace blue, red and green, and the other two
                // channels carry over from the pixel to the left.
                switch (control) {
                case 0:
                    if (data < cmap.size()) {
                        r = cmap[data][0];
                        g = cmap[data][1];
                        b = cmap[data][2];
                    }
                    break;
                case 1:
                    b = scaled;
                    break;
                case 2:
                    r = scaled;
                    break;
                default:
                    g = scaled;
                    break;
                }
                px[0] = r;
                px[1] = g;
                px[2] = b;
                continue;
            }
            // Values beyond the colour map take its last entry; the map is never empty here, since
            // the grey ramp fills it.
            const auto& c = v < cmap.size() ? cmap[v] : cmap.back();
            px[0] = c[0];
            px[1] = c[1];
            px[2] = c[2];
        }
    }
    // The pixels are tagged as sRGB.
    return fromPixels(out.data(), out.size(), width, height, bands)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

} // namespace kelbrin::engine::internal
