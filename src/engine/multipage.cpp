/*
 * Writes a document of several pages in one of three ways, chosen at construction: a TIFF or PDF
 * writer takes each page as it is added, while GIF frames are collected and written as one
 * animation at the end. add() keeps the first failure in the shared State, and after it both add()
 * and finish() only return that failure. finish() runs once, writes the document, then commits the
 * file or hands it the failure reason.
 */
#include "engine/multipage.h"

#include "engine/internal.h"

#include <memory>
#include <new>
#include <vector>

namespace kelbrin::engine {

// Owned through d. The TIFF and PDF writers exist only for their own kind, and frames is filled
// only for a GIF.
struct DocumentWriter::State {
    Kind kind = Kind::Tiff;
    SaveOptions options;
    internal::AtomicFile file;
    std::unique_ptr<internal::TiffWriter> tiff;
    std::unique_ptr<internal::PdfWriter> pdf;
    std::vector<Image> frames; // GIF
    Status failure; // the first failure; the document is not written after it
    bool finished = false;

    State(const std::string& path)
        : file(path)
    {
    }
};

DocumentWriter::DocumentWriter(
    Kind kind, const std::string& path, const SaveOptions& options, int expectedPages)
    : d(std::make_unique<State>(path))
{
    d->kind = kind;
    d->options = options;
    // An empty path from the file means it could not be set up. That failure is stored and no
    // writer is made, so add() and finish() return it.
    if (d->file.path().empty())
        d->failure = Status::failure(d->file.error());
    else if (kind == Kind::Tiff)
        d->tiff = std::make_unique<internal::TiffWriter>(
            d->file.path(), options.tiffCompression, options.tiffJpegQuality, expectedPages);
    else if (kind == Kind::Pdf)
        d->pdf = std::make_unique<internal::PdfWriter>(
            d->file.path(), options.pdfInfo, options.pdfQuality);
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
        case Kind::Pdf:
            d->failure = d->pdf->add(page);
            break;
        case Kind::Gif:
            d->frames.push_back(page);
            break;
        }
    } catch (const vips::VError& e) {
        d->failure = Status::failure(internal::vipsMessage(e));
    } catch (const std::bad_alloc&) {
        d->failure = Status::failure("not enough memory");
    }
    // Any failure from a writer or a caught exception is passed to the file's failure(), and what
    // it returns becomes the stored failure.
    if (!d->failure)
        d->failure = d->file.failure(d->failure.reason());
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
            written = d->pdf->finish();
            break;
        case Kind::Gif:
            // A GIF with no frames fails instead of writing an empty animation. The frames are
            // dropped after the attempt either way.
            written = d->frames.empty()
                ? Status::failure("the document has no pages")
                : internal::writeGifAnimation(d->frames, d->options.gifDelay, d->file.path());
            d->frames.clear();
            break;
        }
    } catch (const vips::VError& e) {
        written = Status::failure(internal::vipsMessage(e));
    } catch (const std::bad_alloc&) {
        written = Status::failure("not enough memory");
    }
    // Only a successful write reaches commit(); otherwise the file's failure() receives the
    // reason.
    if (!written)
        return d->file.failure(written.reason());
    return d->file.commit();
}

} // namespace kelbrin::engine
