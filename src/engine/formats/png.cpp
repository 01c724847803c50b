// PNG through libvips' saver: colour, colour with alpha, grey, palette or
// 1-bit. The texts libvips cannot write (keys with a space, IPTC as "Raw
// profile type iptc") go in as chunks of our own.
#include "engine/formats/shared.h"

#include "engine/convert.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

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
        return writeFailed(errno);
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

Status writePng(const Image& image, const std::string& path)
{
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
            return Status::failure(b.reason());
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
        x.pngsave(path.c_str(), options);
        return {};
    }
    return savePngFiltered(x, path, options, textChunks(texts));
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status savePng(const Image& image, const std::string& path, const SaveOptions&)
{
    return internal::saveImage(
        image, path, [&](const std::string& tmp) { return internal::writePng(image, tmp); });
}

} // namespace kelbrin::engine
