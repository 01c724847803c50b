// TIFF writing through libtiff: every compression the savers offer (libvips has
// no Fax3 and no palette TIFF), one or many pages, the depth each page asks for.
#include "engine/formats/shared.h"

#include "engine/convert.h"

#include <libexif/exif-data.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

// Registered by TiffWriter::add with the State's message string as user data. Only the first error
// is kept, so the first reported error is not overwritten by later ones. The text is formatted
// into 512 bytes, which cuts longer messages.
int onError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    auto* message = static_cast<std::string*>(user);
    if (message->empty())
        *message = std::string(module ? module : "TIFF") + ": " + text;
    return 1;
}

// Warnings are dropped, so they never reach the message that finish checks.
int onWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // warnings are not failures
}

// One directory's worth of data: pixels already in the layout that the tags chosen by pageFor
// describe.
struct Page {
    vips::VImage pixels; // 1 band (grey, bilevel as 0/255, palette indices) or 3/4 bands
    // Either 8 or 1; writePage packs 1-bit pages eight pixels to a byte.
    int bits = 8;
    uint16_t photometric = PHOTOMETRIC_RGB;
    // Filled only for palette pages, with 256 16-bit entries per channel.
    std::vector<uint16_t> red, green, blue; // colour map of a palette page
    // When set, the fourth band is declared an unassociated-alpha extra sample.
    bool alpha = false;
};

// Stored as MinIsWhite, so writePage sets a bit for each 0 (black) pixel.
Result<Page> bilevelPage(const Image& image)
{
    Result<vips::VImage> b = bilevel(image);
    if (!b)
        return Result<Page>::failure(b.reason());
    Page p;
    p.pixels = *b;
    p.bits = 1;
    p.photometric = PHOTOMETRIC_MINISWHITE;
    return p;
}

// Builds an exact palette from the flattened pixels when they hold at most 256 distinct colours.
// Indices are given in order of first appearance. A 257th colour triggers toPalette8 and one more
// count on its result.
Result<Page> palettePage(const Image& image)
{
    Image source = image;
    // Two passes at most: the image's own colours, then the requantised image.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Pixels px = pixelsOf(flattened(vipsOf(source)));
        std::map<std::uint32_t, int> colours;
        bool fits = true;
        // Pixels are read as packed three-byte RGB, one pixel every 3 bytes.
        const std::size_t count = static_cast<std::size_t>(px.width) * px.height;
        std::vector<unsigned char> indices(count);
        for (std::size_t i = 0; i < count && fits; ++i) {
            const unsigned char* p = px.data.get() + 3 * i;
            // Red, green and blue pack into 24 bits: (255, 128, 0) gives 0xFF8000.
            const std::uint32_t key
                = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
            auto it = colours.find(key);
            if (it == colours.end()) {
                // Reaching a 257th distinct colour stops the scan at once.
                if (colours.size() == 256) {
                    fits = false;
                    break;
                }
                // The new index is the number of colours seen so far, so indices run from 0 to
                // 255.
                it = colours.emplace(key, static_cast<int>(colours.size())).first;
            }
            indices[i] = static_cast<unsigned char>(it->second);
        }
        if (!fits) {
            // A palette mark on an image that has more colours since: choose again.
            Result<Image> again = toPalette8(source);
            if (!again)
                return Result<Page>::failure(again.reason());
            source = *again;
            continue;
        }
        Page page;
        page.pixels = fromPixels(indices.data(), indices.size(), px.width, px.height, 1);
        page.bits = 8;
        page.photometric = PHOTOMETRIC_PALETTE;
        // All three maps get 256 entries, and the ones no colour uses stay black.
        page.red.assign(256, 0);
        page.green.assign(256, 0);
        page.blue.assign(256, 0);
        for (const auto& [key, n] : colours) {
            // Multiplying by 257 spreads 8 bits over 16: 255 becomes 65535 and 0 stays 0.
            page.red[static_cast<std::size_t>(n)]
                = static_cast<uint16_t>(((key >> 16) & 0xff) * 257);
            page.green[static_cast<std::size_t>(n)]
                = static_cast<uint16_t>(((key >> 8) & 0xff) * 257);
            page.blue[static_cast<std::size_t>(n)] = static_cast<uint16_t>((key & 0xff) * 257);
        }
        return page;
    }
    // Reached only when even the requantised image has more than 256 colours.
    return Result<Page>::failure("cannot reduce the image to 256 colours");
}

