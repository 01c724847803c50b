#include "engine/multipage.h"

#include "engine/convert.h"
#include "engine/internal.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kelbrin::engine {

namespace {

Status noPages()
{
    return Status::failure("the document has no pages");
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// An image surface holding the pixels, with the JPEG of them attached so that
// the PDF embeds the JPEG instead of the raw pixels.
Result<std::unique_ptr<cairo_surface_t, SurfaceDeleter>> jpegSurface(
    const Image& image, int quality)
{
    using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
    vips::VImage x = vipsOf(image);
    if (x.has_alpha())
        x = x.flatten(
                 vips::VImage::option()->set("background", std::vector<double> { 255, 255, 255 }))
                .cast(VIPS_FORMAT_UCHAR);
    const PixelDepth depth = pixelDepth(image);
    vips::VImage encoded = x;
    if (depth == PixelDepth::Gray8 || depth == PixelDepth::Bilevel) {
        encoded = x.colourspace(VIPS_INTERPRETATION_B_W).cast(VIPS_FORMAT_UCHAR);
        internal::removeField(encoded, "icc-profile-data");
    }
    // The page carries no EXIF or XMP; the colour profile would go unused.
    void* jpeg = nullptr;
    size_t jpegSize = 0;
    if (vips_jpegsave_buffer(encoded.get_image(), &jpeg, &jpegSize, "Q",
            std::clamp(quality, 1, 100), "strip", TRUE, nullptr)
        != 0)
        throw vips::VError();

    const internal::Pixels px = internal::pixelsOf(x);
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, px.width, px.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        g_free(jpeg);
        return Result<SurfacePtr>::failure("not enough memory for the PDF page");
    }
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < px.height; ++y) {
        const unsigned char* src = px.row(y);
        auto* dst
            = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int i = 0; i < px.width; ++i) {
            const unsigned char* p = src + static_cast<std::size_t>(i) * px.bands;
            dst[i] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    }
    cairo_surface_mark_dirty(surface.get());
    if (cairo_surface_set_mime_data(surface.get(), CAIRO_MIME_TYPE_JPEG,
            static_cast<unsigned char*>(jpeg), jpegSize, &g_free, jpeg)
        != CAIRO_STATUS_SUCCESS) {
        g_free(jpeg);
        return Result<SurfacePtr>::failure("cannot attach the JPEG to the PDF page");
    }
    return surface;
}

Status writePdf(const std::vector<Image>& images, const std::vector<PdfPage>& pages,
    const PdfInfo& info, int quality, const std::string& path)
{
    const PdfPage& first = pages.front();
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> pdf(cairo_pdf_surface_create(
        path.c_str(), std::max(1.0, first.width), std::max(1.0, first.height)));
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS)
        return Status::failure(std::string("cannot create the PDF: ")
            + cairo_status_to_string(cairo_surface_status(pdf.get())));
    const std::pair<cairo_pdf_metadata_t, const std::string*> texts[] = {
        { CAIRO_PDF_METADATA_TITLE, &info.title },
        { CAIRO_PDF_METADATA_AUTHOR, &info.author },
        { CAIRO_PDF_METADATA_SUBJECT, &info.subject },
        { CAIRO_PDF_METADATA_KEYWORDS, &info.keywords },
        { CAIRO_PDF_METADATA_CREATOR, &info.creator },
    };
    for (const auto& [key, text] : texts)
        if (!text->empty())
            cairo_pdf_surface_set_metadata(pdf.get(), key, text->c_str());

    for (const PdfPage& page : pages) {
        cairo_pdf_surface_set_size(
            pdf.get(), std::max(1.0, page.width), std::max(1.0, page.height));
        std::unique_ptr<cairo_t, SurfaceDeleter> cr(cairo_create(pdf.get()));
        for (const PdfPlacement& place : page.placements) {
            if (place.image < 0 || place.image >= static_cast<int>(images.size()))
                return Status::failure("the page names an image the document does not have");
            const Image& image = images[static_cast<std::size_t>(place.image)];
            if (image.isNull() || place.width <= 0 || place.height <= 0)
                continue;
            auto surface = jpegSurface(image, quality);
            if (!surface)
                return Status::failure(surface.error());
            cairo_save(cr.get());
            cairo_translate(cr.get(), place.left, place.top);
            cairo_scale(cr.get(), place.width / image.width(), place.height / image.height());
            cairo_set_source_surface(cr.get(), surface->get(), 0, 0);
            cairo_paint(cr.get());
            cairo_restore(cr.get());
        }
        cairo_show_page(cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return Status::failure(std::string("cannot draw the PDF page: ")
                + cairo_status_to_string(cairo_status(cr.get())));
    }
    cairo_surface_finish(pdf.get());
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS)
        return Status::failure(std::string("cannot write the PDF: ")
            + cairo_status_to_string(cairo_surface_status(pdf.get())));
    return {};
}

} // namespace

Status saveGifAnimation(const std::vector<Image>& frames, const std::vector<int>& delays, int loops,
    const std::string& path)
{
    if (frames.empty())
        return noPages();
    return internal::writeAtomically(path, [&](const std::string& tmp) -> Status {
        int width = 0;
        int height = 0;
        for (const Image& f : frames) {
            if (f.isNull())
                return Status::failure("a frame has no image");
            width = std::max(width, f.width());
            height = std::max(height, f.height());
        }
        std::vector<vips::VImage> canvas;
        std::vector<int> ms;
        bool alpha = false;
        for (const Image& f : frames)
            alpha = alpha || f.hasAlpha() || f.width() != width || f.height() != height;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            vips::VImage x = vipsOf(frames[i]);
            if (alpha && !x.has_alpha())
                x = x.bandjoin_const({ 255 });
            if (x.width() != width || x.height() != height)
                x = x.embed(0, 0, width, height); // transparent black around it
            canvas.push_back(x);
            const int cs = i < delays.size() ? delays[i] : 10;
            ms.push_back(std::max(0, cs) * 10);
        }
        vips::VImage strip
            = vips::VImage::arrayjoin(canvas, vips::VImage::option()->set("across", 1));
        strip = strip.copy();
        strip.set("page-height", height);
        strip.set("delay", ms);
        strip.set("loop", std::max(0, loops));
        strip.gifsave(tmp.c_str());
        return {};
    });
}

Status saveTiffPages(const std::vector<Image>& pages, const std::string& path,
    TiffCompression compression, int jpegQuality)
{
    if (pages.empty())
        return noPages();
    for (const Image& p : pages)
        if (p.isNull())
            return Status::failure("a page has no image");
    return internal::writeAtomically(path, [&](const std::string& tmp) {
        return internal::writeTiff(pages, tmp, compression, jpegQuality);
    });
}

double pdfWidthPoints(const Image& image)
{
    const double dpi = image.isNull() ? 72.0 : vipsOf(image).xres() * 25.4;
    return image.width() * 72.0 / (dpi > 0 ? dpi : 72.0);
}

double pdfHeightPoints(const Image& image)
{
    const double dpi = image.isNull() ? 72.0 : vipsOf(image).yres() * 25.4;
    return image.height() * 72.0 / (dpi > 0 ? dpi : 72.0);
}

Status savePdf(const std::vector<Image>& images, const std::vector<PdfPage>& pages,
    const PdfInfo& info, int jpegQuality, const std::string& path)
{
    if (pages.empty())
        return noPages();
    return internal::writeAtomically(path,
        [&](const std::string& tmp) { return writePdf(images, pages, info, jpegQuality, tmp); });
}

} // namespace kelbrin::engine
