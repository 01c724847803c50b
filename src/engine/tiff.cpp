// TIFF writing through libtiff: every compression the savers offer (libvips has
// no Fax3 and no palette TIFF), one or many pages, the depth each page asks for.
#include "engine/convert.h"
#include "engine/internal.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

// Collects libtiff errors into the std::string passed as user data. Only the first message is
// kept, prefixed with its module (or "TIFF"), so the earliest error is the one reported rather
// than a follow-on one. Text beyond 511 characters is cut off.
int onError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    auto* message = static_cast<std::string*>(user);
    if (message->empty())
        *message = std::string(module ? module : "TIFF") + ": " + text;
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // warnings are not failures
}

// What pageFor decides for one page and writePage consumes: the pixels to write, their bits per
// sample and TIFF photometric, a 256-entry colour map for palette pages, and whether the last band
// is alpha.
struct Page {
    vips::VImage pixels; // 1 band (grey, bilevel as 0/255, palette indices) or 3/4 bands
    int bits = 8;
    uint16_t photometric = PHOTOMETRIC_RGB;
    std::vector<uint16_t> red, green, blue; // colour map of a palette page
    bool alpha = false;
};

// Composites any alpha over white and makes the result 8-bit. An image without alpha is returned
// unchanged, its format included.
vips::VImage flattenedOf(const vips::VImage& x)
{
    if (!x.has_alpha())
        return x;
    return x
        .flatten(vips::VImage::option()->set("background", std::vector<double> { 255, 255, 255 }))
        .cast(VIPS_FORMAT_UCHAR);
}

vips::VImage greyOf(const vips::VImage& x)
{
    return flattenedOf(x).colourspace(VIPS_INTERPRETATION_B_W).cast(VIPS_FORMAT_UCHAR);
}

// Builds a 1-bit min-is-white page. An image already at bilevel depth is only made grey; any other
// goes through toBilevel first. Grey above 127 becomes 255 (white) and the rest becomes 0, so grey
// 100 becomes 0 and is later written as a set, black bit.
Result<Page> bilevelPage(const Image& image)
{
    vips::VImage g;
    if (pixelDepth(image) == PixelDepth::Bilevel) {
        g = greyOf(image.vips());
    } else {
        Result<Image> b = toBilevel(image);
        if (!b)
            return Result<Page>::failure(b.error());
        g = greyOf(b->vips());
    }
    Page p;
    p.pixels = g > 127;
    p.bits = 1;
    p.photometric = PHOTOMETRIC_MINISWHITE;
    return p;
}

// Lists the distinct RGB colours, after flattening onto white, and gives each pixel its colour's
// index. The first pass uses the image as it is. If that has more than 256 colours, toPalette8
// reduces it and a second pass runs; if that pass also overflows, the result is an error.
Result<Page> palettePage(const Image& image)
{
    Image source = image;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Pixels px = pixelsOf(flattenedOf(source.vips()));
        std::map<std::uint32_t, int> colours;
        bool fits = true;
        const std::size_t count = static_cast<std::size_t>(px.width) * px.height;
        std::vector<unsigned char> indices(count);
        for (std::size_t i = 0; i < count && fits; ++i) {
            const unsigned char* p = px.data.get() + 3 * i;
            const std::uint32_t key
                = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
            auto it = colours.find(key);
            if (it == colours.end()) {
                if (colours.size() == 256) {
                    fits = false;
                    break;
                }
                // The new index is the count before insertion, so indices run 0, 1, 2 and so on in
                // the order colours are first met.
                it = colours.emplace(key, static_cast<int>(colours.size())).first;
            }
            indices[i] = static_cast<unsigned char>(it->second);
        }
        if (!fits) {
            // A palette mark on an image that has more colours since: choose again.
            Result<Image> again = toPalette8(source);
            if (!again)
                return Result<Page>::failure(again.error());
            source = *again;
            continue;
        }
        Page page;
        page.pixels = fromPixels(indices.data(), indices.size(), px.width, px.height, 1);
        page.bits = 8;
        page.photometric = PHOTOMETRIC_PALETTE;
        // Map entries past the colours used stay black. Each 8-bit channel is widened to libtiff's
        // 16-bit colour map by multiplying by 257, so 255 becomes 65535 and 128 becomes 32896.
        page.red.assign(256, 0);
        page.green.assign(256, 0);
        page.blue.assign(256, 0);
        for (const auto& [key, n] : colours) {
            page.red[static_cast<std::size_t>(n)]
                = static_cast<uint16_t>(((key >> 16) & 0xff) * 257);
            page.green[static_cast<std::size_t>(n)]
                = static_cast<uint16_t>(((key >> 8) & 0xff) * 257);
            page.blue[static_cast<std::size_t>(n)] = static_cast<uint16_t>((key & 0xff) * 257);
        }
        return page;
    }
    return Result<Page>::failure("cannot reduce the image to 256 colours");
}