// First adjusts the depth to what the compression can carry: fax forces bilevel, and JPEG turns
// bilevel into grey and palette or alpha into plain RGB. It then builds the page for that depth.
Result<Page> pageFor(const Image& image, TiffCompression compression)
{
    const bool fax = compression == TiffCompression::Fax3 || compression == TiffCompression::Fax4;
    const bool jpeg = compression == TiffCompression::Jpeg;
    PixelDepth depth = pixelDepth(image);
    if (fax)
        depth = PixelDepth::Bilevel;
    else if (jpeg && depth == PixelDepth::Bilevel)
        depth = PixelDepth::Gray8; // JPEG has no 1-bit form
    else if (jpeg && (depth == PixelDepth::Palette8 || depth == PixelDepth::Argb32))
        depth = PixelDepth::Rgb24; // nor palette, and alpha is rarely read back

    Page page;
    switch (depth) {
    case PixelDepth::Bilevel:
        return bilevelPage(image);
    case PixelDepth::Palette8:
        return palettePage(image);
    case PixelDepth::Gray8:
        page.pixels = grey(vipsOf(image));
        page.photometric = PHOTOMETRIC_MINISBLACK;
        return page;
    case PixelDepth::Argb32:
        // Argb32 without alpha gets an opaque fourth band of 255, so every Argb32 page has the
        // four bands its extra-sample tag declares.
        page.pixels = image.hasAlpha() ? vipsOf(image) : vipsOf(image).bandjoin_const({ 255 });
        page.alpha = true;
        return page;
    case PixelDepth::Rgb24:
        page.pixels = flattened(vipsOf(image));
        return page;
    }
    // Reached only for a depth the switch does not list, which yields an empty page.
    return page;
}

// Copies a libvips blob field into a counted TIFF tag only when the field exists as a blob and is
// non-empty; the length is passed before the data pointer.
void setBlobTag(TIFF* tif, const vips::VImage& x, const char* field, uint32_t tag)
{
    if (x.get_typeof(field) != VIPS_TYPE_BLOB)
        return;
    size_t length = 0;
    const void* data = x.get_blob(field, &length);
    if (!data || length == 0)
        return;
    TIFFSetField(tif, tag, static_cast<uint32_t>(length), data);
}

// The IPTC-NAA tag holds the bare records (a JPEG source's come wrapped in a
// Photoshop resource block). libtiff takes a count of bytes; readers from the
// time the tag was typed LONG expect whole 32-bit words, so it is padded.
void setIptcTag(TIFF* tif, const vips::VImage& x)
{
    std::string records = iptcRecords(x);
    if (records.empty())
        return;
    // Rounds up to whole 32-bit words with zero bytes: 10 bytes of records become 12.
    records.resize((records.size() + 3) / 4 * 4, '\0');
    TIFFSetField(tif, TIFFTAG_RICHTIFFIPTC, static_cast<uint32_t>(records.size()), records.data());
}

