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

// One page of a PDF, its images drawn where the page places them.
Status drawPage(
    cairo_surface_t* pdf, const std::vector<Image>& images, const PdfPage& page, int quality)
{
    cairo_pdf_surface_set_size(pdf, std::max(1.0, page.width), std::max(1.0, page.height));
    std::unique_ptr<cairo_t, SurfaceDeleter> cr(cairo_create(pdf));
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
    return {};
}

Status finishPdf(cairo_surface_t* pdf)
{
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
    for (const auto& [key, text] : texts)
        if (!text->empty())
            cairo_pdf_surface_set_metadata(pdf.get(), key, text->c_str());
    return pdf;
}

Status writePdf(const std::vector<Image>& images, const std::vector<PdfPage>& pages,
    const PdfInfo& info, int quality, const std::string& path)
{
    const PdfPage& first = pages.front();
    auto created = createPdf(path, first.width, first.height, info);
    if (!created)
        return Status::failure(created.error());
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> pdf = std::move(created.value());
    for (const PdfPage& page : pages) {
        if (Status s = drawPage(pdf.get(), images, page, quality); !s)
            return s;
    }
    return finishPdf(pdf.get());
}

// The frames as one animated GIF, written to the file directly.
Status writeGif(const std::vector<Image>& frames, const std::vector<int>& delays, int loops,
    const std::string& path)
{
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
    vips::VImage strip = vips::VImage::arrayjoin(canvas, vips::VImage::option()->set("across", 1));
    strip = strip.copy();
    strip.set("page-height", height);
    strip.set("delay", ms);
    strip.set("loop", std::max(0, loops));
    strip.gifsave(path.c_str());
    return {};
}

} // namespace

Status saveGifAnimation(const std::vector<Image>& frames, const std::vector<int>& delays, int loops,
    const std::string& path)
{
    if (frames.empty())
        return noPages();
    return internal::writeAtomically(
        path, [&](const std::string& tmp) { return writeGif(frames, delays, loops, tmp); });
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

struct DocumentWriter::State {
    Kind kind = Kind::Tiff;
    Options options;
    internal::AtomicFile file;
    std::unique_ptr<internal::TiffWriter> tiff;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> pdf;
    std::vector<Image> frames; // GIF
    Status failure; // the first failure; the document is not written after it
    bool finished = false;

    State(const std::string& path)
        : file(path)
    {
    }
};

DocumentWriter::DocumentWriter(Kind kind, const std::string& path, const Options& options)
    : d(std::make_unique<State>(path))
{
    d->kind = kind;
    d->options = options;
    if (d->file.path().empty())
        d->failure = Status::failure(d->file.error());
    else if (kind == Kind::Tiff)
        d->tiff = std::make_unique<internal::TiffWriter>(
            d->file.path(), options.compression, options.jpegQuality, options.expectedPages);
}

DocumentWriter::~DocumentWriter() = default;

Status DocumentWriter::add(const Image& source)
{
    if (!d->failure)
        return d->failure;
    if (source.isNull())
        return d->failure = Status::failure("a page has no image");
    try {
        // the page's pixels, computed once: the writers read them more than
        // once, and the pipeline back to the source would compute them again
        const Image page(vipsOf(source).copy_memory());
        switch (d->kind) {
        case Kind::Tiff:
            d->failure = d->tiff->add(page);
            break;
        case Kind::Pdf: {
            const double w = pdfWidthPoints(page);
            const double h = pdfHeightPoints(page);
            if (!d->pdf) {
                auto created = createPdf(d->file.path(), w, h, d->options.pdfInfo);
                if (!created)
                    return d->failure = Status::failure(created.error());
                d->pdf = std::move(created.value());
            }
            d->failure = drawPage(
                d->pdf.get(), { page }, { w, h, { { 0, 0, 0, w, h } } }, d->options.jpegQuality);
            break;
        }
        case Kind::Gif:
            d->frames.push_back(page);
            break;
        }
    } catch (const vips::VError& e) {
        d->failure = Status::failure(internal::vipsMessage(e));
    } catch (const std::bad_alloc&) {
        d->failure = Status::failure("not enough memory");
    }
    if (!d->failure)
        d->failure = d->file.failure(d->failure.error());
    return d->failure;
}

Status DocumentWriter::finish()
{
    if (!d->failure)
        return d->failure;
    if (d->finished)
        return Status::failure("the document is already written");
    d->finished = true;
    Status written;
    try {
        switch (d->kind) {
        case Kind::Tiff:
            written = d->tiff->finish();
            break;
        case Kind::Pdf:
            written = d->pdf ? finishPdf(d->pdf.get()) : noPages();
            d->pdf.reset();
            break;
        case Kind::Gif:
            written = d->frames.empty()
                ? noPages()
                : writeGif(d->frames, std::vector<int>(d->frames.size(), d->options.gifDelay), 0,
                    d->file.path());
            d->frames.clear();
            break;
        }
    } catch (const vips::VError& e) {
        written = Status::failure(internal::vipsMessage(e));
    } catch (const std::bad_alloc&) {
        written = Status::failure("not enough memory");
    }
    if (!written)
        return d->file.failure(written.error());
    return d->file.commit();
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
