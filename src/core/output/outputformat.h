#pragma once
// The output formats, one row each, in the order of the format list: the index
// a project stores (cboPhotoFormat), the list's caption, the extension, what
// the format can hold, how a photo is brought to a depth it can hold and the
// engine's saver that writes it. Naming, the run's saving and the format
// panel all read this table.
#include "core/app/rowaccess.h"
#include "core/output/jobsettings.h"

#include <QString>

#include <optional>
#include <span>

namespace kelbrin {

enum class OutputFormat {
    Bmp = 0,
    Gif = 1,
    Jp2 = 2,
    J2c = 3,
    Jpg = 4,
    Pdf = 5,
    Png = 6,
    Tga = 7,
    Tif = 8,
    Ico = 9,
    Wbmp = 10,
    Exr = 11,
    Pnm = 12,
    Xpm = 13,
    Webp = 14,
    Avif = 15,
    Heic = 16,
    Jxl = 17,
};

// The pixel depth a photo is brought to before it is saved.
enum class DepthRule {
    Keep, // as it is (alpha kept where the saver can hold it)
    Rgb24, // alpha composed on white
    Bilevel, // black and white
    JpegChoice, // grey (rbJPG8bpp) or colour
    PngChoice, // with alpha (rbPNG32) or without
    TiffChoice, // cboTIFFColorDepth: bilevel, palette, colour, colour with alpha
};

// The metadata the saver writes out again (EXIF, XMP, IPTC, ICC profile).
enum class Metadata { None, Full, DocumentInfo };

struct OutputFormatInfo {
    OutputFormat format;
    const char* name; // the caption in the format list
    const char* extension; // with its dot
    // The setting that asks for the pages of a multi-page source as one
    // document (chkGIFSingle, ...); nullptr when the format holds one page.
    bool JobSettings::*singleDocument;
    DepthRule depth;
    Metadata metadata;
    RowAccess rows; // how the saver reads the photo: a PDF page is read twice
    // The name of the saver in the engine's table (engine/save.h), which
    // core/imaging looks up.
    const char* saver;
};

// Every format, in the order of the list (index = cboPhotoFormat).
std::span<const OutputFormatInfo> outputFormats();
// The row of a stored index; nothing for an index outside the list.
const OutputFormatInfo* findOutputFormat(int index);

// The caption of a format index ("JPG - Joint ..."), empty when out of range.
QString outputFormatName(int formatIndex);
// The extension of a format index (".jpg"), empty when out of range.
QString outputExtension(int formatIndex);

// Whether the settings ask for the pages of a multi-page source to be saved
// as one document (chkGIFSingle, chkPDFSingle, chkTIFFSingle).
bool isSingleDocumentFormat(const JobSettings& settings);

} // namespace kelbrin
