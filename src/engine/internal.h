#pragma once
// Helpers shared by the engine's own source files; not part of its interface.
#include "engine/boundary.h"
#include "engine/save.h"
#include "engine/tempfiles.h"
#include "engine/vipsimage.h"

#include <libexif/exif-data.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <string>

namespace kelbrin::engine::internal {

// The message of a libvips error, tidied for a person to read. Clears libvips'
// error buffer.
std::string vipsMessage(const vips::VError& error);

// A file written under a temporary name in the target's folder and renamed into
// place by commit(): a failed or abandoned save never leaves a half-written file
// and never harms an existing one. The temporary name (tempfiles.h) keeps the
// extension.
class AtomicFile {
public:
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Empty with error() set when no temporary file could be created.
    const std::string& path() const { return m_temp; }
    const std::string& error() const { return m_error; }
    // A writer's message with the temporary file named as the target: the
    // user knows the file asked for.
    Status failure(std::string message) const;
    Status commit();

private:
    TemporaryFilesInUse m_inUse; // keeps the folder's lock file while the file exists
    std::string m_target;
    std::string m_temp;
    std::string m_error;
    bool m_committed = false;
};

// Runs a writer on an AtomicFile for `target` and commits it on success.
// Exceptions of libvips become a failure with the message.
template<class Writer> Status writeAtomically(const std::string& target, Writer&& writer);

struct ExifDeleter {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};
// The image's EXIF parsed, a JPEG's (with its "Exif" header) or a PNG's
// (without); nothing when it has none.
std::unique_ptr<ExifData, ExifDeleter> exifOf(const vips::VImage& image);

// Whether a field of an image is metadata a person or camera wrote: EXIF,
// XMP, IPTC, the EXIF thumbnail, texts and comments (not the colour profile
// or the resolution).
bool isTagField(const char* field);

// The EXIF of a TIFF's page as a JPEG holds it ("Exif\0\0" and a TIFF
// structure): the page's EXIF and GPS directories and the camera and author
// tags and orientation of its own directory. Empty when the page has none or
// they cannot be read; a damaged directory is never an error.
std::string exifOfTiff(const std::string& path, int page);
// The same of a TIFF file in memory.
std::string exifOfTiffBytes(const unsigned char* data, std::size_t size, int page);

// Appends a character to XML text or an attribute's value, escaped; control
// characters XML cannot hold are left out.
void appendXmlEscaped(std::string& out, char c, bool attribute = false);

// A failed write, with the system's words for `error` (an errno) when there
// is one: the run tells a full disk by them.
Status writeFailed(int error);

// Writes bytes to a file (a temporary one of writeAtomically).
Status writeBytes(const std::string& path, const std::string& bytes);

// 8-bit pixels of a whole image, row after row, bands interleaved.
struct Pixels {
    int width = 0;
    int height = 0;
    int bands = 0;
    std::unique_ptr<unsigned char[], void (*)(void*)> data { nullptr, &g_free };
    const unsigned char* row(int y) const
    {
        return data.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * bands;
    }
};
Pixels pixelsOf(const vips::VImage& image);

// An 8-bit image made from a copy of pixels in memory.
vips::VImage fromPixels(const void* data, std::size_t size, int width, int height, int bands);

// New pixels with the resolution and metadata of `source` (sRGB, its fields
// copied): for operations that compute pixels outside libvips.
vips::VImage withHeaderOf(const vips::VImage& pixels, const vips::VImage& source);

// Removes a metadata field when present, on an image nobody else holds.
void removeField(vips::VImage& image, const char* field);

// The IPTC-NAA records of the image's "iptc-data": a JPEG source holds them in
// a Photoshop resource block, a TIFF source as they are. Empty when there are
// none.
std::string iptcRecords(const vips::VImage& image);

// One dataset of bare IPTC-NAA records: its record and dataset numbers, its
// value, and the whole dataset as it stands (header and value).
struct IptcDataset {
    int record = 0;
    int dataset = 0;
    std::string_view value;
    std::string_view whole;
};
// Calls `visit` for each dataset of bare records, in order. A damaged
// dataset ends the reading: what follows cannot be told from garbage.
void forEachIptcDataset(
    std::string_view records, const std::function<void(const IptcDataset&)>& visit);

// The names of an image's fields (metadata and header values).
std::vector<std::string> fieldNames(const vips::VImage& image);
// The image's IPTC in the Photoshop resource block a JPEG holds it in: a copy
// of the image with the records of a TIFF source wrapped, or the image as it is.
vips::VImage withJpegIptc(const vips::VImage& image);
// The XMP packet `xmp` with the IPTC-NAA `iptcRecords` it lacks added as
// IPTC Core properties (dc:subject for the keywords, dc:creator for the
// by-line, ...): a property the packet has already stays as it is. A fresh
// packet when `xmp` is empty; `xmp` as it is when there is nothing to add or
// it cannot be merged into.
std::string xmpWithIptc(const std::string& xmp, const std::string& iptcRecords);
// The IPTC of a PNG text chunk "Raw profile type iptc" (a length and the bytes
// in hexadecimal) in the form a JPEG holds it; empty when the text is not one.
std::string iptcFromRawProfile(const std::string& text);
// The field that holds a JPEG source's comment (its COM segments, joined by
// a line break), which libvips neither reads nor writes: a blob of the bytes.
inline constexpr const char* kJpegCommentField = "jpeg-comment";
// The comment of the JPEG at `path`; empty when it has none.
std::string jpegComment(const std::string& path);
// The key of a "png-comment-N-KEY" field, or nullptr for any other field.
const char* pngTextKey(const char* field);

// Writers behind the multi-page documents (and the savers of their formats);
// they write the given file directly, the callers take care of the temporary
// name. Each lives with its format under engine/formats/.
//
// A TIFF written page by page: each page is computed and written when added,
// so memory holds one page. The file at `path` is complete after finish().
class TiffWriter {
public:
    TiffWriter(
        const std::string& path, TiffCompression compression, int jpegQuality, int expectedPages);
    ~TiffWriter();
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;
    Status add(const Image& page);
    Status finish();

private:
    struct State;
    std::unique_ptr<State> d;
};

Status writeTiff(const std::vector<Image>& pages, const std::string& path,
    TiffCompression compression, int jpegQuality);

// A PDF written page by page, each page the size of its image at the image's
// resolution; the file at `path` is complete after finish().
class PdfWriter {
public:
    PdfWriter(const std::string& path, const PdfInfo& info, int jpegQuality);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;
    Status add(const Image& page);
    Status finish();

private:
    struct State;
    std::unique_ptr<State> d;
};

// The frames as one animated GIF that plays for ever, each shown for `delay`
// hundredths of a second.
Status writeGifAnimation(const std::vector<Image>& frames, int delay, const std::string& path);

Result<vips::VImage> readWithMagick(const std::string& name, int page, std::uint64_t pixelLimit);
// Decoders written here for formats no library on the system reads.
bool isIlbm(const std::string& head);
Result<vips::VImage> readIlbm(const std::string& path, std::uint64_t pixelLimit);
Result<vips::VImage> decodeIlbm(const std::vector<unsigned char>& file, std::uint64_t pixelLimit);
bool isKoala(std::uintmax_t fileSize);
Result<vips::VImage> readKoala(const std::string& path);
Result<vips::VImage> decodeKoala(const std::vector<unsigned char>& file);

} // namespace kelbrin::engine::internal

#include "engine/internal_impl.h"
