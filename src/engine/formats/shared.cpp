/*
 * Holds the conversions and metadata builders that the format savers share: alpha composed onto
 * white, reduction to one grey band or to 0/255 bilevel, normalising to 8-bit RGB or RGBA, and
 * copying blob fields out of a libvips image. exifFor starts from the image's EXIF, or from a
 * fresh libexif structure when it has none. It empties the thumbnail directory, rewrites the pixel
 * size, orientation and resolution, and serialises the result. xmpFor folds IPTC records into XMP,
 * and tiffHeaderAt finds where the TIFF byte-order marker starts inside an EXIF blob.
 */
#include "engine/formats/shared.h"

#include "engine/convert.h"
#include "engine/rounding.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kelbrin::engine::internal {

namespace {

// Three bands of 255, so flatten composes alpha onto opaque white.
const std::vector<double> kWhite { 255, 255, 255 };

// Only an existing SHORT or LONG entry large enough for the value is changed, in the data's own
// byte order; a SHORT takes at most 65535, so 70000 is stored as 65535, and any other format is
// left as it was.
void setNumber(ExifEntry* entry, ExifByteOrder order, std::uint32_t value)
{
    if (!entry || !entry->data)
        return;
    if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2)
        exif_set_short(
            entry->data, order, static_cast<ExifShort>(std::min<std::uint32_t>(value, 0xffff)));
    else if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4)
        exif_set_long(entry->data, order, value);
}

// The entry of `tag` in `content`, made with its default value when missing.
ExifEntry* entryOf(ExifContent* content, ExifTag tag)
{
    if (ExifEntry* e = exif_content_get_entry(content, tag))
        return e;
    ExifEntry* e = exif_entry_new();
    if (!e)
        return nullptr;
    exif_content_add_entry(content, e);
    exif_entry_initialize(e, tag);
    // Once added, the content holds its own reference, so dropping this one leaves the entry owned
    // by the content; the lookup then returns the entry as stored.
    exif_entry_unref(e);
    return exif_content_get_entry(content, tag);
}

} // namespace

Status noImage()
{
    return Status::failure("there is no image to save");
}

vips::VImage flattened(const vips::VImage& x)
{
    if (!x.has_alpha())
        return x;
    // The flattened result is cast back to 8-bit unsigned, so callers always get uchar bands after
    // an alpha image.
    return x.flatten(vips::VImage::option()->set("background", kWhite)).cast(VIPS_FORMAT_UCHAR);
}

vips::VImage grey(const vips::VImage& x)
{
    // Flattening first keeps an alpha band out of the grey result; the conversion to B_W is then
    // cast to 8-bit.
    vips::VImage g = flattened(x).colourspace(VIPS_INTERPRETATION_B_W).cast(VIPS_FORMAT_UCHAR);
    g = g.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
    removeField(g, "icc-profile-data");
    return g;
}

Result<vips::VImage> bilevel(const Image& image)
{
    // The relational operator yields 255 where true and 0 where false, so grey 128 becomes 255 and
    // 127 becomes 0.
    if (pixelDepth(image) == PixelDepth::Bilevel)
        return grey(vipsOf(image)) > 127;
    // Any other depth goes through toBilevel first, and its failure reason is passed on unchanged.
    Result<Image> b = toBilevel(image);
    if (!b)
        return Result<vips::VImage>::failure(b.reason());
    return grey(vipsOf(*b)) > 127;
}

vips::VImage rgbOrRgba(const vips::VImage& image)
{
    vips::VImage x = image;
    // One or two bands (grey, or grey with alpha) become three or four sRGB bands.
    if (x.bands() < 3)
        x = x.colourspace(VIPS_INTERPRETATION_sRGB);
    // Bands beyond the fourth are dropped.
    if (x.bands() > 4)
        x = x.extract_band(0, vips::VImage::option()->set("n", 4));
    if (x.format() != VIPS_FORMAT_UCHAR)
        x = x.cast(VIPS_FORMAT_UCHAR);
    return x;
}