// Sets every tag of one directory, writes the rows, then closes the directory with
// TIFFWriteDirectory, so the next call starts a new page. The tags come first because libtiff
// fixes the layout when the first scanline is written.
Status writePage(TIFF* tif, const Image& image, const Page& page, TiffCompression compression,
    int jpegQuality, int index, int count, ExifData* exif, bool gps)
{
    const vips::VImage& x = page.pixels;
    const int width = x.width();
    const int height = x.height();
    const int bands = x.bands();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(page.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(bands));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Maps the saver's compression choice to libtiff's code; an unlisted value writes no
    // compression.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<uint16_t>([&] {
        switch (compression) {
        case TiffCompression::Lzw:
            return COMPRESSION_LZW;
        case TiffCompression::Fax3:
            return COMPRESSION_CCITTFAX3;
        case TiffCompression::Fax4:
            return COMPRESSION_CCITTFAX4;
        case TiffCompression::PackBits:
            return COMPRESSION_PACKBITS;
        case TiffCompression::None:
            return COMPRESSION_NONE;
        case TiffCompression::Jpeg:
            return COMPRESSION_JPEG;
        }
        return COMPRESSION_NONE;
    }()));
    // JPEG pages with three bands are stored as YCbCr, and JPEGCOLORMODE_RGB lets libtiff take the
    // RGB rows passed in and convert them. Grey JPEG pages keep their MinIsBlack photometric.
    const bool ycbcr = compression == TiffCompression::Jpeg && bands == 3;
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, ycbcr ? PHOTOMETRIC_YCBCR : page.photometric);
    if (compression == TiffCompression::Jpeg) {
        // The quality is held to 1..100, so 0 is written as 1 and 150 as 100.
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, std::clamp(jpegQuality, 1, 100));
        if (ycbcr)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    // The horizontal predictor is used only on 8-bit pages that are not palette indices.
    if (compression == TiffCompression::Lzw && page.bits == 8
        && page.photometric != PHOTOMETRIC_PALETTE)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (compression == TiffCompression::Fax3)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, 0u);
    if (page.alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (page.photometric == PHOTOMETRIC_PALETTE)
        TIFFSetField(tif, TIFFTAG_COLORMAP, page.red.data(), page.green.data(), page.blue.data());
    // libvips resolution is pixels per millimetre; ×25.4 gives dots per inch, so 11.811 becomes
    // 300.
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(vipsOf(image).xres() * 25.4));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(vipsOf(image).yres() * 25.4));
    TIFFSetField(tif, TIFFTAG_SOFTWARE, "Kelbrin");
    // Only multi-page files mark each directory as a page and number it as index of count.
    if (count > 1) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(
            tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(index), static_cast<uint16_t>(count));
    }
    const vips::VImage& source = vipsOf(image);
    // The ICC profile is attached only to colour pages, never to one-band grey, bilevel or palette
    // pages.
    if (bands >= 3)
        setBlobTag(tif, source, "icc-profile-data", TIFFTAG_ICCPROFILE);
    setBlobTag(tif, source, "xmp-data", TIFFTAG_XMLPACKET);
    setIptcTag(tif, source);
    // Non-null only for the first page, since add passes null for every later one.
    if (exif) {
        // Camera and author texts belong to the main directory; the EXIF and
        // GPS directories are appended once the file is complete.
        const std::pair<ExifTag, uint32_t> texts[]
            = { { EXIF_TAG_IMAGE_DESCRIPTION, TIFFTAG_IMAGEDESCRIPTION },
                  { EXIF_TAG_MAKE, TIFFTAG_MAKE }, { EXIF_TAG_MODEL, TIFFTAG_MODEL },
                  { EXIF_TAG_DATE_TIME, TIFFTAG_DATETIME }, { EXIF_TAG_ARTIST, TIFFTAG_ARTIST },
                  { EXIF_TAG_COPYRIGHT, TIFFTAG_COPYRIGHT } };
        for (const auto& [exifTag, tiffTag] : texts) {
            const ExifEntry* e = exif_content_get_entry(exif->ifd[EXIF_IFD_0], exifTag);
            if (e && e->format == EXIF_FORMAT_ASCII && e->data && e->size > 0) {
                // strnlen bounds the text by the entry size, so an entry without a terminator is
                // cut at its last byte.
                const std::string text(reinterpret_cast<const char*>(e->data),
                    strnlen(reinterpret_cast<const char*>(e->data), e->size));
                if (!text.empty())
                    TIFFSetField(tif, tiffTag, text.c_str());
            }
        }
        // The zero offsets still create the tags, so the finished directory has value slots that
        // appendExif can find with pointerSlot and overwrite.
        TIFFSetField(tif, TIFFTAG_EXIFIFD, static_cast<uint64_t>(0));
        if (gps)
            TIFFSetField(tif, TIFFTAG_GPSIFD, static_cast<uint64_t>(0));
    }

    // Passing 0 lets libtiff choose its default number of rows per strip for this width and
    // layout.
    uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
    if (compression == TiffCompression::Jpeg)
        rowsPerStrip = std::max<uint32_t>(16, (rowsPerStrip + 15) / 16 * 16);
    if (compression == TiffCompression::Fax3 || compression == TiffCompression::Fax4)
        rowsPerStrip = static_cast<uint32_t>(height); // one strip, as fax readers expect
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    // Bytes per written row: a 1-bit row packs eight pixels per byte, rounded up (width 10 → 2
    // bytes); otherwise width × bands.
    const std::size_t packed = page.bits == 1
        ? static_cast<std::size_t>((width + 7) / 8)
        : static_cast<std::size_t>(width) * static_cast<std::size_t>(bands);
    std::vector<unsigned char> line(packed);
    vips::VRegion region = vips::VRegion::new_from_image(x);
    constexpr int kChunk = 64;
    // The region is computed 64 rows at a time, and the last chunk is shorter: a height of 150
    // gives chunks of 64, 64 and 22 rows.
    for (int top = 0; top < height; top += kChunk) {
        const int rows = std::min(kChunk, height - top);
        region.prepare(0, top, width, rows);
        for (int y = top; y < top + rows; ++y) {
            const unsigned char* src = region.addr(0, y);
            if (page.bits == 1) {
                // Cleared for each row because the bits are ORed in.
                std::fill(line.begin(), line.end(), 0);
                // Bits are filled most significant first: pixel i sets 0x80 >> (i % 8) in byte i /
                // 8.
                for (int i = 0; i < width; ++i)
                    if (!src[i]) // min-is-white: a set bit is black
                        line[static_cast<std::size_t>(i / 8)]
                            |= static_cast<unsigned char>(0x80 >> (i % 8));
            } else {
                std::memcpy(line.data(), src, packed);
            }
            if (TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0)
                return Status::failure("cannot write TIFF row " + std::to_string(y));
        }
    }
    // Without this the page's tags and strips are not written out, and the next page would not
    // start a new directory.
    if (!TIFFWriteDirectory(tif))
        return Status::failure("cannot finish the TIFF page");
    return {};
}

