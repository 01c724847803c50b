#include "engine/save.h"

#include "engine/convert.h"
#include "engine/internal.h"
#include "engine/resample.h"
#include "engine/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kelbrin::engine {

namespace {

using internal::Pixels;

const std::vector<double> kWhite { 255, 255, 255 };

vips::VImage flattened(const vips::VImage& x)
{
    if (!x.has_alpha())
        return x;
    return x.flatten(vips::VImage::option()->set("background", kWhite)).cast(VIPS_FORMAT_UCHAR);
}

// One grey channel; a colour profile would not fit it, so it goes.
vips::VImage grey(const vips::VImage& x)
{
    vips::VImage g = flattened(x).colourspace(VIPS_INTERPRETATION_B_W).cast(VIPS_FORMAT_UCHAR);
    g = g.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
    internal::removeField(g, "icc-profile-data");
    return g;
}

// Black-and-white pixels (0 or 255) in one channel: those of a bilevel image as
// they are, any other image dithered first.
Result<vips::VImage> bilevel(const Image& image)
{
    if (pixelDepth(image) == PixelDepth::Bilevel)
        return grey(vipsOf(image)) > 127;
    Result<Image> b = toBilevel(image);
    if (!b)
        return Result<vips::VImage>::failure(b.error());
    return grey(vipsOf(*b)) > 127;
}

Status noImage()
{
    return Status::failure("there is no image to save");
}

// A little-endian byte writer for the formats written by hand.
class Bytes {
public:
    void u8(unsigned v) { m_data.push_back(static_cast<char>(v & 0xff)); }
    void u16(unsigned v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    void raw(const void* p, std::size_t n) { m_data.append(static_cast<const char*>(p), n); }
    void text(const std::string& s) { m_data += s; }
    std::string& data() { return m_data; }

private:
    std::string m_data;
};

using internal::writeBytes;

std::uint32_t pixelsPerMetre(double pixelsPerMm)
{
    return roundedTo<std::uint32_t>(std::max(0.0, pixelsPerMm) * 1000.0);
}

// --- BMP -----------------------------------------------------------------------

Status writeBmp(const Image& image, const std::string& path)
{
    const PixelDepth depth = pixelDepth(image);
    vips::VImage x;
    int bits = 24;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    if (depth == PixelDepth::Bilevel) {
        Result<vips::VImage> b = bilevel(image);
        if (!b)
            return Status::failure(b.error());
        x = *b;
        bits = 1;
        palette = { 0x000000, 0xffffff };
    } else if (depth == PixelDepth::Gray8) {
        x = grey(vipsOf(image));
        bits = 8;
        for (std::uint32_t i = 0; i < 256; ++i)
            palette.push_back(i * 0x010101u);
    } else {
        x = flattened(vipsOf(image));
    }
    const Pixels px = internal::pixelsOf(x);
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(px.width) * bits + 31) / 32) * 4;
    const std::uint64_t imageBytes = static_cast<std::uint64_t>(rowBytes) * px.height;
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
    if (imageBytes + offset > 0xffffffffull)
        return Status::failure("the image is too large for a BMP file");
    Bytes b;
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
    for (int y = px.height - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), '\0');
        const unsigned char* src = px.row(y);
        for (int i = 0; i < px.width; ++i) {
            if (bits == 24) {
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

// --- TGA (uncompressed, top-left origin) -----------------------------------------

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
    if (x.width() > 65535 || x.height() > 65535)
        return Status::failure("the image is too large for a TGA file");
    const Pixels px = internal::pixelsOf(x);
    Bytes b;
    b.u8(0); // no image id
    b.u8(0); // no colour map
    b.u8(px.bands == 1 ? 3 : 2); // grey or true colour, uncompressed
    for (int i = 0; i < 5; ++i)
        b.u8(0); // colour map spec
    b.u16(0);
    b.u16(0); // origin
    b.u16(static_cast<unsigned>(px.width));
    b.u16(static_cast<unsigned>(px.height));
    b.u8(static_cast<unsigned>(px.bands * 8));
    b.u8((px.bands == 4 ? 8u : 0u) | 0x20u); // alpha bits, top-left origin
    std::string row(static_cast<std::size_t>(px.width) * px.bands, '\0');
    for (int y = 0; y < px.height; ++y) {
        const unsigned char* src = px.row(y);
        for (int i = 0; i < px.width; ++i) {
            if (px.bands == 1) {
                row[i] = static_cast<char>(src[i]);
                continue;
            }
            const std::size_t o = static_cast<std::size_t>(i) * px.bands;
            row[o] = static_cast<char>(src[o + 2]);
            row[o + 1] = static_cast<char>(src[o + 1]);
            row[o + 2] = static_cast<char>(src[o]);
            if (px.bands == 4)
                row[o + 3] = static_cast<char>(src[o + 3]);
        }
        b.raw(row.data(), row.size());
    }
    return writeBytes(path, b.data());
}

// --- ICO: one 32-bit image with its mask ---------------------------------------

Status writeIco(const Image& image, const std::string& path)
{
    Image fitted = image;
    if (image.width() > 256 || image.height() > 256) {
        const double scale = std::min(256.0 / image.width(), 256.0 / image.height());
        Result<Image> r = resize(image, std::clamp(roundedTo<int>(image.width() * scale), 1, 256),
            std::clamp(roundedTo<int>(image.height() * scale), 1, 256));
        if (!r)
            return Status::failure(r.error());
        fitted = *r;
    }
    vips::VImage x = vipsOf(fitted);
    if (!x.has_alpha())
        x = x.bandjoin_const({ 255 });
    const Pixels px = internal::pixelsOf(x);
    const std::uint32_t maskRow = ((static_cast<std::uint32_t>(px.width) + 31) / 32) * 4;
    const std::uint32_t xorBytes = static_cast<std::uint32_t>(px.width) * px.height * 4;
    const std::uint32_t andBytes = maskRow * static_cast<std::uint32_t>(px.height);
    const std::uint32_t resBytes = 40 + xorBytes + andBytes;
    Bytes b;
    b.u16(0);
    b.u16(1); // icon
    b.u16(1); // one image
    b.u8(px.width >= 256 ? 0u : static_cast<unsigned>(px.width));
    b.u8(px.height >= 256 ? 0u : static_cast<unsigned>(px.height));
    b.u8(0);
    b.u8(0);
    b.u16(1);
    b.u16(32);
    b.u32(resBytes);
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
        std::fill(mask.begin(), mask.end(), '\0');
        const unsigned char* src = px.row(y);
        for (int i = 0; i < px.width; ++i)
            if (src[4 * i + 3] == 0)
                mask[i / 8] = static_cast<char>(mask[i / 8] | (0x80 >> (i % 8)));
        b.raw(mask.data(), mask.size());
    }
    return writeBytes(path, b.data());
}

