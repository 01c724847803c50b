#include "core/output/outputformat.h"

namespace kelbrin {

namespace {

using F = OutputFormat;
using D = DepthRule;
using M = Metadata;
using R = RowAccess;

constexpr OutputFormatInfo kFormats[] = {
    { F::Bmp, "BMP - Microsoft Windows Bitmap", ".bmp", nullptr, D::Rgb24, M::None, R::TopToBottom,
        "bmp" },
    { F::Gif, "GIF - Graphics Interchange Format", ".gif",
        [](const FormatOptions& o) { return o.gif.oneDocument; }, D::Keep, M::None, R::TopToBottom,
        "gif" },
    { F::Jp2, "JP2 - JPEG-2000 Format", ".jp2", nullptr, D::Rgb24, M::None, R::TopToBottom, "jp2" },
    { F::J2c, "J2C - JPEG-2000 Codestream", ".jpc", nullptr, D::Rgb24, M::None, R::TopToBottom,
        "j2c" },
    { F::Jpg, "JPG - Joint Photographic Expert Group", ".jpg", nullptr, D::JpegChoice, M::Full,
        R::TopToBottom, "jpeg" },
    { F::Pdf, "PDF - Portable Document Format", ".pdf",
        [](const FormatOptions& o) { return o.pdf.oneDocument; }, D::Keep, M::DocumentInfo, R::Any,
        "pdf", 110.0, true },
    { F::Png, "PNG - Portable Network Graphics Format", ".png", nullptr, D::PngChoice, M::Full,
        R::TopToBottom, "png" },
    { F::Tga, "TGA - Truevision Targa Image", ".tga", nullptr, D::Rgb24, M::None, R::TopToBottom,
        "tga" },
    { F::Tif, "TIF - Tagged Image Format", ".tif",
        [](const FormatOptions& o) { return o.tiff.oneDocument; }, D::TiffChoice, M::Full,
        R::TopToBottom, "tiff" },
    { F::Ico, "ICO - Windows Icon", ".ico", nullptr, D::Keep, M::None, R::TopToBottom, "ico", 0,
        true },
    { F::Wbmp, "WBMP - Wireless Bitmap", ".wbmp", nullptr, D::Bilevel, M::None, R::TopToBottom,
        "wbmp" },
    { F::Exr, "EXR - OpenEXR Format", ".exr", nullptr, D::Keep, M::None, R::TopToBottom, "exr" },
    { F::Pnm, "PNM - Portable AnyMap", ".pnm", nullptr, D::Rgb24, M::None, R::TopToBottom, "pnm" },
    { F::Xpm, "XPM - X Windows System Pixmap Format", ".xpm", nullptr, D::Rgb24, M::None,
        R::TopToBottom, "xpm" },
    { F::Webp, "WEBP - WebP", ".webp", nullptr, D::Keep, M::Full, R::TopToBottom, "webp" },
    { F::Avif, "AVIF - AV1 Image File Format", ".avif", nullptr, D::Keep, M::Full, R::TopToBottom,
        "avif" },
    { F::Heic, "HEIC - High Efficiency Image File Format", ".heic", nullptr, D::Keep, M::Full,
        R::TopToBottom, "heic" },
    { F::Jxl, "JXL - JPEG XL", ".jxl", nullptr, D::Keep, M::Full, R::TopToBottom, "jxl" },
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

QString outputFormatName(OutputFormat format)
{
    return QString::fromLatin1(outputFormatInfo(format).name);
}

QString outputExtension(OutputFormat format)
{
    return QString::fromLatin1(outputFormatInfo(format).extension);
}

bool isSingleDocumentFormat(const OutputSpec& output)
{
    const OutputFormatInfo& info = outputFormatInfo(output.format);
    return info.singleDocument && info.singleDocument(output.options);
}

static_assert(std::size(kFormats) == static_cast<std::size_t>(OutputFormat::Jxl) + 1);

} // namespace kelbrin
