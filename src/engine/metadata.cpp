/*
 * Reads and strips the metadata fields libvips attaches to a photo, and converts its resolution
 * between pixels per millimetre and dots per inch. isTagField and fieldNames together pick out the
 * tag fields, which withoutTags removes from a copy of the image. The IPTC helpers read bare
 * records from a Photoshop resource block or wrap them in one for JPEG output. They also decode
 * IPTC from the hex text of a PNG raw profile. forEachIptcDataset splits bare records into
 * datasets for callers.
 */
#include "engine/metadata.h"

#include "engine/internal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kelbrin::engine {

namespace internal {

// Camera metadata, and the texts of a PNG source (comments, author, ...) and
// a JPEG source's comment.
bool isTagField(const char* field)
{
    // Matching is by prefix or by exact name, so "icc-profile-data" and the resolution fields
    // never match and survive withoutTags.
    return std::strncmp(field, "exif-", 5) == 0 || std::strcmp(field, "xmp-data") == 0
        || std::strcmp(field, "iptc-data") == 0 || std::strncmp(field, "jpeg-thumbnail", 14) == 0
        || std::strncmp(field, "png-comment-", 12) == 0
        || std::strcmp(field, internal::kJpegCommentField) == 0;
}

} // namespace internal

namespace {

} // namespace

namespace internal {

std::vector<std::string> fieldNames(const vips::VImage& image)
{
    std::vector<std::string> names;
    // The list is caller-owned and NULL-terminated; names are copied into strings before
    // g_strfreev frees it.
    gchar** fields = vips_image_get_fields(image.get_image());
    for (gchar** f = fields; f && *f; ++f)
        names.emplace_back(*f);
    g_strfreev(fields);
    return names;
}

void forEachIptcDataset(
    std::string_view records, const std::function<void(const IptcDataset&)>& visit)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(records[i]); };
    std::size_t at = 0;
    // A dataset is 0x1C, record, dataset, then a 16-bit length; e.g. 1C 02 78 00 05 plus five
    // bytes gives record 2, dataset 120, size 5, and the next dataset starts at offset 10.
    while (at + 5 <= records.size() && records[at] == '\x1c') {
        std::size_t header = 5;
        std::size_t size = (static_cast<std::size_t>(byte(at + 3)) << 8) | byte(at + 4);
        // E.g. length 80 02 followed by 01 00 means two length bytes holding 256, so the header
        // grows to 7.
        if (size & 0x8000) {
            // an extended dataset: the low bits count the bytes of the length
            const std::size_t lengthBytes = size & 0x7fff;
            // At most four length bytes keep the size within 32 bits; at + 5 <= size was checked,
            // so the subtraction cannot wrap.
            if (lengthBytes == 0 || lengthBytes > 4 || lengthBytes > records.size() - at - 5)
                return;
            size = 0;
            for (std::size_t i = 0; i < lengthBytes; ++i)
                size = (size << 8) | byte(at + 5 + i);
            header += lengthBytes;
        }
        // Subtracting instead of adding keeps a huge declared size from overflowing; a truncated
        // dataset ends the walk.
        if (size > records.size() - at - header)
            return;
        // Both views point into the caller's buffer; the last one is the dataset with its header,
        // ready to copy out unchanged.
        visit({ byte(at + 1), byte(at + 2), records.substr(at + header, size),
            records.substr(at, header + size) });
        at += header + size;
    }
}

std::string iptcRecords(const vips::VImage& image)
{
    if (image.get_typeof("iptc-data") != VIPS_TYPE_BLOB)
        return {};
    size_t length = 0;
    const auto* data = static_cast<const unsigned char*>(image.get_blob("iptc-data", &length));
    if (!data || length == 0)
        return {};
    const std::string block(reinterpret_cast<const char*>(data), length);
    // Bare records are used as they are.
    if (block[0] == '\x1c')
        return block;
    const std::string header("Photoshop 3.0\0", 14);
    if (block.compare(0, header.size(), header) != 0)
        return {};
    // Resources: "8BIM", a 16-bit id, a Pascal name padded to even length, a
    // 32-bit size and the data padded to even length, all big-endian.
    const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(data[at]); };
    std::size_t at = header.size();
    while (at + 12 <= length && block.compare(at, 4, "8BIM") == 0) {
        const std::uint32_t id = (byte(at + 4) << 8) | byte(at + 5);
        // The name's length byte plus its characters, padded to even: an empty name puts the size
        // at at + 8, the name "ab" at at + 10.
        const std::size_t name = 1 + byte(at + 6);
        const std::size_t sizeAt = at + 6 + name + (name % 2);
        if (sizeAt + 4 > length)
            break;
        const std::size_t size = (byte(sizeAt) << 24) | (byte(sizeAt + 1) << 16)
            | (byte(sizeAt + 2) << 8) | byte(sizeAt + 3);
        const std::size_t start = sizeAt + 4;
        if (size > length - start)
            break;
        // Only the first IPTC-NAA resource counts.
        if (id == 0x0404)
            return block.substr(start, size);
        at = start + size + (size % 2);
    }
    return {};
}