// --- EXIF --------------------------------------------------------------------
// libtiff's typed interface would need every EXIF tag mapped to its C type;
// instead the tags go in as they are: libtiff writes the main directory with a
// placeholder EXIF (and GPS) pointer, and the sub-directories are appended to
// the closed file with the pointers patched to them.

void put16(std::vector<unsigned char>& b, std::size_t at, unsigned v)
{
    // Stores little-endian at a fixed position; the vector must already be long enough (put32
    // likewise).
    b[at] = static_cast<unsigned char>(v & 0xff);
    b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
}

void put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

// The value bytes of an entry in little-endian order.
std::vector<unsigned char> littleEndianValue(const ExifEntry* e, ExifByteOrder order)
{
    // For Motorola data, each unit is reversed in place: a SHORT 0x01 0x02 becomes 0x02 0x01.
    // Rationals are reversed as two 4-byte halves.
    std::vector<unsigned char> v(e->data, e->data + e->size);
    const unsigned unit = exif_format_get_size(e->format);
    const unsigned part
        = (e->format == EXIF_FORMAT_RATIONAL || e->format == EXIF_FORMAT_SRATIONAL) ? 4 : unit;
    if (order == EXIF_BYTE_ORDER_MOTOROLA && part > 1)
        for (std::size_t at = 0; at + part <= v.size(); at += part)
            std::reverse(v.begin() + static_cast<std::ptrdiff_t>(at),
                v.begin() + static_cast<std::ptrdiff_t>(at + part));
    return v;
}

