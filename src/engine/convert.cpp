/*
 * Reduces images to the pixel depths savers write, and converts or drops embedded colour profiles.
 * Each depth conversion keeps three bands (four with alpha), reduces the pixels, and stores the
 * chosen depth as an integer metadata field that pixelDepth reads back; an image without that
 * field is judged by its alpha alone. Conversions that call into libvips or libimagequant run
 * inside guarded, which turns their exceptions into a failed Result. toSrgb reads the profile's
 * description tag to decide whether to transform, and removes any profile field it finds.
 */
#include "engine/convert.h"

#include "engine/internal.h"

#include <libimagequant.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelbrin::engine {

namespace {

// One overload per libimagequant handle, so unique_ptr releases each of them on every early return
// in toPalette8.
struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// The depth is stored under this name as the int value of PixelDepth.
constexpr const char* kDepthField = "kelbrin-depth";

vips::VImage marked(vips::VImage x, PixelDepth depth)
{
    // The copy gives a new image header, so setting the field does not change an image the caller
    // still holds.
    x = x.copy();
    x.set(kDepthField, static_cast<int>(depth));
    return x;
}

// Only images with alpha are touched: they are composed over white and cast back to 8 bits. A
// black pixel at alpha 128 becomes about 127 grey.
vips::VImage onWhite(const vips::VImage& x)
{
    if (!x.has_alpha())
        return x;
    return x
        .flatten(vips::VImage::option()->set("background", std::vector<double> { 255, 255, 255 }))
        .cast(VIPS_FORMAT_UCHAR);
}

// Luminance repeated in three bands and tagged sRGB, so the result keeps the three-band rule while
// every pixel is grey.
vips::VImage grey3(const vips::VImage& x)
{
    const vips::VImage g = onWhite(x).colourspace(VIPS_INTERPRETATION_B_W).cast(VIPS_FORMAT_UCHAR);
    return vips::VImage::bandjoin({ g, g, g })
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Only libvips errors and allocation failure become failed Results; any other exception passes
// through.
template<class F> Result<Image> guarded(F&& f)
{
    try {
        return f();
    } catch (const vips::VError& e) {
        return Result<Image>::failure(internal::vipsMessage(e));
    } catch (const std::bad_alloc&) {
        return Result<Image>::failure("not enough memory");
    }
}

} // namespace

PixelDepth pixelDepth(const Image& image)
{
    if (image.isNull())
        return PixelDepth::Rgb24;
    const vips::VImage& x = vipsOf(image);
    if (x.get_typeof(kDepthField) != 0) {
        const int d = x.get_int(kDepthField);
        // A stored value is trusted only within 0..4 (Rgb24 to Bilevel); any other value falls
        // back to the alpha rule below.
        if (d >= 0 && d <= static_cast<int>(PixelDepth::Bilevel))
            return static_cast<PixelDepth>(d);
    }
    return image.hasAlpha() ? PixelDepth::Argb32 : PixelDepth::Rgb24;
}

namespace {

constexpr const char* kProfileField = "icc-profile-data";

// Whether an ICC profile names itself sRGB in its description tag ('desc',
// ASCII in version 2 profiles, UTF-16 in version 4 ones).
bool describesSrgb(const unsigned char* icc, std::size_t length)
{
    // Reads a big-endian 32-bit word, giving 0 for one that runs past the end, so a truncated
    // profile reads as having no tags.
    const auto be32 = [&](std::size_t at) -> std::uint32_t {
        return at + 4 > length ? 0
                               : (std::uint32_t(icc[at]) << 24) | (std::uint32_t(icc[at + 1]) << 16)
                | (std::uint32_t(icc[at + 2]) << 8) | std::uint32_t(icc[at + 3]);
    };
    // The tag count sits right after the 128-byte header, and the 12-byte entries (signature,
    // offset, size) start at 132. The loop stops after 100 entries, whatever count the profile
    // declares.
    const std::uint32_t tags = be32(128);
    for (std::uint32_t i = 0; i < tags && i < 100; ++i) {
        const std::size_t entry = 132 + std::size_t(i) * 12;
        if (be32(entry) != 0x64657363) // 'desc'
            continue;
        const std::size_t offset = be32(entry + 4);
        const std::size_t size = be32(entry + 8);
        // Written as a subtraction so that offset + size cannot wrap; offset < length has been
        // checked first, so length - offset cannot underflow.
        if (offset >= length || size > length - offset)
            return false;
        const std::string text(reinterpret_cast<const char*>(icc + offset), size);
        // The first 'desc' tag decides. The second search finds the letters separated by zero
        // bytes, the way UTF-16 stores them.
        return text.find("sRGB") != std::string::npos
            || text.find(std::string("s\0R\0G\0B", 7)) != std::string::npos;
    }
    return false;
}

} // namespace

bool hasForeignProfile(const Image& image)
{
    if (image.isNull())
        return false;
    const vips::VImage& x = vipsOf(image);
    // A profile field that is not a blob counts as no foreign profile.
    if (x.get_typeof(kProfileField) != VIPS_TYPE_BLOB)
        return false;
    size_t length = 0;
    const auto* icc = static_cast<const unsigned char*>(x.get_blob(kProfileField, &length));
    // Any profile whose description does not mention sRGB counts as foreign, and so does one with
    // no readable 'desc' tag.
    return !describesSrgb(icc, length);
}

Result<Image> toSrgb(const Image& image)
{
    // With no profile field, the image comes back untouched, and its interpretation is not
    // re-tagged either.
    if (image.isNull() || vipsOf(image).get_typeof(kProfileField) == 0)
        return image;
    return guarded([&]() -> Result<Image> {
        vips::VImage x = vipsOf(image);
        if (hasForeignProfile(image)) {
            try {
                // Alpha is split off before the transform and rejoined afterwards as band 3, so
                // only the colour bands pass through the profile.
                const bool alpha = x.has_alpha();
                vips::VImage colour
                    = alpha ? x.extract_band(0, vips::VImage::option()->set("n", 3)) : x;
                // "embedded" makes the image's own profile the input space. The output is asked
                // for at 8 bits and cast in case it arrives in another format.
                colour = colour.icc_transform("srgb",
                    vips::VImage::option()
                        ->set("embedded", true)
                        ->set("intent", VIPS_INTENT_RELATIVE)
                        ->set("depth", 8));
                if (colour.format() != VIPS_FORMAT_UCHAR)
                    colour = colour.cast(VIPS_FORMAT_UCHAR);
                x = alpha ? colour.bandjoin(x.extract_band(3)) : colour;
            } catch (const vips::VError&) {
                // a profile the colour engine cannot read: the pixels are
                // taken as sRGB
                vips_error_clear();
            }
        }
        // Both paths, converted or not, end up tagged sRGB with no profile field.
        x = x.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        x.remove(kProfileField);
        return Image(x);
    });
}

Image toRgb24(const Image& image)
{
    // An image without alpha keeps its pixels and only gains the mark.
    return Image(marked(onWhite(vipsOf(image)), PixelDepth::Rgb24));
}

Image toArgb32(const Image& image)
{
    vips::VImage x = vipsOf(image);
    // An image that already has alpha is returned with only the mark; otherwise an opaque 255 band
    // is added.
    if (!x.has_alpha())
        x = x.bandjoin_const({ 255 });
    return Image(marked(x, PixelDepth::Argb32));
}

Image toGray8(const Image& image)
{
    return Image(marked(grey3(vipsOf(image)), PixelDepth::Gray8));
}

Result<Image> toPalette8(const Image& image)
{
    return guarded([&]() -> Result<Image> {
        // libimagequant takes RGBA, so the image is composed on white and then given an opaque
        // fourth band.
        const vips::VImage rgba = onWhite(vipsOf(image)).bandjoin_const({ 255 });
        internal::Pixels px = internal::pixelsOf(rgba);
        const int w = px.width;
        const int h = px.height;

        std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
        // At most 256 colours, with speed 4 as the quality-versus-time setting and full dithering
        // (level 1.0) when remapping.
        liq_set_max_colors(attr.get(), 256);
        liq_set_speed(attr.get(), 4);
        std::unique_ptr<liq_image, LiqDeleter> img(
            liq_image_create_rgba(attr.get(), px.data.get(), w, h, 0));
        if (!img)
            return Result<Image>::failure("cannot build a palette for this image");
        liq_result* raw = nullptr;
        if (liq_image_quantize(img.get(), attr.get(), &raw) != LIQ_OK || !raw)
            return Result<Image>::failure("cannot build a palette for this image");
        std::unique_ptr<liq_result, LiqDeleter> result(raw);
        liq_set_dithering_level(result.get(), 1.0f);
        // One palette index per pixel. The product is taken in size_t so that large images do not
        // overflow int.
        std::vector<unsigned char> indices(static_cast<std::size_t>(w) * h);
        if (liq_write_remapped_image(result.get(), img.get(), indices.data(), indices.size())
            != LIQ_OK)
            return Result<Image>::failure("cannot map the image onto its palette");
        const liq_palette* palette = liq_get_palette(result.get());

        // The indices are expanded back to RGB, so the result keeps the three-band rule; only the
        // mark tells a saver that it can write a palette.
        std::vector<unsigned char> rgb(indices.size() * 3);
        for (std::size_t i = 0; i < indices.size(); ++i) {
            const liq_color& c = palette->entries[indices[i]];
            rgb[3 * i] = c.r;
            rgb[3 * i + 1] = c.g;
            rgb[3 * i + 2] = c.b;
        }
        vips::VImage out = internal::fromPixels(rgb.data(), rgb.size(), w, h, 3);
        return Image(marked(internal::withHeaderOf(out, vipsOf(image)), PixelDepth::Palette8));
    });
}

Result<Image> toBilevel(const Image& image)
{
    return guarded([&]() -> Result<Image> {
        const vips::VImage g
            = onWhite(vipsOf(image)).colourspace(VIPS_INTERPRETATION_B_W).cast(VIPS_FORMAT_UCHAR);
        internal::Pixels px = internal::pixelsOf(g);
        const int w = px.width;
        const int h = px.height;
        // Floyd-Steinberg over two rows of errors at a time.
        std::vector<int> current(static_cast<std::size_t>(w) + 2, 0);
        std::vector<int> next(static_cast<std::size_t>(w) + 2, 0);
        std::vector<unsigned char> out(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = px.row(y);
            unsigned char* dst = out.data() + static_cast<std::size_t>(y) * w;
            std::fill(next.begin(), next.end(), 0);
            for (int x = 0; x < w; ++x) {
                // Example: a grey of 100 with no carried error gives chosen 0 and err 100; the
                // next pixel then reads 700/16 = 43 extra. Division truncates toward zero, so
                // negative errors lose their fraction too.
                const int value = row[x] + current[static_cast<std::size_t>(x) + 1] / 16;
                const int chosen = value >= 128 ? 255 : 0;
                const int err = value - chosen;
                dst[x] = static_cast<unsigned char>(chosen);
                // The pixel to the right, in this row, reads this slot on the next step of x.
                current[static_cast<std::size_t>(x) + 2] += err * 7;
                next[static_cast<std::size_t>(x)] += err * 3;
                next[static_cast<std::size_t>(x) + 1] += err * 5;
                next[static_cast<std::size_t>(x) + 2] += err * 1;
            }
            // The row just filled becomes the current one, and the old current row is cleared at
            // the start of the next y.
            std::swap(current, next);
        }
        vips::VImage b = internal::fromPixels(out.data(), out.size(), w, h, 1);
        const vips::VImage result
            = internal::withHeaderOf(vips::VImage::bandjoin({ b, b, b }), vipsOf(image));
        return Image(marked(result, PixelDepth::Bilevel));
    });
}

} // namespace kelbrin::engine