// Chooses the page form from the image's depth, then overrides it where the compression demands.
// Fax always writes bilevel; JPEG turns bilevel into grey, and palette or alpha images into plain
// RGB.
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
        page.pixels = greyOf(image.vips());
        page.photometric = PHOTOMETRIC_MINISBLACK;
        return page;
    case PixelDepth::Argb32:
        page.pixels = image.hasAlpha() ? image.vips() : image.vips().bandjoin_const({ 255 });
        page.alpha = true;
        return page;
    case PixelDepth::Rgb24:
        page.pixels = flattenedOf(image.vips());
        return page;
    }
    return page;
}

// Copies a metadata blob of the image into a TIFF tag. A field that is missing, not a blob, or
// empty is skipped.
void setBlobTag(TIFF* tif, const vips::VImage& x, const char* field, uint32_t tag)
{
    if (x.get_typeof(field) != VIPS_TYPE_BLOB)
        return;
    size_t length = 0;
    const void* data = x.get_blob(field, &length);
    if (!data || length == 0)
        return;
    if (tag == TIFFTAG_RICHTIFFIPTC) {
        // Stored as 32-bit words; pad to a whole number of them.
        std::vector<uint32_t> words((length + 3) / 4, 0);
        // A 10-byte IPTC blob fills 3 words (12 bytes) with the last 2 bytes zero, and the count
        // passed to the tag is 3, in words.
        std::memcpy(words.data(), data, length);
        TIFFSetField(tif, tag, static_cast<uint32_t>(words.size()), words.data());
    } else {
        TIFFSetField(tif, tag, static_cast<uint32_t>(length), data);
    }
}

