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

// One GIF with a frame per image. delays: hundredths of a second per frame
// (missing entries show for 10). loops: how many times the animation plays,
// 0 for ever.
Status saveGifAnimation(const std::vector<Image>& frames, const std::vector<int>& delays, int loops,
    const std::string& path);

// One TIFF with a page per image, each written as saveTiff() would.
Status saveTiffPages(const std::vector<Image>& pages, const std::string& path,
    TiffCompression compression, int jpegQuality = 75);

// The document-information texts of a PDF.
struct PdfInfo {
    std::string title;
    std::string author;
    std::string subject;
    std::string keywords;
    std::string creator;
};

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
    enum class Kind { Gif, Tiff, Pdf };
    struct Options {
        TiffCompression compression = TiffCompression::Lzw;
        int jpegQuality = 75; // TIFF with JPEG compression, PDF
        int gifDelay = 10; // hundredths of a second per frame
        PdfInfo pdfInfo;
        int expectedPages = 1; // the page count TIFF pages carry
    };
    DocumentWriter(Kind kind, const std::string& path, const Options& options);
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
