#pragma once
// Documents of several images: animated GIF, multi-page TIFF, PDF.
//
// Savers follow the rules of save.h (temporary name, renamed into place).
// Images of different sizes may be mixed; an animated GIF places smaller
// frames at the top left of a transparent canvas as large as the largest.
#include "engine/boundary.h"
#include "engine/image.h"
#include "engine/save.h"

#include <memory>
#include <string>
#include <vector>

namespace kelbrin::engine {

// An image drawn on a page: the index into the document's images, and the
// rectangle in points (1/72 inch) from the top-left corner of the page.
struct PdfPlacement {
    int image = 0;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct PdfPage {
    double width = 0; // points
    double height = 0;
    std::vector<PdfPlacement> placements;
};

// A document written page by page under a temporary name beside its path,
// renamed into place by finish(). TIFF and PDF pages are computed and written
// as they are added, so memory holds one page however long the document; GIF
// frames are kept until finish(), as the animation is written in one piece.
// Destroyed unfinished, it leaves nothing behind.
class DocumentWriter {
public:
    using Kind = DocumentKind;
    // Reads the options of its kind's format (save.h): the TIFF compression
    // and JPEG quality, the PDF quality and information, the GIF frame delay
    // (an animation that plays for ever). expectedPages: the page count
    // TIFF pages carry.
    DocumentWriter(
        Kind kind, const std::string& path, const SaveOptions& options, int expectedPages = 1);
    ~DocumentWriter();
    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;

    Status add(const Image& page);
    Status finish();

private:
    struct State;
    std::unique_ptr<State> d;
};

// The size of an image in points at its resolution.
double pdfWidthPoints(const Image& image);
double pdfHeightPoints(const Image& image);

// A PDF with the given pages. Each image is embedded once per placement as a
// JPEG of the given quality (1..100); alpha is composed on white.
Status savePdf(const std::vector<Image>& images, const std::vector<PdfPage>& pages,
    const PdfInfo& info, int jpegQuality, const std::string& path);

} // namespace kelbrin::engine