// Writes one directory. The tags come first, because TIFFDefaultStripSize depends on the width,
// bits and samples already set. Then every scanline is written from top to bottom, and
// TIFFWriteDirectory closes the page. `index` is 0-based, and page tags are set only in documents
// of more than one page.
Status writePage(TIFF* tif, const Image& image, const Page& page, TiffCompression compression,
    int jpegQuality, int index, int count)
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
    // With JPEG, three-band pages are stored as YCbCr. JPEGCOLORMODE_RGB has libtiff convert the
    // RGB scanlines it is given.
    const bool ycbcr = compression == TiffCompression::Jpeg && bands == 3;
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, ycbcr ? PHOTOMETRIC_YCBCR : page.photometric);
    if (compression == TiffCompression::Jpeg) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, std::clamp(jpegQuality, 1, 100));
        if (ycbcr)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    // Horizontal differencing is used only for 8-bit continuous-tone samples. Palette indices are
    // left out because neighbouring index values need not be similar colours.
    if (compression == TiffCompression::Lzw && page.bits == 8
        && page.photometric != PHOTOMETRIC_PALETTE)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Zero options means plain one-dimensional coding, with none of the optional Group 3 modes.
    if (compression == TiffCompression::Fax3)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, 0u);
    if (page.alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (page.photometric == PHOTOMETRIC_PALETTE)
        TIFFSetField(tif, TIFFTAG_COLORMAP, page.red.data(), page.green.data(), page.blue.data());
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // libvips keeps resolution in pixels per millimetre; multiplying by 25.4 gives pixels per
    // inch, so 11.811 becomes about 300.
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(image.vips().xres() * 25.4));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(image.vips().yres() * 25.4));
    TIFFSetField(tif, TIFFTAG_SOFTWARE, "Kelbrin");
    if (count > 1) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(
            tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(index), static_cast<uint16_t>(count));
    }
    const vips::VImage& source = image.vips();
    // The metadata is read from the image, not from page.pixels. An ICC profile is attached only
    // to pages of three or four bands, never to grey, bilevel or palette ones.
    if (bands >= 3)
        setBlobTag(tif, source, "icc-profile-data", TIFFTAG_ICCPROFILE);
    setBlobTag(tif, source, "xmp-data", TIFFTAG_XMLPACKET);
    setBlobTag(tif, source, "iptc-data", TIFFTAG_RICHTIFFIPTC);

    uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
    // JPEG strips hold whole rows of 16-pixel blocks: the default strip height is rounded up to a
    // multiple of 16, with at least 16, so 42 rows become 48.
    if (compression == TiffCompression::Jpeg)
        rowsPerStrip = std::max<uint32_t>(16, (rowsPerStrip + 15) / 16 * 16);
    if (compression == TiffCompression::Fax3 || compression == TiffCompression::Fax4)
        rowsPerStrip = static_cast<uint32_t>(height); // one strip, as fax readers expect
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    // Bytes per written row. A bilevel row packs 8 pixels per byte, so a width of 10 needs 2
    // bytes; other pages use one byte per band per pixel.
    const std::size_t packed = page.bits == 1
        ? static_cast<std::size_t>((width + 7) / 8)
        : static_cast<std::size_t>(width) * static_cast<std::size_t>(bands);
    std::vector<unsigned char> line(packed);
    vips::VRegion region = vips::VRegion::new_from_image(x);
    // Only 64 rows are prepared at a time, so the pipeline computes the image in bands rather than
    // all at once.
    constexpr int kChunk = 64;
    for (int top = 0; top < height; top += kChunk) {
        const int rows = std::min(kChunk, height - top);
        region.prepare(0, top, width, rows);
        for (int y = top; y < top + rows; ++y) {
            const unsigned char* src = region.addr(0, y);
            if (page.bits == 1) {
                std::fill(line.begin(), line.end(), 0);
                // Pixel i sets bit 7 - i % 8 of byte i / 8, so pixel 10 sets 0x20 in byte 1.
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
    if (!TIFFWriteDirectory(tif))
        return Status::failure("cannot finish the TIFF page");
    return {};
}

} // namespace

// Writes every page, in order, into one TIFF at `path`; each page is shaped by pageFor, then
// written by writePage. The first failure stops the file.
Status writeTiff(const std::vector<Image>& pages, const std::string& path,
    TiffCompression compression, int jpegQuality)
{
    if (pages.empty())
        return Status::failure("a TIFF file needs at least one page");
    std::string message;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // Errors are gathered into `message` for this file only, and warnings are dropped.
    TIFFOpenOptionsSetErrorHandlerExtR(options, &onError, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &onWarning, nullptr);
    std::unique_ptr<TIFF, decltype(&TIFFClose)> tif(
        TIFFOpenExt(path.c_str(), "w", options), &TIFFClose);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return Status::failure(message.empty() ? "cannot create the TIFF file" : message);
    const int count = static_cast<int>(pages.size());
    for (int i = 0; i < count; ++i) {
        Result<Page> page = pageFor(pages[static_cast<std::size_t>(i)], compression);
        if (!page)
            return Status::failure(page.error());
        // A libtiff message is preferred over writePage's own, since it names the cause.
        if (Status s = writePage(tif.get(), pages[static_cast<std::size_t>(i)], *page, compression,
                jpegQuality, i, count);
            !s)
            return Status::failure(message.empty() ? s.error() : message);
    }
    // The file is closed by hand, not by the unique_ptr, so that errors TIFFClose reports while
    // flushing its last data reach `message` before it is checked.
    TIFF* raw = tif.release();
    TIFFClose(raw);
    if (!message.empty())
        return Status::failure(message);
    return {};
}

} // namespace kelbrin::engine::internal