// A directory of the entries of one EXIF content, to be placed at `offset`.
std::vector<unsigned char> directoryOf(
    ExifContent* content, ExifByteOrder order, std::uint32_t offset, int width, int height)
{
    // Empty entries and pointer tags are skipped, so the count written below is the number kept.
    std::vector<const ExifEntry*> entries;
    for (unsigned i = 0; i < content->count; ++i) {
        const ExifEntry* e = content->entries[i];
        // Pointers to further directories would point nowhere here.
        if (!e || !e->data || e->size == 0 || e->tag == EXIF_TAG_INTEROPERABILITY_IFD_POINTER
            || e->tag == EXIF_TAG_EXIF_IFD_POINTER || e->tag == EXIF_TAG_GPS_INFO_IFD_POINTER)
            continue;
        entries.push_back(e);
    }
    // A TIFF directory lists its tags in ascending order.
    std::sort(entries.begin(), entries.end(),
        [](const ExifEntry* a, const ExifEntry* b) { return a->tag < b->tag; });
    // Two bytes of count, 12 per entry and a 4-byte next-directory offset left 0 (no next
    // directory): 3 entries take 42 bytes.
    const std::size_t head = 2 + entries.size() * 12 + 4;
    std::vector<unsigned char> out(head, 0);
    put16(out, 0, static_cast<unsigned>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ExifEntry* e = entries[i];
        std::vector<unsigned char> value = littleEndianValue(e, order);
        unsigned format = e->format;
        std::uint32_t components = static_cast<std::uint32_t>(e->components);
        // The pixel dimensions are those of the page written, not the source's.
        if (e->tag == EXIF_TAG_PIXEL_X_DIMENSION || e->tag == EXIF_TAG_PIXEL_Y_DIMENSION) {
            value.assign(4, 0);
            put32(value, 0,
                static_cast<std::uint32_t>(e->tag == EXIF_TAG_PIXEL_X_DIMENSION ? width : height));
            format = EXIF_FORMAT_LONG;
            components = 1;
        }
        const std::size_t at = 2 + i * 12;
        put16(out, at, e->tag);
        put16(out, at + 2, format);
        put32(out, at + 4, components);
        // Values of up to 4 bytes sit in the entry itself, zero-padded from the initial fill.
        // Larger ones go after the table at an even position, and the entry gets the file offset
        // offset plus that position.
        if (value.size() <= 4) {
            std::copy(
                value.begin(), value.end(), out.begin() + static_cast<std::ptrdiff_t>(at + 8));
        } else {
            if (out.size() % 2)
                out.push_back(0);
            put32(out, at + 8, offset + static_cast<std::uint32_t>(out.size()));
            out.insert(out.end(), value.begin(), value.end());
        }
    }
    // An even length keeps whatever is appended next on a word boundary.
    if (out.size() % 2)
        out.push_back(0);
    return out;
}

// Finds the value slot of `tag` in the first directory of a little-endian
// classic TIFF.
long pointerSlot(std::FILE* f, std::uint16_t tag)
{
    // Only little-endian ("II") files are handled, and the first-directory offset is read from
    // header bytes 4–7. The result is the file offset of the tag entry's value field (entry start
    // + 8), or -1 if a read fails or the tag is absent.
    unsigned char header[8];
    if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(header, 1, 8, f) != 8 || header[0] != 'I')
        return -1;
    const long ifd = static_cast<long>(header[4] | (header[5] << 8) | (header[6] << 16)
        | (static_cast<std::uint32_t>(header[7]) << 24));
    unsigned char count[2];
    if (std::fseek(f, ifd, SEEK_SET) != 0 || std::fread(count, 1, 2, f) != 2)
        return -1;
    const int n = count[0] | (count[1] << 8);
    for (int i = 0; i < n; ++i) {
        unsigned char entry[12];
        if (std::fread(entry, 1, 12, f) != 12)
            return -1;
        if ((entry[0] | (entry[1] << 8)) == tag)
            return ifd + 2 + i * 12 + 8;
    }
    return -1;
}

