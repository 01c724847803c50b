// JPEG through libvips' saver: colour or grey, optimised Huffman tables,
// baseline or progressive; the IPTC in the Photoshop block a JPEG holds it
// in, and the source's comment (libvips reads and writes none) in a COM
// segment after the application segments.
#include "engine/formats/shared.h"

#include "engine/convert.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

namespace kelbrin::engine::internal {

namespace {

constexpr unsigned char kCommentMarker = 0xfe;
constexpr unsigned char kStartOfScan = 0xda;
constexpr unsigned char kEndOfImage = 0xd9;
// Comments beyond this many bytes are not read (a camera's is a line).
constexpr std::size_t kMaxComment = 1 << 20;

bool isApplicationMarker(unsigned char marker)
{
    return marker >= 0xe0 && marker <= 0xef;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool standsAlone(unsigned char marker)
{
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7);
}

// The text the image carries for a JPEG's COM segment: a JPEG source's
// comment, or the "Comment" text of a PNG source.
std::string commentOf(const vips::VImage& x)
{
    if (x.get_typeof(kJpegCommentField) == VIPS_TYPE_BLOB) {
        const Blob bytes = blobOf(x, kJpegCommentField);
        return std::string(bytes.begin(), bytes.end());
    }
    for (const std::string& field : fieldNames(x)) {
        const char* key = pngTextKey(field.c_str());
        if (!key || std::strcmp(key, "Comment") != 0)
            continue;
        const char* value = nullptr;
        if (vips_image_get_string(x.get_image(), field.c_str(), &value) == 0 && value)
            return value;
        vips_error_clear();
    }
    return {};
}

// The JPEG with the comment in COM segments (each holds up to 65533 bytes)
// after its SOI and application segments.
std::string withComment(const std::string& jpeg, const std::string& comment)
{
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xff
        && isApplicationMarker(static_cast<unsigned char>(jpeg[at + 1])))
        at += 2
            + ((static_cast<unsigned char>(jpeg[at + 2]) << 8)
                | static_cast<unsigned char>(jpeg[at + 3]));
    at = std::min(at, jpeg.size());
    std::string segments;
    for (std::size_t from = 0; from < comment.size(); from += 65533) {
        const std::size_t n = std::min<std::size_t>(65533, comment.size() - from);
        segments += '\xff';
        segments += static_cast<char>(kCommentMarker);
        segments += static_cast<char>((n + 2) >> 8);
        segments += static_cast<char>((n + 2) & 0xff);
        segments.append(comment, from, n);
    }
    return jpeg.substr(0, at) + segments + jpeg.substr(at);
}

Status writeJpeg(const Image& image, const std::string& path, int quality, bool progressive)
{
    const PixelDepth depth = pixelDepth(image);
    vips::VImage x = depth == PixelDepth::Gray8 || depth == PixelDepth::Bilevel
        ? grey(vipsOf(image))
        : flattened(vipsOf(image));
    x = internal::withJpegIptc(x);
    vips::VOption* options = vips::VImage::option()
                                 ->set("Q", std::clamp(quality, 1, 100))
                                 ->set("optimize_coding", true)
                                 ->set("interlace", progressive);
    const std::string comment = commentOf(x);
    if (comment.empty()) {
        x.jpegsave(path.c_str(), options);
        return {};
    }
    VipsBlob* blob = x.jpegsave_buffer(options);
    size_t length = 0;
    const auto* data = static_cast<const char*>(vips_blob_get(blob, &length));
    const std::string jpeg(data, length);
    vips_area_unref(VIPS_AREA(blob));
    return writeBytes(path, withComment(jpeg, comment));
}

} // namespace

std::string jpegComment(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char soi[2] = {};
    if (!in.read(reinterpret_cast<char*>(soi), 2) || soi[0] != 0xff || soi[1] != 0xd8)
        return {};
    std::string comment;
    for (;;) {
        int c = in.get();
        if (c != 0xff)
            break;
        while (c == 0xff) // fill bytes before a marker
            c = in.get();
        if (c == EOF || c == kStartOfScan || c == kEndOfImage)
            break;
        const auto marker = static_cast<unsigned char>(c);
        if (standsAlone(marker))
            continue;
        unsigned char size[2];
        if (!in.read(reinterpret_cast<char*>(size), 2))
            break;
        const std::size_t length = (static_cast<std::size_t>(size[0]) << 8) | size[1];
        if (length < 2)
            break;
        if (marker != kCommentMarker) {
            in.seekg(static_cast<std::streamoff>(length - 2), std::ios::cur);
            continue;
        }
        std::string text(length - 2, '\0');
        if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
            break;
        if (comment.size() + text.size() > kMaxComment)
            break;
        if (!comment.empty())
            comment += '\n';
        comment += text;
    }
    return comment;
}

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveJpeg(const Image& image, const std::string& path, const SaveOptions& options)
{
    return internal::saveImage(image, path, [&](const std::string& tmp) {
        return internal::writeJpeg(image, tmp, options.jpegQuality, options.jpegProgressive);
    });
}

} // namespace kelbrin::engine
