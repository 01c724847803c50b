#pragma once
// Saving an image in one of the output formats.
//
// Every saver has the same shape, Status(image, path, options), and sits in
// one table under a short name ("jpeg", "tiff", ...): the output-format table
// of the core names the saver of each row, and the run looks it up there.
// Each format is written in a file of its own under engine/formats/.
//
// Rules common to every saver:
// - The file is written under a temporary name in the target's folder and
//   renamed into place when complete: a failed save leaves no partial file and
//   never harms an existing one (the source photo included).
// - The pixel depth is the one pixelDepth() reports (convert.h), where the
//   format can hold it; otherwise the nearest depth the format has.
// - The resolution (metadata.h) goes into every format that holds one: BMP,
//   JPEG, PNG, TIFF. The metadata the image still carries (EXIF, XMP, IPTC,
//   ICC profile) goes into formats that hold it: JPEG, PNG and TIFF (its first
//   page) all four; WebP, AVIF, HEIC and JPEG XL have no place for IPTC, so
//   they get EXIF, the profile and the XMP with the IPTC added to it as IPTC
//   Core properties (a property the XMP has already stays as it is); a JP2
//   file gets all four, in boxes, and the IPTC as XMP too. A bare JPEG 2000
//   codestream holds none. EXIF pixel dimensions are those of the file
//   written. A JPEG source's comment goes into a JPEG (so does a PNG source's
//   "Comment" text); a PNG source's texts go into a PNG.
// - A saver reads the options of its own format and ignores the others.
// - A failure returns a Status with a message; nothing is thrown.
// - Thread-safe on distinct paths.
#include "engine/boundary.h"
#include "engine/image.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelbrin::engine {

// TIFF compression; the values are the codes the processing run passes.
enum class TiffCompression {
    Lzw = 2,
    Fax3 = 3, // CCITT Group 3: the image is made bilevel
    Fax4 = 4, // CCITT Group 4: the image is made bilevel
    PackBits = 5,
    None = 6,
    Jpeg = 7, // with a quality; palette and bilevel images are written as colour or grey
};

// OpenEXR channel layout and compression.
enum class ExrCompression {
    Piz, // half-float RGB(A), PIZ
    Float, // 32-bit float RGB(A), PIZ
    None, // half-float, uncompressed
    Zip, // half-float, ZIP
    Pxr24, // half-float, PXR24
    B44, // half-float, B44
    Luminance, // one luminance and two sub-sampled chroma channels (YC), PIZ
};

// The encoder efforts of the newer formats: each is the fastest setting that
// keeps the format's usual quality for a quality value, chosen so that a
// 1600 x 1200 photo saves in a fraction of a second (bench/modernformats.sh).
// Slower settings make files a few per cent smaller.
inline constexpr int kWebpEffort = 2; // libwebp method 0..6
inline constexpr int kWebpLosslessEffort = 0;
inline constexpr int kAvifSpeed = 8; // AV1 encoder speed 0..9 (9 fastest)
inline constexpr const char* kHeicPreset = "ultrafast"; // HEVC encoder preset
inline constexpr int kJxlEffort = 4; // libjxl effort 1..9 (9 slowest)
inline constexpr int kJxlLosslessEffort = 3;

// The document-information texts of a PDF.
struct PdfInfo {
    std::string title;
    std::string author;
    std::string subject;
    std::string keywords;
    std::string creator;
};

// What the savers are told besides the image. Qualities run 1..100 and are
// clamped.
struct SaveOptions {
    int jpegQuality = 75;
    bool jpegProgressive = false; // otherwise baseline
    bool gifInterlaced = false;
    int gifDelay = 10; // hundredths of a second per frame of a GIF document
    int jpeg2000Ratio = 1; // the compression ratio 1..512 (1 is lossless)
    TiffCompression tiffCompression = TiffCompression::Lzw;
    int tiffJpegQuality = 75; // TiffCompression::Jpeg only
    ExrCompression exrCompression = ExrCompression::Piz;
    int webpQuality = 75;
    bool webpLossless = false; // the quality is then ignored
    int avifQuality = 75;
    int heicQuality = 75;
    // maps to the encoder's distance (90 is visually lossless)
    int jxlQuality = 75;
    bool jxlLossless = false; // the quality is then ignored
    int pdfQuality = 75; // of the JPEG each page embeds
    PdfInfo pdfInfo;
};

using SaveFunction
    = Status (*)(const Image& image, const std::string& path, const SaveOptions& options);

// The documents of several pages a DocumentWriter (multipage.h) writes.
enum class DocumentKind { Gif, Tiff, Pdf };

struct SaverInfo {
    const char* name; // the key the core's output formats name
    SaveFunction save;
    // The document of several pages the format also holds, when it holds one.
    std::optional<DocumentKind> document;
};

// Every saver, one row each.
std::span<const SaverInfo> savers();
// The saver of a name; nullptr when there is none.
const SaverInfo* findSaver(std::string_view name);

// The savers of the table, each with the options it reads.
Status saveBmp(const Image& image, const std::string& path, const SaveOptions& options = {});
// gifInterlaced.
Status saveGif(const Image& image, const std::string& path, const SaveOptions& options = {});
// A JP2 file with the image's metadata; jpeg2000Ratio.
Status saveJpeg2000(const Image& image, const std::string& path, const SaveOptions& options = {});
// A bare JPEG 2000 codestream (.j2c, .jpc); jpeg2000Ratio.
Status saveJpeg2000Codestream(
    const Image& image, const std::string& path, const SaveOptions& options = {});
// jpegQuality.
Status saveJpeg(const Image& image, const std::string& path, const SaveOptions& options = {});
// One page the size of the image at its resolution; pdfQuality, pdfInfo.
Status savePdfPage(const Image& image, const std::string& path, const SaveOptions& options = {});
Status savePng(const Image& image, const std::string& path, const SaveOptions& options = {});
Status saveTga(const Image& image, const std::string& path, const SaveOptions& options = {});
// tiffCompression, tiffJpegQuality.
Status saveTiff(const Image& image, const std::string& path, const SaveOptions& options = {});
// An image larger than 256 x 256 is shrunk to fit, keeping its proportions.
Status saveIco(const Image& image, const std::string& path, const SaveOptions& options = {});
Status saveWbmp(const Image& image, const std::string& path, const SaveOptions& options = {});
// exrCompression.
Status saveExr(const Image& image, const std::string& path, const SaveOptions& options = {});
Status savePnm(const Image& image, const std::string& path, const SaveOptions& options = {});
Status saveXpm(const Image& image, const std::string& path, const SaveOptions& options = {});
// webpQuality, webpLossless. Alpha is kept.
Status saveWebp(const Image& image, const std::string& path, const SaveOptions& options = {});
// AV1 (AVIF) and HEVC (HEIC) in a HEIF file; avifQuality, heicQuality. Alpha
// is kept.
Status saveAvif(const Image& image, const std::string& path, const SaveOptions& options = {});
Status saveHeic(const Image& image, const std::string& path, const SaveOptions& options = {});
// jxlQuality, jxlLossless. Alpha is kept.
Status saveJxl(const Image& image, const std::string& path, const SaveOptions& options = {});

} // namespace kelbrin::engine