// --- WBMP (type 0) ---------------------------------------------------------------

void multiByte(Bytes& b, std::uint32_t v)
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
        return Status::failure(x.error());
    const Pixels px = internal::pixelsOf(*x);
    Bytes b;
    b.u8(0);
    b.u8(0);
    multiByte(b, static_cast<std::uint32_t>(px.width));
    multiByte(b, static_cast<std::uint32_t>(px.height));
    std::string row(static_cast<std::size_t>((px.width + 7) / 8), '\0');
    for (int y = 0; y < px.height; ++y) {
        std::fill(row.begin(), row.end(), '\0');
        const unsigned char* src = px.row(y);
        for (int i = 0; i < px.width; ++i)
            if (src[i])
                row[i / 8] = static_cast<char>(row[i / 8] | (0x80 >> (i % 8))); // 1 = white
        b.raw(row.data(), row.size());
    }
    return writeBytes(path, b.data());
}

// --- PNG chunks ---------------------------------------------------------------------

std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string bigEndian32(std::uint32_t v)
{
    return { static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xff),
        static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff) };
}

// PNG has no chunk of its own for IPTC: readers take it from a text chunk
// "Raw profile type iptc" in the hexadecimal form ImageMagick introduced.
std::string rawProfileText(const std::string& records)
{
    static const char kHex[] = "0123456789abcdef";
    char length[32];
    std::snprintf(length, sizeof length, "%8zu", records.size());
    std::string text = std::string("\nIPTC profile\n") + length + "\n";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto b = static_cast<unsigned char>(records[i]);
        text += kHex[b >> 4];
        text += kHex[b & 15];
        if (i % 36 == 35 || i + 1 == records.size())
            text += '\n';
    }
    return text;
}