// Reopens the closed file and appends the EXIF directory, then the GPS one when present. Each goes
// at the even end of the file, and its pointer in the first directory is patched to that offset.
// Because each pass seeks to the end again, the GPS directory lands after the EXIF directory.
Status appendExif(const std::string& path, ExifData* exif, bool gps, int width, int height)
{
    std::unique_ptr<std::FILE, decltype(&std::fclose)> f(
        std::fopen(path.c_str(), "r+b"), &std::fclose);
    if (!f)
        return Status::failure("cannot reopen the TIFF file for its EXIF data");
    const ExifByteOrder order = exif_data_get_byte_order(exif);
    struct Sub {
        ExifIfd ifd;
        std::uint16_t pointer;
    };
    // 34665 and 34853 are the tag numbers of the EXIF and GPS directory pointers that writePage
    // created with zero offsets.
    std::vector<Sub> subs = { { EXIF_IFD_EXIF, 34665 } };
    if (gps)
        subs.push_back({ EXIF_IFD_GPS, 34853 });
    for (const Sub& sub : subs) {
        if (std::fseek(f.get(), 0, SEEK_END) != 0)
            return Status::failure("cannot append the EXIF data");
        long end = std::ftell(f.get());
        // One zero byte keeps the directory at an even file offset.
        if (end % 2) {
            std::fputc(0, f.get());
            ++end;
        }
        const std::vector<unsigned char> dir = directoryOf(
            exif->ifd[sub.ifd], order, static_cast<std::uint32_t>(end), width, height);
        if (std::fwrite(dir.data(), 1, dir.size(), f.get()) != dir.size())
            return Status::failure("cannot append the EXIF data");
        const long slot = pointerSlot(f.get(), sub.pointer);
        if (slot < 0)
            return Status::failure("cannot find the EXIF pointer in the TIFF file");
        // The offset goes in little-endian, the byte order pointerSlot required of the file.
        unsigned char value[4] = { static_cast<unsigned char>(end & 0xff),
            static_cast<unsigned char>((end >> 8) & 0xff),
            static_cast<unsigned char>((end >> 16) & 0xff),
            static_cast<unsigned char>((end >> 24) & 0xff) };
        if (std::fseek(f.get(), slot, SEEK_SET) != 0 || std::fwrite(value, 1, 4, f.get()) != 4)
            return Status::failure("cannot write the EXIF pointer");
    }
    if (std::fflush(f.get()) != 0)
        return Status::failure("cannot write the EXIF data");
    return {};
}

} // namespace

// Shared by add and finish: the open libtiff handle, the first page's EXIF, and the first error,
// which stops every later call.
struct TiffWriter::State {
    std::string path;
    TiffCompression compression = TiffCompression::Lzw;
    int jpegQuality = 75;
    int expectedPages = 1;
    std::string message; // the library's first error
    // Opened lazily by the first add and closed only by finish.
    std::unique_ptr<TIFF, decltype(&TIFFClose)> tif { nullptr, &TIFFClose };
    std::unique_ptr<ExifData, ExifDeleter> exif;
    bool gps = false;
    // Pages written so far; it numbers each page, and the first page's size later goes into the
    // appended EXIF.
    int written = 0;
    int firstWidth = 0;
    int firstHeight = 0;
    // Once set, it stays set: every later add and finish returns the stored message.
    bool failed = false;
};

TiffWriter::TiffWriter(
    const std::string& path, TiffCompression compression, int jpegQuality, int expectedPages)
    : d(std::make_unique<State>())
{
    d->path = path;
    d->compression = compression;
    d->jpegQuality = jpegQuality;
    // A count below 1 is treated as 1, so page numbering always has a total.
    d->expectedPages = std::max(1, expectedPages);
}

