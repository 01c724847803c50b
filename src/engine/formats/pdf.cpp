// PDF through cairo: each page's image embedded as a JPEG of the chosen
// quality (small files, exact quality), with the document's information.
#include "engine/formats/shared.h"

#include "engine/convert.h"
#include "engine/multipage.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

// Shared by savePdf given no pages and by PdfWriter::finish when add was never called.
Status noPages()
{
    return Status::failure("the document has no pages");
}

// Overloads for both the surface and the drawing context, so one deleter type serves each
// unique_ptr.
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
    const vips::VImage x = flattened(vipsOf(image));
    const PixelDepth depth = pixelDepth(image);
    // Grey and bilevel pages are encoded as a one-band JPEG; the drawn pixels still come from x.
    const vips::VImage encoded
        = depth == PixelDepth::Gray8 || depth == PixelDepth::Bilevel ? grey(x) : x;
    // The page carries no EXIF or XMP; the colour profile would go unused.
    void* jpeg = nullptr;
    size_t jpegSize = 0;
    // The quality is clamped to 1..100. A failure throws, and drawPage does not catch it, so it
    // leaves writePdf or add as an exception.
    if (vips_jpegsave_buffer(encoded.get_image(), &jpeg, &jpegSize, "Q",
            std::clamp(quality, 1, 100), "strip", TRUE, nullptr)
        != 0)
        throw vips::VError();

    const Pixels px = pixelsOf(x);
    // RGB24 stores each pixel in 32 bits as 0x00RRGGBB in native byte order, the form the loop
    // below writes.
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, px.width, px.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        g_free(jpeg);
        return Result<SurfacePtr>::failure("not enough memory for the PDF page");
    }
    // cairo requires a flush before its pixel data is touched directly, and mark_dirty afterwards.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Rows are addressed by cairo's stride, which may exceed width × 4.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < px.height; ++y) {
        const unsigned char* src = px.row(y);
        auto* dst
            = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int i = 0; i < px.width; ++i) {
            const unsigned char* p = src + static_cast<std::size_t>(i) * px.bands;
            // Takes the first three bands of each pixel, stepping by px.bands.
            dst[i] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    }
    cairo_surface_mark_dirty(surface.get());
    // On success cairo owns the JPEG and frees it with g_free once the surface goes; only on
    // failure is it freed here.
    if (cairo_surface_set_mime_data(surface.get(), CAIRO_MIME_TYPE_JPEG,
            static_cast<unsigned char*>(jpeg), jpegSize, &g_free, jpeg)
        != CAIRO_STATUS_SUCCESS) {
        g_free(jpeg);
        return Result<SurfacePtr>::failure("cannot attach the JPEG to the PDF page");
    }
    return surface;
}

// One page of a PDF, its images drawn where the page places them.
Status drawPage(
    cairo_surface_t* pdf, const std::vector<Image>& images, const PdfPage& page, int quality)
{
    // Sizes the page about to be drawn; every side is at least 1 point.
    cairo_pdf_surface_set_size(pdf, std::max(1.0, page.width), std::max(1.0, page.height));
    std::unique_ptr<cairo_t, SurfaceDeleter> cr(cairo_create(pdf));
    for (const PdfPlacement& place : page.placements) {
        // A bad index fails the whole page, while a null image or an empty placement is skipped.
        if (place.image < 0 || place.image >= static_cast<int>(images.size()))
            return Status::failure("the page names an image the document does not have");
        const Image& image = images[static_cast<std::size_t>(place.image)];
        if (image.isNull() || place.width <= 0 || place.height <= 0)
            continue;
        auto surface = jpegSurface(image, quality);
        if (!surface)
            return Status::failure(surface.reason());
        // save and restore keep each placement's translate and scale from adding up across
        // placements.
        cairo_save(cr.get());
        cairo_translate(cr.get(), place.left, place.top);
        // Maps the image's pixels onto the placement in points: 600 pixels into 144 points scales
        // by 0.24.
        cairo_scale(cr.get(), place.width / image.width(), place.height / image.height());
        cairo_set_source_surface(cr.get(), surface->get(), 0, 0);
        cairo_paint(cr.get());
        cairo_restore(cr.get());
    }
    // The context's status is read after show_page, so it reports an error from any earlier step
    // of the page.
    cairo_show_page(cr.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return Status::failure(std::string("cannot draw the PDF page: ")
            + cairo_status_to_string(cairo_status(cr.get())));
    return {};
}

Status finishPdf(cairo_surface_t* pdf)
{
    // Finishing writes out the rest of the document; its status is checked afterwards.
    cairo_surface_finish(pdf);
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS)
        return Status::failure(std::string("cannot write the PDF: ")
            + cairo_status_to_string(cairo_surface_status(pdf)));
    return {};
}