struct PngText {
    std::string key;
    std::string text;
};

std::string textChunks(const std::vector<PngText>& texts)
{
    std::string chunks;
    for (const auto& [key, text] : texts) {
        const std::string body = "tEXt" + key + '\0' + text;
        chunks += bigEndian32(static_cast<std::uint32_t>(body.size() - 4)) + body
            + bigEndian32(crc32(body));
    }
    return chunks;
}

// The way from libpng to the file, chunk by chunk. libpng, as libvips 8.14
// drives it, writes the eXIf chunk a second time after the image data, where
// readers then find two EXIF blocks: that one is left out. Text chunks that
// libvips cannot write go in before the image data.
class PngChunkFilter {
public:
    PngChunkFilter(std::FILE* file, std::string texts)
        : m_file(file)
        , m_texts(std::move(texts))
    {
    }

    bool write(const char* data, std::size_t length)
    {
        while (length > 0) {
            std::size_t n = 0;
            if (m_signature > 0) {
                n = std::min(length, m_signature);
                m_signature -= n;
                if (!out(data, n))
                    return false;
            } else if (m_left == 0) {
                n = std::min(length, 8 - m_header.size());
                m_header.append(data, n);
                if (m_header.size() == 8 && !startChunk())
                    return false;
            } else {
                n = static_cast<std::size_t>(std::min<std::uint64_t>(length, m_left));
                m_left -= n;
                if (!m_skip && !out(data, n))
                    return false;
            }
            data += n;
            length -= n;
        }
        return true;
    }

private:
    bool startChunk()
    {
        const auto byte = [&](int i) { return static_cast<unsigned char>(m_header[i]); };
        const std::uint32_t size = (std::uint32_t(byte(0)) << 24) | (std::uint32_t(byte(1)) << 16)
            | (std::uint32_t(byte(2)) << 8) | byte(3);
        const std::string type = m_header.substr(4, 4);
        m_left = std::uint64_t(size) + 4; // the data and the CRC
        m_skip = type == "eXIf" && m_afterImage;
        bool ok = true;
        if (type == "IDAT") {
            if (!m_afterImage)
                ok = out(m_texts.data(), m_texts.size());
            m_afterImage = true;
        }
        if (!m_skip)
            ok = ok && out(m_header.data(), m_header.size());
        m_header.clear();
        return ok;
    }

    bool out(const char* data, std::size_t length)
    {
        return std::fwrite(data, 1, length, m_file) == length;
    }

    std::FILE* m_file;
    std::string m_texts;
    std::size_t m_signature = 8;
    std::string m_header;
    std::uint64_t m_left = 0; // bytes left of the current chunk
    bool m_skip = false;
    bool m_afterImage = false;
};

gint64 writePngChunks(VipsTargetCustom*, const void* data, gint64 length, void* filter)
{
    return static_cast<PngChunkFilter*>(filter)->write(
               static_cast<const char*>(data), static_cast<std::size_t>(length))
        ? length
        : -1;
}

Status savePngFiltered(
    const vips::VImage& x, const std::string& path, vips::VOption* options, std::string texts)
{
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(
        std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        delete options;
        return Status::failure("cannot create the file");
    }
    PngChunkFilter filter(file.get(), std::move(texts));
    VipsTargetCustom* custom = vips_target_custom_new();
    g_signal_connect(custom, "write", G_CALLBACK(writePngChunks), &filter);
    x.pngsave_target(vips::VTarget(VIPS_TARGET(custom)), options);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        return Status::failure("cannot write the file (disk full?)");
    return {};
}