TiffWriter::~TiffWriter() = default;

Status TiffWriter::add(const Image& image)
{
    // A writer that has failed refuses any further page and returns the first reason it recorded.
    if (d->failed)
        return Status::failure(
            d->message.empty() ? "the TIFF file could not be written" : d->message);
    const auto fail = [&](const std::string& why) {
        d->failed = true;
        if (d->message.empty())
            d->message = why;
        return Status::failure(d->message);
    };
    // On the first call, the file is created with the error handler bound to message, and the EXIF
    // is taken from the first image only.
    if (!d->tif) {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, &onError, &d->message);
        TIFFOpenOptionsSetWarningHandlerExtR(options, &onWarning, nullptr);
        d->tif.reset(TIFFOpenExt(d->path.c_str(), "w", options));
        TIFFOpenOptionsFree(options);
        if (!d->tif)
            return fail("cannot create the TIFF file");
        // The first page carries the source's EXIF data, when it still has any.
        d->exif = exifOf(vipsOf(image));
        // EXIF whose EXIF directory is missing or empty is dropped, so nothing is appended by
        // finish.
        if (d->exif && (!d->exif->ifd[EXIF_IFD_EXIF] || d->exif->ifd[EXIF_IFD_EXIF]->count == 0))
            d->exif.reset();
        d->gps = d->exif && d->exif->ifd[EXIF_IFD_GPS] && d->exif->ifd[EXIF_IFD_GPS]->count > 0;
    }
    Result<Page> page = pageFor(image, d->compression);
    if (!page)
        return fail(page.reason());
    if (d->written == 0) {
        d->firstWidth = page->pixels.width();
        d->firstHeight = page->pixels.height();
    }
    // When more pages arrive than were announced, the total grows with them: with 2 expected, a
    // third page is numbered 2 of 3 while the first two said 2.
    const int count = std::max(d->expectedPages, d->written + 1);
    if (Status s = writePage(d->tif.get(), image, *page, d->compression, d->jpegQuality, d->written,
            count, d->written == 0 ? d->exif.get() : nullptr, d->gps);
        !s)
        return fail(s.reason());
    ++d->written;
    return {};
}

Status TiffWriter::finish()
{
    if (d->failed || !d->tif)
        return Status::failure(
            d->message.empty() ? "a TIFF file needs at least one page" : d->message);
    // Releasing first keeps the unique_ptr from closing the handle a second time. Closing here
    // sends any error raised while the file is finalised into message before it is checked. A
    // later finish then finds no handle and fails.
    TIFF* raw = d->tif.release();
    TIFFClose(raw);
    if (!d->message.empty())
        return Status::failure(d->message);
    // EXIF goes in only after the close, because appendExif reopens the finished file by path and
    // patches it.
    if (d->exif)
        return appendExif(d->path, d->exif.get(), d->gps, d->firstWidth, d->firstHeight);
    return {};
}

// The first page that fails ends the write with that page's status, and finish is not called.
Status writeTiff(const std::vector<Image>& pages, const std::string& path,
    TiffCompression compression, int jpegQuality)
{
    if (pages.empty())
        return Status::failure("a TIFF file needs at least one page");
    TiffWriter writer(path, compression, jpegQuality, static_cast<int>(pages.size()));
    for (const Image& page : pages)
        if (Status s = writer.add(page); !s)
            return s;
    return writer.finish();
}

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

// A single-page TIFF written through the same writer into saveImage's temporary path.
Status saveTiff(const Image& image, const std::string& path, const SaveOptions& options)
{
    return internal::saveImage(image, path, [&](const std::string& tmp) {
        return internal::writeTiff(
            { image }, tmp, options.tiffCompression, options.tiffJpegQuality);
    });
}

} // namespace kelbrin::engine
