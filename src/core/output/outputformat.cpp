#include "core/output/outputformat.h"

namespace kelbrin {

namespace {

using F = OutputFormat;
using D = DepthRule;
using M = Metadata;
using R = RowAccess;

constexpr OutputFormatInfo kFormats[] = {
    { F::Bmp, "BMP - Microsoft Windows Bitmap", ".bmp", false, D::Rgb24, M::None, R::TopToBottom },
    { F::Gif, "GIF - Graphics Interchange Format", ".gif", true, D::Keep, M::None, R::TopToBottom },
    { F::Jp2, "JP2 - JPEG-2000 Format", ".jp2", false, D::Rgb24, M::None, R::TopToBottom },
    { F::J2c, "J2C - JPEG-2000 Codestream", ".jpc", false, D::Rgb24, M::None, R::TopToBottom },
    { F::Jpg, "JPG - Joint Photographic Expert Group", ".jpg", false, D::JpegChoice, M::Full,
        R::TopToBottom },
    { F::Pdf, "PDF - Portable Document Format", ".pdf", true, D::Keep, M::DocumentInfo, R::Any },
    { F::Png, "PNG - Portable Network Graphics Format", ".png", false, D::PngChoice, M::Full,
        R::TopToBottom },
    { F::Tga, "TGA - Truevision Targa Image", ".tga", false, D::Rgb24, M::None, R::TopToBottom },
    { F::Tif, "TIF - Tagged Image Format", ".tif", true, D::TiffChoice, M::Full, R::TopToBottom },
    { F::Ico, "ICO - Windows Icon", ".ico", false, D::Keep, M::None, R::TopToBottom },
    { F::Wbmp, "WBMP - Wireless Bitmap", ".wbmp", false, D::Bilevel, M::None, R::TopToBottom },
    { F::Exr, "EXR - OpenEXR Format", ".exr", false, D::Keep, M::None, R::TopToBottom },
    { F::Pnm, "PNM - Portable AnyMap", ".pnm", false, D::Rgb24, M::None, R::TopToBottom },
    { F::Xpm, "XPM - X Windows System Pixmap Format", ".xpm", false, D::Rgb24, M::None,
        R::TopToBottom },
    { F::Webp, "WEBP - WebP", ".webp", false, D::Keep, M::Full, R::TopToBottom },
    { F::Avif, "AVIF - AV1 Image File Format", ".avif", false, D::Keep, M::Full, R::TopToBottom },
    { F::Heic, "HEIC - High Efficiency Image File Format", ".heic", false, D::Keep, M::Full,
        R::TopToBottom },
    { F::Jxl, "JXL - JPEG XL", ".jxl", false, D::Keep, M::Full, R::TopToBottom },
};

} // namespace

std::span<const OutputFormatInfo> outputFormats()
{
    return kFormats;
}

const OutputFormatInfo* findOutputFormat(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kFormats)))
        return nullptr;
    return &kFormats[index];
}

QString outputFormatName(int formatIndex)
{
    const OutputFormatInfo* info = findOutputFormat(formatIndex);
    return info ? QString::fromLatin1(info->name) : QString();
}

QString outputExtension(int formatIndex)
{
    const OutputFormatInfo* info = findOutputFormat(formatIndex);
    return info ? QString::fromLatin1(info->extension) : QString();
}

bool isSingleDocumentFormat(const JobSettings& settings)
{
    const OutputFormatInfo* info = findOutputFormat(settings.cboPhotoFormat);
    if (!info || !info->multiPage)
        return false;
    switch (info->format) {
    case OutputFormat::Gif:
        return settings.chkGIFSingle;
    case OutputFormat::Pdf:
        return settings.chkPDFSingle;
    case OutputFormat::Tif:
        return settings.chkTIFFSingle;
    default:
        return false;
    }
}

} // namespace kelbrin