// libvips writes a "png-comment-N-KEY" field as a text chunk named KEY up to
// its first space ("Raw profile type exif" becomes "Raw"): such texts are
// taken off the image, on a copy, to be written here.
std::vector<PngText> textsLibvipsCannotWrite(vips::VImage& x)
{
    std::vector<PngText> texts;
    std::vector<std::string> fields;
    gchar** names = vips_image_get_fields(x.get_image());
    for (gchar** f = names; f && *f; ++f) {
        const char* key = internal::pngTextKey(*f);
        if (!key || !std::strpbrk(key, " \t"))
            continue;
        const char* text = nullptr;
        if (vips_image_get_string(x.get_image(), *f, &text) == 0)
            texts.push_back({ std::string(key).substr(0, 79), text });
        else
            vips_error_clear();
        fields.emplace_back(*f);
    }
    g_strfreev(names);
    if (!fields.empty()) {
        x = x.copy();
        for (const std::string& field : fields)
            x.remove(field.c_str());
    }
    return texts;
}

// --- XPM ---------------------------------------------------------------------------

Status writeXpm(const Image& image, const std::string& path)
{
    const vips::VImage x
        = pixelDepth(image) == PixelDepth::Argb32 ? vipsOf(image) : flattened(vipsOf(image));
    const Pixels px = internal::pixelsOf(x);
    const bool alpha = px.bands == 4;
    constexpr std::uint32_t kTransparent = 0xff000000u;
    std::unordered_map<std::uint32_t, std::uint32_t> index;
    std::vector<std::uint32_t> colours;
    auto key = [&](const unsigned char* p) -> std::uint32_t {
        if (alpha && p[3] < 128)
            return kTransparent;
        return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8)
            | p[2];
    };
    for (int y = 0; y < px.height; ++y) {
        const unsigned char* src = px.row(y);
        for (int i = 0; i < px.width; ++i) {
            const std::uint32_t k = key(src + static_cast<std::size_t>(i) * px.bands);
            if (index.emplace(k, static_cast<std::uint32_t>(colours.size())).second)
                colours.push_back(k);
        }
    }
    // Printable characters other than the quote and the backslash.
    std::string alphabet;
    for (char c = ' '; c <= '~'; ++c)
        if (c != '"' && c != '\\')
            alphabet += c;
    int cpp = 1;
    for (std::uint64_t room = alphabet.size(); room < colours.size(); room *= alphabet.size())
        ++cpp;
    auto code = [&](std::uint32_t n) {
        std::string s(static_cast<std::size_t>(cpp), ' ');
        for (int i = cpp - 1; i >= 0; --i) {
            s[static_cast<std::size_t>(i)] = alphabet[n % alphabet.size()];
            n /= static_cast<std::uint32_t>(alphabet.size());
        }
        return s;
    };
    std::string out = "/* XPM */\nstatic char *image[] = {\n";
    out += "\"" + std::to_string(px.width) + " " + std::to_string(px.height) + " "
        + std::to_string(colours.size()) + " " + std::to_string(cpp) + "\",\n";
    for (std::size_t n = 0; n < colours.size(); ++n) {
        char value[16];
        if (colours[n] == kTransparent)
            std::snprintf(value, sizeof value, "None");
        else
            std::snprintf(value, sizeof value, "#%06X", colours[n]);
        out += "\"" + code(static_cast<std::uint32_t>(n)) + " c " + value + "\",\n";
    }
    std::vector<std::string> codes(colours.size());
    for (std::size_t n = 0; n < colours.size(); ++n)
        codes[n] = code(static_cast<std::uint32_t>(n));
    for (int y = 0; y < px.height; ++y) {
        const unsigned char* src = px.row(y);
        out += '"';
        for (int i = 0; i < px.width; ++i)
            out += codes[index[key(src + static_cast<std::size_t>(i) * px.bands)]];
        out += y + 1 < px.height ? "\",\n" : "\"\n";
    }
    out += "};\n";
    return writeBytes(path, out);
}

} // namespace

Status saveBmp(const Image& image, const std::string& path)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(
        path, [&](const std::string& tmp) { return writeBmp(image, tmp); });
}

Status saveJpeg(const Image& image, const std::string& path, int quality)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(path, [&](const std::string& tmp) -> Status {
        const PixelDepth depth = pixelDepth(image);
        vips::VImage x = depth == PixelDepth::Gray8 || depth == PixelDepth::Bilevel
            ? grey(vipsOf(image))
            : flattened(vipsOf(image));
        x = internal::withJpegIptc(x);
        x.jpegsave(tmp.c_str(),
            vips::VImage::option()
                ->set("Q", std::clamp(quality, 1, 100))
                ->set("optimize_coding", true));
        return {};
    });
}

