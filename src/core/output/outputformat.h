#pragma once
// The output formats, one row each, in the order of the format list (the
// order of OutputFormat): the extension, what the format
// can hold, how a photo is brought to a depth it can hold and the engine's
// saver that writes it. Naming, the run's saving and the format panel all
// read this table.
#include "core/app/rowaccess.h"
#include "core/output/outputspec.h"

#include <QString>

#include <optional>
#include <span>

namespace kelbrin {

// The pixel depth a photo is brought to before it is saved.
enum class DepthRule {
    Keep, // as it is (alpha kept where the saver can hold it)
    Rgb24, // alpha composed on white
    Bilevel, // black and white
    JpegChoice, // grey or colour (JpegOptions::colour)
    PngChoice, // with alpha or without (PngOptions::depth)
    TiffChoice, // TiffOptions::depth: bilevel, palette, colour, colour with alpha
};

// The metadata the saver writes out again (EXIF, XMP, IPTC, ICC profile).
enum class Metadata { None, Full, DocumentInfo };

struct OutputFormatInfo {
    OutputFormat format;
    const char* extension; // with its dot
    // The option that asks for the pages of a multi-page source as one
    // document; null when the format holds one page.
    bool (*singleDocument)(const FormatOptions&);
    DepthRule depth;
    Metadata metadata;
    RowAccess rows; // how the saver reads the photo: a PDF page is read twice
    // The name of the saver in the engine's table (engine/save.h), which
    // core/imaging looks up.
    const char* saver;
    // A resolution the format always writes at (a PDF page is laid out at
    // it); 0: the job's DPI.
    double resolution = 0;
    // Whether the saved size is read back from the file: the saver may write
    // another size than it is given (an icon is shrunk to its largest size, a
    // PDF holds a page in points).
    bool sizeFromFile = false;
};

// Every format, in the order of the list.
std::span<const OutputFormatInfo> outputFormats();
const OutputFormatInfo& outputFormatInfo(OutputFormat format);

// The extension of a format (".jpg").
QString outputExtension(OutputFormat format);

// Whether the output asks for the pages of a multi-page source to be saved
// as one document (GIF, PDF and TIFF have the option).
bool isSingleDocumentFormat(const OutputSpec& output);

// Whether the format holds documents of several pages at all.
bool holdsDocuments(OutputFormat format);
// Whether the output makes one document of the whole list: asked for, and
// the format holds documents.
bool isListDocument(const OutputSpec& output);

} // namespace kelbrin
