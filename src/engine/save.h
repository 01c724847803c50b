#pragma once
// Saving an image in one of the output formats.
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
//   page) all four; WebP, AVIF, HEIC and JPEG XL all but IPTC; EXIF pixel
//   dimensions are those of the file written.
// - A failure returns a Status with a message; nothing is thrown.
// - Thread-safe on distinct paths.
#include "engine/boundary.h"
#include "engine/image.h"

#include <string>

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

Status saveBmp(const Image& image, const std::string& path);
// quality 1..100 (clamped).
Status saveJpeg(const Image& image, const std::string& path, int quality);
// ratio: the compression ratio 1..512 (1 is lossless). codestream: a bare
// JPEG 2000 codestream (.j2c, .jpc) instead of a JP2 file.
Status saveJpeg2000(const Image& image, const std::string& path, int ratio, bool codestream);
Status saveGif(const Image& image, const std::string& path, bool interlaced);
Status savePng(const Image& image, const std::string& path);
Status saveTga(const Image& image, const std::string& path);
// An image larger than 256 x 256 is shrunk to fit, keeping its proportions.
Status saveIco(const Image& image, const std::string& path);
Status saveWbmp(const Image& image, const std::string& path);
Status savePnm(const Image& image, const std::string& path);
Status saveXpm(const Image& image, const std::string& path);
// jpegQuality is used by TiffCompression::Jpeg only.
Status saveTiff(
    const Image& image, const std::string& path, TiffCompression compression, int jpegQuality = 75);
Status saveExr(const Image& image, const std::string& path, ExrCompression compression);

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

enum class HeifCodec { Hevc, Av1 };

// quality 1..100 (clamped); lossless ignores it. Alpha is kept.
Status saveWebp(const Image& image, const std::string& path, int quality, bool lossless);
// HEIC (HEVC) or AVIF (AV1); quality 1..100. Alpha is kept.
Status saveHeif(const Image& image, const std::string& path, int quality, HeifCodec codec);
// quality 1..100 maps to the encoder's distance (90 is visually lossless);
// lossless ignores it. Alpha is kept.
Status saveJxl(const Image& image, const std::string& path, int quality, bool lossless);

} // namespace kelbrin::engine