Status saveGif(const Image& image, const std::string& path, bool interlaced)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(path, [&](const std::string& tmp) -> Status {
        const PixelDepth depth = pixelDepth(image);
        vips::VImage x = depth == PixelDepth::Gray8 || depth == PixelDepth::Bilevel
            ? grey(vipsOf(image))
            : vipsOf(image);
        x.gifsave(tmp.c_str(), vips::VImage::option()->set("interlace", interlaced));
        return {};
    });
}

Status savePng(const Image& image, const std::string& path)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(path, [&](const std::string& tmp) -> Status {
        vips::VOption* options = vips::VImage::option()->set("compression", 6);
        vips::VImage x;
        switch (pixelDepth(image)) {
        case PixelDepth::Argb32:
            x = image.hasAlpha() ? vipsOf(image) : vipsOf(image).bandjoin_const({ 255 });
            break;
        case PixelDepth::Rgb24:
            x = flattened(vipsOf(image));
            break;
        case PixelDepth::Gray8:
            x = grey(vipsOf(image));
            break;
        case PixelDepth::Palette8:
            x = flattened(vipsOf(image));
            options->set("palette", true)->set("dither", 0.0)->set("Q", 100);
            break;
        case PixelDepth::Bilevel: {
            Result<vips::VImage> b = bilevel(image);
            if (!b)
                return Status::failure(b.error());
            x = *b;
            internal::removeField(x, "icc-profile-data");
            options->set("bitdepth", 1);
            break;
        }
        }
        std::vector<PngText> texts = textsLibvipsCannotWrite(x);
        if (const std::string iptc = internal::iptcRecords(x); !iptc.empty())
            texts.push_back({ "Raw profile type iptc", rawProfileText(iptc) });
        if (texts.empty() && x.get_typeof("exif-data") == 0) {
            x.pngsave(tmp.c_str(), options);
            return {};
        }
        return savePngFiltered(x, tmp, options, textChunks(texts));
    });
}

Status saveTga(const Image& image, const std::string& path)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(
        path, [&](const std::string& tmp) { return writeTga(image, tmp); });
}

Status saveIco(const Image& image, const std::string& path)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(
        path, [&](const std::string& tmp) { return writeIco(image, tmp); });
}

Status saveWbmp(const Image& image, const std::string& path)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(
        path, [&](const std::string& tmp) { return writeWbmp(image, tmp); });
}

Status savePnm(const Image& image, const std::string& path)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(path, [&](const std::string& tmp) -> Status {
        vips::VOption* options = vips::VImage::option()->set("ascii", false);
        vips::VImage x;
        switch (pixelDepth(image)) {
        case PixelDepth::Gray8:
            x = grey(vipsOf(image));
            break;
        case PixelDepth::Bilevel: {
            Result<vips::VImage> b = bilevel(image);
            if (!b)
                return Status::failure(b.error());
            x = *b;
            options->set("bitdepth", 1);
            break;
        }
        default:
            x = flattened(vipsOf(image));
            break;
        }
        x.ppmsave(tmp.c_str(), options);
        return {};
    });
}

Status saveXpm(const Image& image, const std::string& path)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(
        path, [&](const std::string& tmp) { return writeXpm(image, tmp); });
}

Status saveTiff(
    const Image& image, const std::string& path, TiffCompression compression, int jpegQuality)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(path, [&](const std::string& tmp) {
        return internal::writeTiff({ image }, tmp, compression, jpegQuality);
    });
}

Status saveJpeg2000(const Image& image, const std::string& path, int ratio, bool codestream)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(path, [&](const std::string& tmp) {
        return internal::writeJpeg2000(image, tmp, ratio, codestream);
    });
}

Status saveExr(const Image& image, const std::string& path, ExrCompression compression)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(
        path, [&](const std::string& tmp) { return internal::writeExr(image, tmp, compression); });
}

} // namespace kelbrin::engine
