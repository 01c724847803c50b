/*
 * Maps each output format to the caption shown in the format list, translated at call time. The
 * table keeps untranslated text marked for extraction under one context, and the lookup uses the
 * same context string; if the two differ, no translation is found. A format absent from the table
 * gets an empty caption.
 */
#include "gui/output/formatcaptions.h"

#include <QCoreApplication>

#include <iterator>
#include <utility>

namespace kelbrin::gui {

QString formatCaption(OutputFormat format)
{
    // Built once, on the first call. The list's row order comes from outputFormats(), not from
    // this table's order.
    static const std::pair<OutputFormat, const char*> kCaptions[] = {
        { OutputFormat::Bmp,
            QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "BMP - Microsoft Windows Bitmap") },
        { OutputFormat::Gif,
            QT_TRANSLATE_NOOP(
                "kelbrin::gui::FormatCaptions", "GIF - Graphics Interchange Format") },
        { OutputFormat::Jp2,
            QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "JP2 - JPEG-2000 Format") },
        { OutputFormat::J2c,
            QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "J2C - JPEG-2000 Codestream") },
        { OutputFormat::Jpg,
            QT_TRANSLATE_NOOP(
                "kelbrin::gui::FormatCaptions", "JPG - Joint Photographic Expert Group") },
        { OutputFormat::Pdf,
            QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "PDF - Portable Document Format") },
        { OutputFormat::Png,
            QT_TRANSLATE_NOOP(
                "kelbrin::gui::FormatCaptions", "PNG - Portable Network Graphics Format") },
        { OutputFormat::Tga,
            QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "TGA - Truevision Targa Image") },
        { OutputFormat::Tif,
            QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "TIF - Tagged Image Format") },
        { OutputFormat::Ico,
            QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "ICO - Windows Icon") },
        { OutputFormat::Wbmp,
            QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "WBMP - Wireless Bitmap") },
        { OutputFormat::Exr,
            QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "EXR - OpenEXR Format") },
        { OutputFormat::Pnm,
            QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "PNM - Portable AnyMap") },
        { OutputFormat::Xpm,
            QT_TRANSLATE_NOOP(
                "kelbrin::gui::FormatCaptions", "XPM - X Windows System Pixmap Format") },
        { OutputFormat::Webp, QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "WEBP - WebP") },
        { OutputFormat::Avif,
            QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "AVIF - AV1 Image File Format") },
        { OutputFormat::Heic,
            QT_TRANSLATE_NOOP(
                "kelbrin::gui::FormatCaptions", "HEIC - High Efficiency Image File Format") },
        { OutputFormat::Jxl, QT_TRANSLATE_NOOP("kelbrin::gui::FormatCaptions", "JXL - JPEG XL") },
    };
    // Linear search over the 18 entries; the first match wins.
    for (const auto& [f, caption] : kCaptions) {
        if (f == format)
            return QCoreApplication::translate("kelbrin::gui::FormatCaptions", caption);
    }
    // An empty string for a format with no entry.
    return {};
}

} // namespace kelbrin::gui
