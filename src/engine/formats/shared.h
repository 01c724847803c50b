#pragma once
// Helpers the savers under engine/formats/ share; not part of the engine's
// interface.
#include "engine/boundary.h"
#include "engine/internal.h"
#include "engine/save.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelbrin::engine::internal {

Status noImage();

// Alpha composed on white; an image without alpha as it is.
vips::VImage flattened(const vips::VImage& x);
// One grey channel; a colour profile would not fit it, so it goes.
vips::VImage grey(const vips::VImage& x);
// Black-and-white pixels (0 or 255) in one channel: those of a bilevel image
// as they are, any other image dithered first.
Result<vips::VImage> bilevel(const Image& image);

// Runs a writer of the image on a temporary file beside `path` and renames it
// into place (writeAtomically); no image is a failure of its own.
template<class Writer>
Status saveImage(const Image& image, const std::string& path, Writer&& writer)
{
    if (image.isNull())
        return noImage();
    return writeAtomically(path, std::forward<Writer>(writer));
}

// A little-endian byte writer for the formats written by hand.
class ByteWriter {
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

// --- the metadata of WebP, HEIF, JPEG XL and JPEG 2000 -----------------------

using Blob = std::vector<unsigned char>;

// 8-bit sRGB, three channels or four with alpha.
vips::VImage rgbOrRgba(const vips::VImage& image);
// The bytes of a blob field; empty when the image has none.
Blob blobOf(const vips::VImage& x, const char* field);
// The image's EXIF ("Exif\0\0" and the TIFF structure) brought up to date as
// the JPEG saver does: the pixel size and resolution of the file written,
// orientation 1 (the pixels are upright), no thumbnail (it would show the
// photo before filtering). A photo without EXIF gets the few entries that
// carry its resolution, which these formats have no other place for.
Blob exifFor(const vips::VImage& x);
// The image's XMP with its IPTC added as XMP (xmpWithIptc), for the formats
// that have no place for IPTC; empty when it has neither.
Blob xmpFor(const vips::VImage& x);
// Where the TIFF structure of EXIF data starts, past any "Exif\0\0" header;
// the size of the data when it has none.
std::size_t tiffHeaderAt(const Blob& exif);

} // namespace kelbrin::engine::internal
