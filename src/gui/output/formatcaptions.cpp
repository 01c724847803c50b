#include "gui/output/formatcaptions.h"

#include <iterator>
#include <utility>

namespace kelbrin::gui {

QString formatCaption(OutputFormat format)
{
    static const std::pair<OutputFormat, const char*> kCaptions[] = {
        { OutputFormat::Bmp, "BMP - Microsoft Windows Bitmap" },
        { OutputFormat::Gif, "GIF - Graphics Interchange Format" },
        { OutputFormat::Jp2, "JP2 - JPEG-2000 Format" },
        { OutputFormat::J2c, "J2C - JPEG-2000 Codestream" },
        { OutputFormat::Jpg, "JPG - Joint Photographic Expert Group" },
        { OutputFormat::Pdf, "PDF - Portable Document Format" },
        { OutputFormat::Png, "PNG - Portable Network Graphics Format" },
        { OutputFormat::Tga, "TGA - Truevision Targa Image" },
        { OutputFormat::Tif, "TIF - Tagged Image Format" },
        { OutputFormat::Ico, "ICO - Windows Icon" },
        { OutputFormat::Wbmp, "WBMP - Wireless Bitmap" },
        { OutputFormat::Exr, "EXR - OpenEXR Format" },
        { OutputFormat::Pnm, "PNM - Portable AnyMap" },
        { OutputFormat::Xpm, "XPM - X Windows System Pixmap Format" },
        { OutputFormat::Webp, "WEBP - WebP" },
        { OutputFormat::Avif, "AVIF - AV1 Image File Format" },
        { OutputFormat::Heic, "HEIC - High Efficiency Image File Format" },
        { OutputFormat::Jxl, "JXL - JPEG XL" },
    };
    for (const auto& [f, caption] : kCaptions) {
        if (f == format)
            return QString::fromLatin1(caption);
    }
    return {};
}

} // namespace kelbrin::gui
