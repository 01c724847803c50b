// Text and image drawing onto photos.
#include "engine/effects/annotate.h"
#include "engine/effects/pixels.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <strings.h>

namespace kelbrin::engine {

using vips::VImage;

namespace {

// Lets GObjectPtr release the pango context and layout that TextLayout owns.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct FontDescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};

// A laid-out text. Measuring and drawing both go through this, with the same
// font options (metrics not hinted), so their boxes agree exactly.
class TextLayout {
public:
    // Each layout gets its own context from the thread's default font map. Metric hinting and hint
    // style are off, so glyph advances do not depend on antiAlias, and measuring with it on
    // matches drawing with it off.
    TextLayout(const std::string& text, const Font& font, bool antiAlias)
    {
        PangoFontMap* map = pango_cairo_font_map_get_default(); // per thread, not ours
        m_context.reset(pango_font_map_create_context(map));
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(
            options, antiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        pango_cairo_context_set_font_options(m_context.get(), options);
        cairo_font_options_destroy(options);

        std::unique_ptr<PangoFontDescription, FontDescriptionFree> description(
            pango_font_description_new());
        pango_font_description_set_family(
            description.get(), font.family.empty() ? "Sans" : font.family.c_str());
        pango_font_description_set_weight(
            description.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(
            description.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        // Sizes are kept within what pango's fixed-point units can hold.
        const double size
            = std::isfinite(font.sizePixels) ? std::clamp(font.sizePixels, 1.0, 10000.0) : 13.0;
        pango_font_description_set_absolute_size(description.get(), size * PANGO_SCALE);

        m_layout.reset(pango_layout_new(m_context.get()));
        pango_layout_set_font_description(m_layout.get(), description.get());
        // Invalid UTF-8 is replaced rather than refused.
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        pango_layout_set_text(m_layout.get(), valid, -1);
        g_free(valid);

        pango_layout_get_extents(m_layout.get(), &m_ink, &m_logical);
        // Both rectangles are rounded outward to whole pixels: x = 0.2 and width = 10.3 become x =
        // 0 and width 11. This is why the measured sizes are whole numbers.
        pango_extents_to_pixels(&m_ink, nullptr);
        pango_extents_to_pixels(&m_logical, nullptr);
    }

    PangoContext* context() const { return m_context.get(); }
    PangoLayout* layout() const { return m_layout.get(); }
    const PangoRectangle& ink() const { return m_ink; }
    const PangoRectangle& logical() const { return m_logical; }

private:
    GObjectPtr<PangoContext> m_context;
    GObjectPtr<PangoLayout> m_layout;
    PangoRectangle m_ink {};
    PangoRectangle m_logical {};
};

// A half-open rectangle [x0, x1) x [y0, y1) in long long, so that sums such as origin + ink width
// cannot overflow int.
struct Box {
    long long x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Box clipToImage(Box box, const Image& image)
{
    // A box lying wholly off the image comes out with x1 <= x0 or y1 <= y0, which empty() reports.
    return { std::max(box.x0, 0LL), std::max(box.y0, 0LL),
        std::min(box.x1, static_cast<long long>(image.width())),
        std::min(box.y1, static_cast<long long>(image.height())) };
}

// Renders the part `box` (image coordinates) of the text whose layout origin
// lies at (originX, originY) into a one-band coverage mask.
VImage renderMask(const TextLayout& text, long long originX, long long originY, const Box& box)
{
    const int w = static_cast<int>(box.x1 - box.x0), h = static_cast<int>(box.y1 - box.y0);
    // The surface is only as large as the clipped box, so a very long text costs no more than the
    // part of it that is visible.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    // Failure is thrown as a VError, the same kind of exception libvips itself raises.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw vips::VError("cannot make a surface for the text");
    }
    cairo_t* cr = cairo_create(surface);
    // These two calls bring the layout up to date with this cairo context before it is drawn; the
    // origin is shifted by the box corner so the visible part lands at (0, 0).
    pango_cairo_update_context(cr, text.context());
    pango_layout_context_changed(text.layout());
    cairo_move_to(cr, static_cast<double>(originX - box.x0), static_cast<double>(originY - box.y0));
    pango_cairo_show_layout(cr, text.layout());
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    // A cairo row may be wider than w bytes, so the rows are packed tightly before libvips copies
    // them in.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> packed(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int row = 0; row < h; ++row)
        std::copy_n(data + static_cast<size_t>(row) * static_cast<size_t>(stride), w,
            packed.data() + static_cast<size_t>(row) * static_cast<size_t>(w));
    cairo_surface_destroy(surface);
    VipsImage* mask
        = vips_image_new_from_memory_copy(packed.data(), packed.size(), w, h, 1, VIPS_FORMAT_UCHAR);
    if (!mask)
        throw vips::VError();
    return VImage(mask);
}

} // namespace

double measureTextWidth(const std::string& utf8Text, const Font& font)
{
    // Both measures build a full layout. With anti-aliasing always on here, the result still
    // matches drawing without it, because metrics are not hinted.
    return TextLayout(utf8Text, font, true).logical().width;
}

double measureTextHeight(const std::string& utf8Text, const Font& font)
{
    return TextLayout(utf8Text, font, true).logical().height;
}

Result<Image> drawText(const Image& image, const std::string& utf8Text, int x, int y,
    const Font& font, Colour colour, bool antiAlias)
{
    // Empty text or fully transparent colour returns the input without building a layout.
    if (utf8Text.empty() || colour.a == 0)
        return image;
    return pixels::guarded("draw text", image, [&] {
        const TextLayout text(utf8Text, font, antiAlias);
        const PangoRectangle& ink = text.ink();
        const PangoRectangle& logical = text.logical();
        // The layout origin that puts the box's top-left corner at (x, y).
        const long long originX = static_cast<long long>(x) - logical.x;
        const long long originY = static_cast<long long>(y) - logical.y;
        const Box box = clipToImage({ originX + ink.x, originY + ink.y, originX + ink.x + ink.width,
                                        originY + ink.y + ink.height },
            image);
        if (box.empty())
            return image;

        VImage mask = renderMask(text, originX, originY, box);
        if (colour.a < 255)
            mask = (mask * (colour.a / 255.0) + 0.5).cast(VIPS_FORMAT_UCHAR);
        const int bx = static_cast<int>(box.x0), by = static_cast<int>(box.y0);
        const VImage region = vipsOf(image).extract_area(bx, by, mask.width(), mask.height());
        VImage drawn;
        // With alpha, a solid colour layer carrying the mask as its alpha is composited over the
        // region. Without alpha, ifthenelse with blend mixes the colour in by coverage / 255.
        if (region.bands() >= 4) {
            const VImage ink4
                = mask.new_from_image({ double(colour.r), double(colour.g), double(colour.b) })
                      .bandjoin(mask)
                      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
            drawn = vipsOf(pixels::finish(region.composite2(ink4, VIPS_BLEND_MODE_OVER)));
        } else {
            const VImage solid
                = region.new_from_image({ double(colour.r), double(colour.g), double(colour.b) });
            drawn = mask.ifthenelse(solid, region, VImage::option()->set("blend", true));
        }
        // Only the changed box is pasted back into the full image.
        return Image(vipsOf(image).insert(drawn, bx, by));
    });
}

Result<Image> drawImage(
    const Image& image, const Image& overlay, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0 || overlay.isNull())
        return image;
    return pixels::guarded("draw image", image, [&] {
        const Box box = clipToImage(
            { x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height }, image);
        if (box.empty())
            return image;
        const VImage& source = vipsOf(overlay);
        // Stretch to width x height (the resize may round a size by a pixel:
        // the embed fixes it), then take the part that lands on the image.
        VImage stretched = source.resize(static_cast<double>(width) / source.width(),
            VImage::option()->set("vscale", static_cast<double>(height) / source.height()));
        if (stretched.width() != width || stretched.height() != height)
            stretched = stretched.embed(
                0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
        const int bx = static_cast<int>(box.x0), by = static_cast<int>(box.y0);
        const int bw = static_cast<int>(box.x1 - box.x0), bh = static_cast<int>(box.y1 - box.y0);
        // The offset selects the overlay part that lands on the clipped box. With x = -5 and width
        // 20, the box starts at 0, the offset is 5 and bw is 15.
        VImage piece = vipsOf(pixels::finish(stretched.extract_area(bx - x, by - y, bw, bh)));
        const VImage region = vipsOf(image).extract_area(bx, by, bw, bh);
        VImage drawn;
        if (piece.bands() >= 4) {
            drawn = vipsOf(pixels::finish(region.composite2(piece, VIPS_BLEND_MODE_OVER)));
            // The composite carries alpha, which is dropped again when the photo had none, so its
            // band count is unchanged.
            if (region.bands() < 4)
                drawn = drawn.extract_band(0, VImage::option()->set("n", 3));
        } else {
            // An opaque overlay replaces the pixels; a photo with alpha gets an opaque 255 band
            // added so the bands still match.
            drawn = region.bands() >= 4 ? piece.bandjoin_const({ 255.0 }) : piece;
        }
        return pixels::finish(vipsOf(image).insert(drawn, bx, by));
    });
}

std::vector<std::string> fontFamilies()
{
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        names.emplace_back(pango_font_family_get_name(families[i]));
    // Only the array is freed; the names were copied into std::string first.
    g_free(families);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = strcasecmp(a.c_str(), b.c_str());
        // Names that differ only in case are ordered by their bytes, so the order is fixed. unique
        // removes only exact duplicates, so "Sans" and "sans" would both remain.
        return order != 0 ? order < 0 : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace kelbrin::engine