Blob blobOf(const vips::VImage& x, const char* field)
{
    // A type of 0 means the field is absent, and reading it as a blob is not attempted.
    if (x.get_typeof(field) == 0)
        return {};
    size_t size = 0;
    const void* data = x.get_blob(field, &size);
    if (!data || size == 0)
        return {};
    const auto* p = static_cast<const unsigned char*>(data);
    return Blob(p, p + size);
}

Blob exifFor(const vips::VImage& x)
{
    std::unique_ptr<ExifData, ExifDeleter> exif = exifOf(x);
    // Without source EXIF a fresh structure is used, so the resolution entries are still written.
    if (!exif)
        exif.reset(exif_data_new());
    if (!exif)
        return {};
    const ExifByteOrder order = exif_data_get_byte_order(exif.get());
    ExifContent* ifd0 = exif->ifd[EXIF_IFD_0];
    ExifContent* ifd1 = exif->ifd[EXIF_IFD_1];
    // Each removal shifts the remaining entries down, so taking entries[0] each time empties the
    // directory.
    while (ifd1 && ifd1->count > 0)
        exif_content_remove_entry(ifd1, ifd1->entries[0]);
    exif->size = 0; // the thumbnail's bytes are not written
    ExifContent* main = exif->ifd[EXIF_IFD_EXIF];
    setNumber(
        entryOf(main, EXIF_TAG_PIXEL_X_DIMENSION), order, static_cast<std::uint32_t>(x.width()));
    setNumber(
        entryOf(main, EXIF_TAG_PIXEL_Y_DIMENSION), order, static_cast<std::uint32_t>(x.height()));
    // Orientation is only reset when the entry exists; unlike the dimensions, it is never created.
    setNumber(exif_content_get_entry(ifd0, EXIF_TAG_ORIENTATION), order, 1);
    // libvips resolution is pixels per millimetre and EXIF wants dots per inch as a rational with
    // denominator 100: 11.811 px/mm × 25.4 = 300.0 dpi, stored as 30000/100. A zero resolution or
    // a non-rational entry is left untouched.
    const auto setResolution = [&](ExifTag tag, double pixelsPerMm) {
        ExifEntry* e = entryOf(ifd0, tag);
        if (e && e->data && e->format == EXIF_FORMAT_RATIONAL && e->size >= 8 && pixelsPerMm > 0)
            exif_set_rational(e->data, order,
                ExifRational { roundedTo<ExifLong>(pixelsPerMm * 25.4 * 100), 100 });
    };
    setResolution(EXIF_TAG_X_RESOLUTION, x.xres());
    setResolution(EXIF_TAG_Y_RESOLUTION, x.yres());
    // In EXIF, a resolution unit of 2 means inches, which matches the ×25.4 conversion above.
    setNumber(entryOf(ifd0, EXIF_TAG_RESOLUTION_UNIT), order, 2); // inches
    unsigned char* out = nullptr;
    unsigned int size = 0;
    // libexif allocates the output buffer; on failure out stays null and an empty blob is
    // returned.
    exif_data_save_data(exif.get(), &out, &size);
    if (!out)
        return {};
    Blob result(out, out + size);
    std::free(out);
    return result;
}

Blob xmpFor(const vips::VImage& x)
{
    // Empty when the image has no XMP, in which case xmpWithIptc receives an empty string to add
    // the IPTC to.
    Blob xmp = blobOf(x, "xmp-data");
    const std::string records = iptcRecords(x);
    if (records.empty())
        return xmp;
    const std::string merged = xmpWithIptc(std::string(xmp.begin(), xmp.end()), records);
    return Blob(merged.begin(), merged.end());
}

std::size_t tiffHeaderAt(const Blob& exif)
{
    // Only the first 16 offsets are tried, looking for "II" followed by 42,0 or "MM" followed by
    // 0,42; for "Exif\0\0II*\0…" the result is 6.
    for (std::size_t i = 0; i + 4 <= exif.size() && i < 16; ++i) {
        if ((exif[i] == 'I' && exif[i + 1] == 'I' && exif[i + 2] == 42 && exif[i + 3] == 0)
            || (exif[i] == 'M' && exif[i + 1] == 'M' && exif[i + 2] == 0 && exif[i + 3] == 42))
            return i;
    }
    // The blob's size, rather than an error value, signals that no marker was found.
    return exif.size();
}

} // namespace kelbrin::engine::internal
