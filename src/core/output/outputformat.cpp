/*
 * Holds the one table of output formats, a row per OutputFormat, and answers every lookup by
 * indexing that table with the enum's value. Whether a format writes several pages as one document
 * goes through a row's function pointer. A null pointer means the format holds one page. Otherwise
 * the pointer reads that format's own option out of FormatOptions. The static_assert at the end
 * ties the row count to the enum.
 */
#include "core/output/outputformat.h"

namespace kelbrin {

namespace {

using F = OutputFormat;
using D = DepthRule;
using M = Metadata;
using R = RowAccess;

// Rows must stay in the enum's order, since outputFormatInfo indexes by the enum value; a row out
// of place would hand another format's extension and saver. Only PDF and ICO read their saved size
// back from the file, and only PDF writes at a fixed resolution.
constexpr OutputFormatInfo kFormats[] = {
    { F::Bmp, ".bmp", nullptr, D::Rgb24, M::None, R::TopToBottom, "bmp" },
    { F::Gif, ".gif", [](const FormatOptions& o) { return o.gif.oneDocument; }, D::Keep, M::None,
        R::TopToBottom, "gif" },
    { F::Jp2, ".jp2", nullptr, D::Rgb24, M::Full, R::TopToBottom, "jp2" },
    { F::J2c, ".jpc", nullptr, D::Rgb24, M::None, R::TopToBottom, "j2c" },
    { F::Jpg, ".jpg", nullptr, D::JpegChoice, M::Full, R::TopToBottom, "jpeg" },
    { F::Pdf, ".pdf", [](const FormatOptions& o) { return o.pdf.oneDocument; }, D::Keep,
        M::DocumentInfo, R::Any, "pdf", 110.0, true },
    { F::Png, ".png", nullptr, D::PngChoice, M::Full, R::TopToBottom, "png" },
    { F::Tga, ".tga", nullptr, D::Rgb24, M::None, R::TopToBottom, "tga" },
    { F::Tif, ".tif", [](const FormatOptions& o) { return o.tiff.oneDocument; }, D::TiffChoice,
        M::Full, R::TopToBottom, "tiff" },
    { F::Ico, ".ico", nullptr, D::Keep, M::None, R::TopToBottom, "ico", 0, true },
    { F::Wbmp, ".wbmp", nullptr, D::Bilevel, M::None, R::TopToBottom, "wbmp" },
    { F::Exr, ".exr", nullptr, D::Keep, M::None, R::TopToBottom, "exr" },
    { F::Pnm, ".pnm", nullptr, D::Rgb24, M::None, R::TopToBottom, "pnm" },
    { F::Xpm, ".xpm", nullptr, D::Rgb24, M::None, R::TopToBottom, "xpm" },
    { F::Webp, ".webp", nullptr, D::Keep, M::Full, R::TopToBottom, "webp" },
    { F::Avif, ".avif", nullptr, D::Keep, M::Full, R::TopToBottom, "avif" },
    { F::Heic, ".heic", nullptr, D::Keep, M::Full, R::TopToBottom, "heic" },
    { F::Jxl, ".jxl", nullptr, D::Keep, M::Full, R::TopToBottom, "jxl" },
};

} // namespace

std::span<const OutputFormatInfo> outputFormats()
{
    return kFormats;
}

const OutputFormatInfo& outputFormatInfo(OutputFormat format)
{
    // the rows are in the enum's order, which every stored index was checked against
    return kFormats[static_cast<std::size_t>(format)];
}

QString outputExtension(OutputFormat format)
{
    return QString::fromLatin1(outputFormatInfo(format).extension);
}

bool isSingleDocumentFormat(const OutputSpec& output)
{
    const OutputFormatInfo& info = outputFormatInfo(output.format);
    // A format without the pointer is never single-document, whatever its options say; for GIF,
    // PDF and TIFF the answer is that format's own oneDocument flag.
    return info.singleDocument && info.singleDocument(output.options);
}

bool holdsDocuments(OutputFormat format)
{
    // True for GIF, PDF and TIFF only, the rows that carry the pointer.
    return outputFormatInfo(format).singleDocument != nullptr;
}

bool isListDocument(const OutputSpec& output)
{
    // A listDocument flag left set on a one-page format such as JPEG is ignored here.
    return output.listDocument && holdsDocuments(output.format);
}

// Keeps the row count equal to the enum's values up to Jxl, so indexing with any of them stays
// inside the table.
static_assert(std::size(kFormats) == static_cast<std::size_t>(OutputFormat::Jxl) + 1);

} // namespace kelbrin