// A PDF surface for the file, its first page of the given size, with the
// document's information.
Result<std::unique_ptr<cairo_surface_t, SurfaceDeleter>> createPdf(
    const std::string& path, double width, double height, const PdfInfo& info)
{
    using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
    // The first page's size is given here, and drawPage sets each page's size again before drawing
    // it.
    SurfacePtr pdf(
        cairo_pdf_surface_create(path.c_str(), std::max(1.0, width), std::max(1.0, height)));
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS)
        return Result<SurfacePtr>::failure(std::string("cannot create the PDF: ")
            + cairo_status_to_string(cairo_surface_status(pdf.get())));
    const std::pair<cairo_pdf_metadata_t, const std::string*> texts[] = {
        { CAIRO_PDF_METADATA_TITLE, &info.title },
        { CAIRO_PDF_METADATA_AUTHOR, &info.author },
        { CAIRO_PDF_METADATA_SUBJECT, &info.subject },
        { CAIRO_PDF_METADATA_KEYWORDS, &info.keywords },
        { CAIRO_PDF_METADATA_CREATOR, &info.creator },
    };
    // Empty fields are left out of the document information.
    for (const auto& [key, text] : texts)
        if (!text->empty())
            cairo_pdf_surface_set_metadata(pdf.get(), key, text->c_str());
    return pdf;
}

Status writePdf(const std::vector<Image>& images, const std::vector<PdfPage>& pages,
    const PdfInfo& info, int quality, const std::string& path)
{
    // Requires at least one page; savePdf returns before this when pages is empty.
    const PdfPage& first = pages.front();
    auto created = createPdf(path, first.width, first.height, info);
    if (!created)
        return Status::failure(created.reason());
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> pdf = std::move(created.value());
    // Stops at the first page that fails and returns its status.
    for (const PdfPage& page : pages) {
        if (Status s = drawPage(pdf.get(), images, page, quality); !s)
            return s;
    }
    return finishPdf(pdf.get());
}

} // namespace

// Holds the PDF surface between add calls; it stays null until the first page arrives.
struct PdfWriter::State {
    std::string path;
    PdfInfo info;
    int quality = 75;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> pdf;
};

PdfWriter::PdfWriter(const std::string& path, const PdfInfo& info, int jpegQuality)
    : d(std::make_unique<State>())
{
    d->path = path;
    d->info = info;
    d->quality = jpegQuality;
}

PdfWriter::~PdfWriter() = default;

Status PdfWriter::add(const Image& page)
{
    const double w = pdfWidthPoints(page);
    const double h = pdfHeightPoints(page);
    // The surface is created on the first add, sized to that page, and writes to `path` directly,
    // not through writeAtomically.
    if (!d->pdf) {
        auto created = createPdf(d->path, w, h, d->info);
        if (!created)
            return Status::failure(created.reason());
        d->pdf = std::move(created.value());
    }
    // The page becomes a one-image PDF page: image 0 at the origin, filling the page.
    return drawPage(d->pdf.get(), { page }, { w, h, { { 0, 0, 0, w, h } } }, d->quality);
}

Status PdfWriter::finish()
{
    // Releases the surface whether or not writing succeeded, so a second finish returns noPages.
    const Status written = d->pdf ? finishPdf(d->pdf.get()) : noPages();
    d->pdf.reset();
    return written;
}

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

double pdfWidthPoints(const Image& image)
{
    // xres is pixels per millimetre, so × 25.4 gives dpi: 600 pixels at 300 dpi make 600 × 72 /
    // 300 = 144 points. A null image or a dpi of 0 counts as 72, one pixel per point.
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
        return internal::noPages();
    // The PDF is written to the path writeAtomically hands to the lambda.
    return internal::writeAtomically(path, [&](const std::string& tmp) {
        return internal::writePdf(images, pages, info, jpegQuality, tmp);
    });
}

Status savePdfPage(const Image& image, const std::string& path, const SaveOptions& options)
{
    const double w = pdfWidthPoints(image);
    const double h = pdfHeightPoints(image);
    // One page the physical size of the image, holding that image alone.
    return savePdf({ image }, { PdfPage { w, h, { { 0, 0, 0, w, h } } } }, options.pdfInfo,
        options.pdfQuality, path);
}

} // namespace kelbrin::engine