vips::VImage withJpegIptc(const vips::VImage& image)
{
    if (image.get_typeof("iptc-data") != VIPS_TYPE_BLOB)
        return image;
    size_t length = 0;
    const auto* data = static_cast<const char*>(image.get_blob("iptc-data", &length));
    // Only bare records are wrapped; a block already in resource form is left as it is.
    if (!data || length == 0 || data[0] != '\x1c')
        return image;
    // one resource: IPTC-NAA (0x0404), an empty name, the records padded to even
    std::string block
        = std::string("Photoshop 3.0\0", 14) + "8BIM" + std::string("\x04\x04\0\0", 4);
    // 32-bit big-endian size, e.g. 300 bytes becomes 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        block += static_cast<char>((length >> shift) & 0xff);
    block.append(data, length);
    if (length % 2)
        block += '\0';
    // The new blob goes on a copy, so the caller's image keeps its own field.
    vips::VImage x = image.copy();
    vips_image_set_blob_copy(x.get_image(), "iptc-data", block.data(), block.size());
    return x;
}

std::string iptcFromRawProfile(const std::string& text)
{
    // "\nIPTC profile\n      42\n3842494d0404...\n"
    const std::size_t nameEnd = text.find('\n', 1);
    // The text must start with a newline followed by a name line; anything else yields nothing.
    if (text.empty() || text[0] != '\n' || nameEnd == std::string::npos)
        return {};
    std::size_t at = nameEnd + 1;
    while (at < text.size() && text[at] == ' ')
        ++at;
    std::size_t length = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        length = std::min<std::size_t>(length * 10 + (text[at] - '0'), text.size());
    std::string bytes;
    bytes.reserve(length);
    int high = -1;
    // Newlines and other non-hex characters are skipped; reading stops once the declared count is
    // reached.
    for (; at < text.size() && bytes.size() < length; ++at) {
        const char c = text[at];
        const int digit = std::isxdigit(static_cast<unsigned char>(c))
            ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10)
            : -1;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>(high * 16 + digit);
            high = -1;
        }
    }
    // Fewer bytes than declared means truncated text, so nothing is returned.
    if (bytes.empty() || bytes.size() != length)
        return {};
    if (bytes[0] == '\x1c')
        return bytes;
    if (bytes.compare(0, 4, "8BIM") == 0)
        return std::string("Photoshop 3.0\0", 14) + bytes;
    return {};
}

const char* pngTextKey(const char* field)
{
    static constexpr char kPrefix[] = "png-comment-";
    if (std::strncmp(field, kPrefix, sizeof kPrefix - 1) != 0)
        return nullptr;
    // E.g. "png-comment-0-Author" gives "Author": the key follows the dash after the index.
    const char* key = std::strchr(field + sizeof kPrefix - 1, '-');
    return key ? key + 1 : nullptr;
}

} // namespace internal

double horizontalResolution(const Image& image)
{
    // libvips keeps pixels per millimetre: 11.811 × 25.4 ≈ 300 dpi.
    return image.isNull() ? 72.0 : vipsOf(image).xres() * 25.4;
}

double verticalResolution(const Image& image)
{
    return image.isNull() ? 72.0 : vipsOf(image).yres() * 25.4;
}

Image withResolution(const Image& image, double horizontalDpi, double verticalDpi)
{
    if (image.isNull())
        return image;
    const vips::VImage& x = vipsOf(image);
    // NaN, infinity, zero or negative values keep the current value; e.g. 300 dpi is stored as
    // about 11.811.
    const double xres
        = std::isfinite(horizontalDpi) && horizontalDpi > 0 ? horizontalDpi / 25.4 : x.xres();
    const double yres
        = std::isfinite(verticalDpi) && verticalDpi > 0 ? verticalDpi / 25.4 : x.yres();
    return Image(x.copy(vips::VImage::option()->set("xres", xres)->set("yres", yres)));
}

Image withoutTags(const Image& image)
{
    if (image.isNull())
        return image;
    vips::VImage x = vipsOf(image).copy();
    // Names are gathered before any removal, so the loop never walks a list being changed.
    for (const std::string& field : internal::fieldNames(x))
        if (internal::isTagField(field.c_str()))
            x.remove(field.c_str());
    return Image(x);
}

} // namespace kelbrin::engine
