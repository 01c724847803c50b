#pragma once
// Loading photos from files.
//
// Every accepted extension reaches a decoder: libvips' own loaders, LibRaw for
// camera raw, poppler (through libvips) for PDF pages at 110 dpi, libemf2svg for
// EMF, and ImageMagick (through libvips) for the long tail. The content decides
// where it can: a PNG named ".jpg" loads as a PNG.
//
// Whatever the source, the result follows the rules of image.h: 8-bit sRGB,
// alpha kept where the source has it. PDF pages are flattened on white, HDR and
// EXR are tone-mapped, 16-bit samples are scaled, CMYK is converted, and a photo
// with an EXIF orientation is turned upright with its orientation reset to 1.
// The source's resolution is kept (72 dpi when it declares none) and so is its
// metadata (EXIF, XMP, IPTC, ICC profile; a TIFF's EXIF and a JPEG's comment,
// which libvips does not read, are read here), for the savers to write out
// again.
//
// Images larger than pixelLimit() (engine.h) are refused before any decoding.
// Thread-safe: two threads may load at the same time.
#include "engine/boundary.h"
#include "engine/image.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace kelbrin::engine {

enum class RowOrder {
    TopToBottom, // colour changes, small neighbourhoods
    MostlyTopToBottom, // and now and then back a little: text drawn over the photo
    Any, // flips, rotations, waves
};

struct LoadOptions {
    // Page of a multi-page TIFF or PDF, frame of a GIF; 0-based.
    int page = 0;
    // Decode the whole image before returning, so that a damaged file fails
    // here and not at the first filter or save. false leaves it lazy (a
    // load-and-save pipeline streams through in strips and holds less).
    bool decodeNow = true;
    // With decodeNow false: the order in which whatever reads the image asks
    // for its rows. libvips' streaming readers serve rows top to bottom only;
    // our JPEG reader also serves a strip that reaches back a little (it
    // decodes again from the top when it must). Whatever else is opened for
    // random access: decoded whole at the first read, then any order.
    RowOrder rowOrder = RowOrder::TopToBottom;
    // The size the caller needs, given the upright size of the picture
    // (width, height). When set, a JPEG is decoded at 1/2 or 1/4 of its
    // size (libjpeg's DCT scaling, much faster than decoding every pixel)
    // when that still gives at least the size needed; other formats ignore it.
    std::function<std::pair<int, int>(int width, int height)> sizeNeeded;
    // The largest of those scales' divisors: 8 allows 1/8 too (each 8 x 8
    // block of the JPEG becomes one pixel; for a quick first look). At 1/8
    // the blocks are decoded on all cores (jpegeighth.h), into the pixels
    // libjpeg gives.
    int jpegShrinkLimit = 4;
    // Set when the decoder met errors in the picture's data that it could
    // decode past (a damaged restart marker, a bad code: libjpeg's "corrupt
    // data" warnings) and the picture still reached its last row. Set as the
    // pixels are decoded, which for a lazy image is after load() returns.
    // Data that ends before the last row fails the load or the read instead.
    // Told by our JPEG reader, which decodes every 8-bit grey, YCbCr and RGB
    // JPEG up to 100 MB of pixels; other files never set it.
    std::shared_ptr<std::atomic<bool>> dataErrors;
};

Result<Image> load(const std::string& path, const LoadOptions& options = {});

// A smaller picture a file carries beside its photo (a HEIF's thumbnail; a
// camera JPEG's largest preview: an MPF large thumbnail or the EXIF
// thumbnail), loaded as load() loads the photo (upright by the photo's
// orientation, 8-bit sRGB), when it covers at least half of the photo fitted
// inside maxWidth x maxHeight and has the photo's proportions (within 2 %);
// fullWidth x fullHeight is the photo's own upright size. A JPEG's preview
// larger than the box needs is decoded at 1/2, 1/4 or 1/8 of its size. A
// failure (none, too small, another shape, outside the file, damaged) asks
// the caller to decode the photo itself. Files that begin as neither an ISO
// media file nor a JPEG are refused from their first bytes.
struct EmbeddedPreview {
    Image image;
    int fullWidth = 0;
    int fullHeight = 0;
};
Result<EmbeddedPreview> loadEmbeddedPreview(const std::string& path, int maxWidth, int maxHeight);

// What the header of a file says, without decoding its pixels.
struct DocumentInfo {
    // Pages of a TIFF or PDF, frames of a GIF; 1 for any other file.
    int pages = 1;
    int width = 0; // of the first page, after orientation
    int height = 0;
    // The loader that will decode the file ("jpegload", "libraw", "emf", ...).
    std::string decoder;
    // When the photo was taken ("YYYY:MM:DD HH:MM:SS", EXIF DateTimeOriginal
    // or a camera raw's time stamp) and the camera model, as the file says;
    // empty when it does not.
    std::string taken;
    std::string camera;
    // The document-information texts of a PDF, empty for other files.
    std::string title;
    std::string author;
    std::string subject;
    std::string keywords;
    std::string creator;
    std::string producer;
};

Result<DocumentInfo> inspect(const std::string& path);

} // namespace kelbrin::engine
