#include "engine/load.h"

#include "engine/codecs.h"
#include "engine/engine.h"
#include "engine/formats/loaders.h"
#include "engine/internal.h"
#include "engine/jpegeighth.h"
#include "engine/jpegpreviews.h"
#include "engine/jpegstream.h"
#include "engine/preview.h"

#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>

namespace kelbrin::engine::internal {

namespace {

namespace fs = std::filesystem;

// Camera raw extensions: LibRaw decodes them (libvips would read most of them as
// TIFF and return the undecoded sensor data).
const std::set<std::string, std::less<>> kRawExtensions = { "3fr", "arw", "bay", "bmq", "cap",
    "cr2", "crw", "cs1", "dc2", "dcr", "dcs", "dng", "drf", "dsc", "erf", "fff", "hdr", "ia", "iiq",
    "k25", "kc2", "kdc", "mdc", "mef", "mos", "mrw", "nef", "nrw", "orf", "pef", "ptx", "pxn",
    "qtk", "raf", "raw", "rdc", "rw2", "rwz", "sr2", "srf", "sti" };

// Extensions that only ImageMagick reads, with the format to name explicitly:
// several of these formats carry no signature ImageMagick could find on its own.
struct MagickFormat {
    const char* extension;
    const char* format;
};
constexpr std::array kMagickFormats = {
    MagickFormat { "psd", "PSD" },
    MagickFormat { "pdd", "PSD" },
    MagickFormat { "pct", "PICT" },
    MagickFormat { "pict", "PICT" },
    MagickFormat { "pic", "PICT" },
    MagickFormat { "tga", "TGA" },
    MagickFormat { "icb", "TGA" },
    MagickFormat { "vda", "TGA" },
    MagickFormat { "vst", "TGA" },
    MagickFormat { "ico", "ICO" },
    MagickFormat { "icon", "ICO" },
    MagickFormat { "cur", "CUR" },
    MagickFormat { "wap", "WBMP" },
    MagickFormat { "wbm", "WBMP" },
    MagickFormat { "wbmp", "WBMP" },
    MagickFormat { "xpm", "XPM" },
    MagickFormat { "cut", "CUT" },
    MagickFormat { "dds", "DDS" },
    MagickFormat { "dib", "DIB" },
    MagickFormat { "bmp", "BMP" },
    MagickFormat { "fax", "FAX" },
    MagickFormat { "bie", "JBIG" },
    MagickFormat { "jbg", "JBIG" },
    MagickFormat { "jbig", "JBIG" },
    MagickFormat { "jb2", "JBIG" },
    MagickFormat { "jng", "JNG" },
    MagickFormat { "mng", "MNG" },
    MagickFormat { "pcd", "PCD" },
    MagickFormat { "pcx", "PCX" },
    MagickFormat { "ras", "SUN" },
    MagickFormat { "sgi", "SGI" },
    MagickFormat { "rle", "RLE" },
    MagickFormat { "wmf", "WMF" },
    MagickFormat { "xbm", "XBM" },
};

// Formats in the list of accepted extensions for which no decoder exists here.
struct Undecodable {
    const char* extension;
    const char* reason;
};
constexpr std::array kUndecodable = {
    Undecodable { "iff", "not an IFF picture (ILBM or PBM)" },
    Undecodable { "lbm", "not an IFF picture (ILBM or PBM)" },
    Undecodable { "koa", "not a Koala Painter picture" },
    Undecodable { "jbig2", "no JBIG2 decoder is available" },
};

// libvips loaders that guess from a file's name or from loose text and must not
// take a photo: a text file named ".png" is an error, not a matrix.
const std::set<std::string, std::less<>> kIgnoredLoaders = { "VipsForeignLoadCsvFile",
    "VipsForeignLoadMatrixFile", "VipsForeignLoadAnalyze", "VipsForeignLoadRaw",
    "VipsForeignLoadFitsFile", "VipsForeignLoadMat", "VipsForeignLoadOpenslideFile" };

std::string lowerExtension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string displayName(const std::string& path)
{
    return fs::path(path).filename().string();
}

// The private folder of this process for links to awkward names; removed when
// the process ends.
const std::string& linkFolder()
{
    static const std::string folder = [] {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "kelbrin-names-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return std::string();
        static std::string removed;
        removed = pattern;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(removed, ignored);
        });
        return pattern;
    }();
    return folder;
}

// A name every decoder reads literally. libvips reads a name that ends in
// "[...]" as a file and load options (another file, or options that abort),
// and ImageMagick reads it as a file and a list of frames; ImageMagick also
// takes "FORMAT:" at the start of a name that does not begin at the root.
// Such a file is reached through a link with a plain name in a private folder,
// made once per name; any other name is used as it is.
std::string literalPath(const std::string& path)
{
    if (path.empty() || (path.back() != ']' && path.front() == '/'))
        return path;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec)
        return path;
    if (path.back() != ']')
        return absolute.string();
    static std::mutex mutex;
    static std::map<std::string, std::string> links;
    std::lock_guard lock(mutex);
    if (const auto it = links.find(absolute.string()); it != links.end())
        return it->second;
    if (linkFolder().empty())
        return path;
    const std::string link = linkFolder() + "/" + std::to_string(links.size());
    if (::symlink(absolute.c_str(), link.c_str()) != 0)
        return path;
    links.emplace(absolute.string(), link);
    return link;
}

std::string readHead(const std::string& path, std::size_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(bytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(bytes));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return head;
}

bool isEmf(const std::string& head)
{
    return head.size() >= 44 && head.compare(0, 4, std::string("\x01\0\0\0", 4)) == 0
        && head.compare(40, 4, " EMF") == 0;
}

bool isRadiance(const std::string& head)
{
    return head.rfind("#?RADIANCE", 0) == 0 || head.rfind("#?RGBE", 0) == 0;
}

bool startsLikeJpeg(const std::string& head)
{
    return head.rfind("\xFF\xD8\xFF", 0) == 0;
}

bool startsLikePng(const std::string& head)
{
    return head.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

// The PNG's chunks, walked by their headers only: a chunk whose declared
// length runs past the end of the file is refused here, before a decoder
// allocates room for it (a 57-byte file can declare a gigabyte).
Status checkPngChunks(const std::string& path, std::uint64_t fileSize)
{
    std::ifstream in(path, std::ios::binary);
    std::uint64_t at = 8; // after the signature
    for (;;) {
        if (at == fileSize)
            return {}; // no IEND: the decoder says what is missing
        unsigned char header[8];
        in.seekg(static_cast<std::streamoff>(at));
        if (fileSize - at < 8 || !in.read(reinterpret_cast<char*>(header), 8))
            return Status::failure("the PNG data is damaged (it ends inside a chunk)");
        const std::uint64_t length = (std::uint64_t(header[0]) << 24)
            | (std::uint64_t(header[1]) << 16) | (std::uint64_t(header[2]) << 8) | header[3];
        if (length > 0x7fffffffu || length + 12 > fileSize - at)
            return Status::failure(
                "the PNG data is damaged (a chunk runs past the end of the file)");
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            return {};
        at += length + 12;
    }
}

// A file whose start, middle and end hold only zero bytes (a file system
// that lost its blocks, a download that never arrived) is no picture of any
// format; readers that look for a signature would scan all of it.
bool holdsOnlyZeros(const std::string& path, std::uint64_t fileSize)
{
    std::ifstream in(path, std::ios::binary);
    const std::uint64_t sample = std::min<std::uint64_t>(fileSize, 1024);
    for (const std::uint64_t from :
        { std::uint64_t(0), (fileSize - sample) / 2, fileSize - sample }) {
        std::string bytes(sample, '\0');
        in.seekg(static_cast<std::streamoff>(from));
        if (!in.read(bytes.data(), static_cast<std::streamsize>(sample)))
            return false;
        if (bytes.find_first_not_of('\0') != std::string::npos)
            return false;
    }
    return true;
}

bool isJbig2(const std::string& head)
{
    return head.rfind("\x97JB2\r\n\x1a\n", 0) == 0;
}

// libheif decodes HEVC and AV1 through plugins: a file whose codec has none
// is named as such instead of failing with a decoder's message.
Status heifDecoderFor(const std::string& head)
{
    const std::string brand = head.size() >= 12 ? head.substr(8, 4) : std::string();
    const bool av1 = brand == "avif" || brand == "avis";
    if (Status ready = loadCodec(Codec::Heif); !ready)
        return ready;
    if (heif_have_decoder_for_format(av1 ? heif_compression_AV1 : heif_compression_HEVC))
        return {};
    return Status::failure(std::string("cannot be decoded: no ") + (av1 ? "AV1" : "HEVC")
        + " decoder is installed (libheif has no plugin for it)");
}

Result<Decision> decide(const std::string& path)
{
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        return Result<Decision>::failure("the file does not exist");
    if (!fs::is_regular_file(status))
        return Result<Decision>::failure("not a file");
    const auto size = fs::file_size(path, ec);
    if (ec)
        return Result<Decision>::failure("the file cannot be read");
    if (size == 0)
        return Result<Decision>::failure("the file is empty");
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe)
            return Result<Decision>::failure("the file cannot be read (permission denied)");
    }

    const std::string ext = lowerExtension(path);
    const std::string head = readHead(path, 64);
    if (holdsOnlyZeros(path, size))
        return Result<Decision>::failure("the file holds only zero bytes: not a picture");
    if (startsLikePng(head)) {
        if (Status chunks = checkPngChunks(path, size); !chunks)
            return Result<Decision>::failure(chunks.reason());
    }

    if (isRadiance(head))
        return Decision { Route::Vips, "VipsForeignLoadRadFile", {} };
    if (isEmf(head))
        return Decision { Route::Emf, {}, {} };
    if (isJbig2(head))
        return Result<Decision>::failure("JBIG2 images cannot be decoded (no decoder available)");
    if (isIlbm(head))
        return Decision { Route::Ilbm, {}, {} };
    if (ext == "koa" && isKoala(size))
        return Decision { Route::Koala, {}, {} };
    if (kRawExtensions.count(ext))
        return Decision { Route::Raw, {}, {} };

    // JPEG and PNG are built into libvips, whose loaders claim a file by its
    // first bytes, before any module's loader would; anything else may need
    // a module
    if (!startsLikeJpeg(head) && !startsLikePng(head))
        loadFormatModules();
    const char* found = vips_foreign_find_load(path.c_str());
    vips_error_clear();
    std::string loader = found ? found : "";
    if (loader == "VipsForeignLoadHeifFile") {
        if (Status s = heifDecoderFor(head); !s)
            return Result<Decision>::failure(s.reason());
    }
    if (!loader.empty() && !kIgnoredLoaders.count(loader) && loader != "VipsForeignLoadMagickFile")
        return Decision { Route::Vips, loader, {} };

    if (head.rfind("BM", 0) == 0) // a Windows bitmap under any of its names
        return Decision { Route::Magick, {}, "BMP" };
    const MagickFormat* byName = nullptr;
    for (const MagickFormat& m : kMagickFormats)
        if (ext == m.extension)
            byName = &m;
    if (loader == "VipsForeignLoadMagickFile") {
        // ImageMagick recognised the content: let it decide, except for the
        // formats it reads reliably only when told (icons and cursors share
        // one reader that wants to know which; the rest have no signature).
        const std::string_view told[] = { "ICO", "CUR", "JBIG", "WBMP", "WMF", "FAX" };
        if (byName && std::find(std::begin(told), std::end(told), byName->format) != std::end(told))
            return Decision { Route::Magick, {}, byName->format };
        return Decision { Route::Magick, {}, {} };
    }
    if (byName)
        return Decision { Route::Magick, {}, byName->format };
    if (ext == "emf")
        return Result<Decision>::failure("not an EMF file");
    for (const Undecodable& u : kUndecodable)
        if (ext == u.extension)
            return Result<Decision>::failure(std::string("cannot be decoded: ") + u.reason);
    return Result<Decision>::failure("unrecognised or damaged image file");
}

bool loaderIs(const std::string& loader, const char* family)
{
    std::string lower = loader;
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(family) != std::string::npos;
}

// A HEIF file may hold several images; the one it names primary is the photo,
// and the loader reads that one when no page is asked for.
bool supportsPages(const std::string& loader)
{
    return loaderIs(loader, "tiff") || loaderIs(loader, "gif") || loaderIs(loader, "pdf")
        || loaderIs(loader, "webp");
}

bool isPdf(const std::string& loader)
{
    return loaderIs(loader, "pdf");
}

// The frames of an animated GIF or WebP count as pages.
bool countsPages(const std::string& loader)
{
    return loaderIs(loader, "tiff") || loaderIs(loader, "gif") || loaderIs(loader, "webp")
        || isPdf(loader);
}

} // namespace

Status checkPixelLimit(
    std::uint64_t width, std::uint64_t height, std::uint64_t fileWidth, std::uint64_t fileHeight)
{
    const std::uint64_t limit = pixelLimit();
    if (limit != 0 && width * height > limit) {
        if (fileWidth > 0 && fileHeight > 0) {
            width = fileWidth;
            height = fileHeight;
        }
        const double mp = static_cast<double>(width) * static_cast<double>(height) / 1e6;
        char text[200];
        std::snprintf(text, sizeof text,
            "the image is too large: %llu x %llu pixels (%.0f megapixels) is more "
            "than the limit of %.0f megapixels",
            static_cast<unsigned long long>(width), static_cast<unsigned long long>(height), mp,
            static_cast<double>(limit) / 1e6);
        return Status::failure(text, FailureKind::Limit);
    }
    return {};
}

namespace {

// --- normalisation to 8-bit sRGB -------------------------------------------

// Linear light (scRGB, float) to display: images whose values stay within 0..1
// are only gamma-encoded; true high dynamic range is exposed for a mid-grey
// key and compressed with the extended Reinhard curve, so highlights roll off
// instead of clipping.
vips::VImage toneMap(vips::VImage linear)
{
    vips::VImage alpha;
    const bool hasAlpha = linear.bands() == 4 || linear.bands() == 2;
    if (hasAlpha) {
        alpha = linear.extract_band(linear.bands() - 1);
        linear = linear.extract_band(0, vips::VImage::option()->set("n", linear.bands() - 1));
    }
    if (linear.bands() == 1)
        linear = vips::VImage::bandjoin({ linear, linear, linear });
    linear = linear.cast(VIPS_FORMAT_FLOAT).copy_memory();
    linear = (linear > 0.0).ifthenelse(linear, 0.0);
    const double peak = linear.max();
    if (peak > 1.0) {
        const vips::VImage lum = linear.extract_band(0) * 0.2126 + linear.extract_band(1) * 0.7152
            + linear.extract_band(2) * 0.0722;
        const double logAverage = std::exp((lum + 1e-6).log().avg());
        const double scale = 0.18 / std::max(logAverage, 1e-6);
        const double white = std::max(peak * scale, 1.0);
        linear = linear * scale;
        linear = linear * (linear / (white * white) + 1.0) / (linear + 1.0);
    }
    vips::VImage out
        = linear.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_scRGB))
              .colourspace(VIPS_INTERPRETATION_sRGB);
    if (hasAlpha) {
        // Float alpha runs 0..1 in these formats.
        vips::VImage a = alpha.max() <= 1.0 ? alpha * 255.0 : alpha;
        out = out.bandjoin(a.cast(VIPS_FORMAT_UCHAR));
    }
    return out;
}

vips::VImage toSrgb8(vips::VImage x)
{
    if (x.coding() == VIPS_CODING_RAD)
        x = x.rad2float();
    else if (x.coding() == VIPS_CODING_LABQ)
        x = x.LabQ2Lab();

    const VipsInterpretation interp = x.interpretation();
    const VipsBandFormat format = x.format();

    if (interp == VIPS_INTERPRETATION_CMYK && x.bands() >= 4) {
        // The embedded profile when there is one, a generic CMYK profile when not.
        x = x.icc_transform("srgb",
            vips::VImage::option()
                ->set("embedded", true)
                ->set("input_profile", "cmyk")
                ->set("intent", VIPS_INTENT_RELATIVE));
    } else if (format == VIPS_FORMAT_FLOAT || format == VIPS_FORMAT_DOUBLE) {
        if (interp == VIPS_INTERPRETATION_LAB || interp == VIPS_INTERPRETATION_LCH
            || interp == VIPS_INTERPRETATION_CMC || interp == VIPS_INTERPRETATION_XYZ
            || interp == VIPS_INTERPRETATION_YXY)
            x = x.colourspace(VIPS_INTERPRETATION_scRGB);
        x = toneMap(x);
    } else if (format == VIPS_FORMAT_USHORT) {
        if (interp != VIPS_INTERPRETATION_RGB16 && interp != VIPS_INTERPRETATION_GREY16)
            x = x.copy(vips::VImage::option()->set("interpretation",
                x.bands() >= 3 ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_GREY16));
        x = x.colourspace(VIPS_INTERPRETATION_sRGB);
    } else if (format != VIPS_FORMAT_UCHAR) {
        // Other integer formats (rare: 32-bit TIFF, signed samples): stretch the
        // used range onto 0..255.
        const double lo = std::min(0.0, x.min());
        const double hi = x.max();
        x = ((x - lo) * (255.0 / std::max(hi - lo, 1.0))).cast(VIPS_FORMAT_UCHAR);
        x = x.copy(vips::VImage::option()->set(
            "interpretation", x.bands() >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W));
    }

    if (x.interpretation() != VIPS_INTERPRETATION_sRGB) {
        VipsInterpretation now = x.interpretation();
        if (now == VIPS_INTERPRETATION_MULTIBAND || now == VIPS_INTERPRETATION_HISTOGRAM
            || now == VIPS_INTERPRETATION_FOURIER || now == VIPS_INTERPRETATION_MATRIX
            || now == VIPS_INTERPRETATION_RGB)
            x = x.copy(vips::VImage::option()->set("interpretation",
                x.bands() >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W));
        if (x.interpretation() != VIPS_INTERPRETATION_sRGB)
            x = x.colourspace(VIPS_INTERPRETATION_sRGB);
    }
    if (x.format() != VIPS_FORMAT_UCHAR)
        x = x.cast(VIPS_FORMAT_UCHAR);
    // Extra channels beyond colour and alpha (spot colours, masks) are dropped.
    if (x.bands() > 4)
        x = x.extract_band(0, vips::VImage::option()->set("n", x.has_alpha() ? 4 : 3));
    else if (x.bands() == 2)
        x = x.colourspace(VIPS_INTERPRETATION_sRGB);
    return x;
}

// Settles resolution and metadata after decoding, on a private copy.
vips::VImage finish(vips::VImage x)
{
    double xres = x.xres();
    double yres = x.yres();
    // libvips reports 1 pixel per millimetre (or 0) when a file declares nothing.
    const bool none = !(xres > 0.0) || !(yres > 0.0) || (xres == 1.0 && yres == 1.0);
    if (none)
        xres = yres = 72.0 / 25.4;
    // Formats that store pixels per metre turn 72 dpi into 72.009: snap values
    // within a twentieth of a dot to the whole number they stand for.
    for (double* res : { &xres, &yres }) {
        const double dpi = *res * 25.4;
        if (std::abs(dpi - std::round(dpi)) < 0.05)
            *res = std::round(dpi) / 25.4;
    }
    x = x.copy(vips::VImage::option()
                   ->set("xres", xres)
                   ->set("yres", yres)
                   ->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // A grey or CMYK source's profile does not describe RGB pixels: keep only
    // an RGB profile (CMYK sources were converted through theirs already).
    if (x.get_typeof("icc-profile-data") == VIPS_TYPE_BLOB) {
        size_t length = 0;
        const auto* icc = static_cast<const char*>(x.get_blob("icc-profile-data", &length));
        if (length < 20 || std::string(icc + 16, 4) != "RGB ")
            x.remove("icc-profile-data");
    }
    // The source's EXIF thumbnail would go on showing the photo as it was
    // before filtering and cropping: drop it with the entries that describe it.
    // A PNG's IPTC comes as a text chunk: it becomes the photo's IPTC, which
    // every saver that holds IPTC writes.
    {
        std::vector<std::string> stale;
        std::string iptc;
        gchar** fields = vips_image_get_fields(x.get_image());
        for (gchar** f = fields; f && *f; ++f) {
            const char* key = internal::pngTextKey(*f);
            if (key && std::strcmp(key, "Raw profile type iptc") == 0) {
                const char* text = nullptr;
                if (vips_image_get_string(x.get_image(), *f, &text) == 0)
                    iptc = internal::iptcFromRawProfile(text);
                else
                    vips_error_clear();
                stale.emplace_back(*f);
            } else if (std::strncmp(*f, "jpeg-thumbnail", 14) == 0
                || std::strncmp(*f, "exif-ifd1-", 10) == 0) {
                stale.emplace_back(*f);
            }
        }
        g_strfreev(fields);
        for (const std::string& field : stale)
            x.remove(field.c_str());
        if (!iptc.empty() && x.get_typeof("iptc-data") == 0)
            vips_image_set_blob_copy(x.get_image(), "iptc-data", iptc.data(), iptc.size());
    }
    // One page per image from here on; the upright image's orientation is 1.
    for (const char* field : { "page-height", "n-pages", "orientation", "resolution-unit" })
        if (x.get_typeof(field) != 0)
            x.remove(field);
    x.set("orientation", 1);
    return x;
}

// Whether turning the image upright reads its rows out of order: a flip top
// to bottom or a quarter turn (orientations 3 to 8). A mirror left to right
// (2) keeps the rows in order.
bool needsRowsOutOfOrder(const vips::VImage& x)
{
    if (x.get_typeof("orientation") == 0)
        return false;
    const int orientation = x.get_int("orientation");
    return orientation >= 3 && orientation <= 8;
}

} // namespace

vips::VImage upright(vips::VImage x)
{
    if (x.get_typeof("orientation") != 0) {
        const int orientation = x.get_int("orientation");
        if (orientation > 1 && orientation <= 8)
            return x.autorot();
    }
    return x;
}

namespace {

// --- decoders ----------------------------------------------------------------

// The largest DCT scaling (4, 2 or 1) of a JPEG whose upright size is
// width x height that still gives at least the size the caller needs. Resized
// from there, photos come out within 42 dB PSNR of a resize of the full
// decode; 1/8 keeps only each block's average and can fall to 40 dB.
int jpegShrinkFor(const LoadOptions& o, int width, int height)
{
    if (!o.sizeNeeded)
        return 1;
    const auto [asked, askedHeight] = o.sizeNeeded(width, height);
    // never a scale that leaves no pixel (libvips aborts on one)
    const int needWidth = std::max(1, asked);
    const int needHeight = std::max(1, askedHeight);
    int shrink = o.jpegShrinkLimit >= 8 ? 8 : 4;
    while (shrink > 1 && (width / shrink < needWidth || height / shrink < needHeight))
        shrink /= 2;
    return shrink;
}

bool isJpeg(const std::string& loader)
{
    const char* nick = vips_nickname_find(g_type_from_name(loader.c_str()));
    return nick && std::strcmp(nick, "jpegload") == 0;
}

// The JPEG at `path` decoded at 1/8 on all cores (jpegeighth.h), with the
// metadata of `header` (libvips' header at that scale); nothing when that
// decoder does not read the file or disagrees with the header.
std::optional<vips::VImage> eighthOfJpeg(const std::string& path, const vips::VImage& header)
{
    if (header.format() != VIPS_FORMAT_UCHAR || header.coding() != VIPS_CODING_NONE)
        return std::nullopt;
    const int threads = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    std::optional<internal::EighthPixels> decoded;
    try {
        decoded = internal::decodeJpegFileEighth(path, threads);
    } catch (const std::bad_alloc&) {
        return std::nullopt; // libjpeg's decode needs less
    }
    if (!decoded || decoded->bands != header.bands() || decoded->width < header.width()
        || decoded->height < header.height())
        return std::nullopt;
    // libjpeg's size rounds up; the header's may be a pixel shorter
    const auto rowBytes
        = static_cast<std::size_t>(header.width()) * static_cast<std::size_t>(decoded->bands);
    std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(header.height()));
    for (int y = 0; y < header.height(); ++y)
        std::memcpy(rows.data() + static_cast<std::size_t>(y) * rowBytes,
            decoded->bytes.data()
                + static_cast<std::size_t>(y) * static_cast<std::size_t>(decoded->width)
                    * static_cast<std::size_t>(decoded->bands),
            rowBytes);
    const vips::VImage pixels = internal::fromPixels(
        rows.data(), rows.size(), header.width(), header.height(), decoded->bands);
    return internal::withHeaderOf(pixels, header)
        .copy(vips::VImage::option()->set("interpretation", header.interpretation()));
}

// The pixel bytes up to which a JPEG read in any order is decoded into memory
// by our reader; a larger one is left to libvips, which keeps it on disc.
constexpr std::uint64_t kWholeJpegInMemory = 100ULL * 1024 * 1024;

Result<vips::VImage> loadVips(const std::string& path, const Decision& d, const LoadOptions& o)
{
    const bool jpeg = isJpeg(d.loader);
    std::optional<vips::VImage> header; // a JPEG's header: nothing is decoded yet
    const auto jpegHeader = [&]() -> const vips::VImage& {
        if (!header)
            header = vips::VImage::new_from_file(
                path.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        return *header;
    };
    bool sequential = !o.decodeNow;
    if (sequential && o.rowOrder == RowOrder::MostlyTopToBottom)
        sequential = jpeg && internal::canStreamJpeg(jpegHeader());
    else if (o.rowOrder == RowOrder::Any)
        sequential = false;
    if (!supportsPages(d.loader) && o.page != 0)
        return Result<vips::VImage>::failure("the file has only one page");
    int shrink = 1;
    if (o.sizeNeeded && jpeg) {
        const vips::VImage& h = jpegHeader();
        const bool turned = h.get_typeof("orientation") != 0 && h.get_int("orientation") >= 5
            && h.get_int("orientation") <= 8;
        shrink = turned ? jpegShrinkFor(o, h.height(), h.width())
                        : jpegShrinkFor(o, h.width(), h.height());
    }
    const auto open = [&](bool stream) {
        vips::VOption* options
            = vips::VImage::option()
                  ->set("access", stream ? VIPS_ACCESS_SEQUENTIAL : VIPS_ACCESS_RANDOM)
                  ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
        if (shrink > 1)
            options->set("shrink", shrink);
        if (supportsPages(d.loader))
            options->set("page", o.page)->set("n", 1);
        if (isPdf(d.loader))
            options->set("dpi", 110.0);
        return vips::VImage::new_from_file(path.c_str(), options);
    };
    vips::VImage x = open(sequential);
    if (sequential && needsRowsOutOfOrder(x)) {
        // Turned upright, the photo is read bottom to top or column by column
        // (orientations 3 to 8): a stream cannot serve that, so it is opened
        // for random access after all. Only the header has been read so far.
        sequential = false;
        x = open(false);
    }
    if (Status s = checkPixelLimit(static_cast<std::uint64_t>(x.width()),
            static_cast<std::uint64_t>(x.height()),
            shrink > 1 ? static_cast<std::uint64_t>(jpegHeader().width()) : 0,
            shrink > 1 ? static_cast<std::uint64_t>(jpegHeader().height()) : 0);
        !s)
        return Result<vips::VImage>::failure(s.reason(), s.kind());
    // The metadata libvips leaves in the file: a TIFF's EXIF, a JPEG's comment.
    // Fields set here on the header travel with whatever decodes its pixels.
    if (loaderIs(d.loader, "tiff") && x.get_typeof("exif-data") == 0) {
        if (const std::string exif = internal::exifOfTiff(path, o.page); !exif.empty()) {
            x = x.copy();
            vips_image_set_blob_copy(x.get_image(), "exif-data", exif.data(), exif.size());
        }
    }
    // libtiff hands a big-endian file's IPTC over as 32-bit words in the
    // machine's order (the tag was once typed LONG): the records arrive with
    // each word's bytes reversed.
    if (loaderIs(d.loader, "tiff") && x.get_typeof("iptc-data") == VIPS_TYPE_BLOB) {
        size_t length = 0;
        const auto* data = static_cast<const unsigned char*>(x.get_blob("iptc-data", &length));
        if (data && length >= 4 && length % 4 == 0 && data[0] != 0x1c && data[3] == 0x1c) {
            std::string records(reinterpret_cast<const char*>(data), length);
            for (std::size_t at = 0; at < length; at += 4)
                std::reverse(records.begin() + static_cast<std::ptrdiff_t>(at),
                    records.begin() + static_cast<std::ptrdiff_t>(at + 4));
            x = x.copy();
            vips_image_set_blob_copy(x.get_image(), "iptc-data", records.data(), records.size());
        }
    }
    if (jpeg) {
        if (const std::string comment = internal::jpegComment(path); !comment.empty()) {
            x = x.copy();
            vips_image_set_blob_copy(
                x.get_image(), internal::kJpegCommentField, comment.data(), comment.size());
        }
    }
    // a JPEG at 1/8: its block averages, decoded on all cores; a file that
    // decoder does not read goes on to libjpeg below
    if (jpeg && shrink == 8) {
        if (std::optional<vips::VImage> quick = eighthOfJpeg(path, x))
            return *quick;
    }
    // a JPEG read as a stream: our reader, which hands rows over without
    // copying them through a cache
    if (sequential && jpeg && internal::canStreamJpeg(x))
        x = internal::streamJpeg(path, x, shrink, o.dataErrors);
    // a JPEG decoded whole: our reader too, into memory (as libvips would
    // below its disc threshold), so that errors in its data are told the
    // same way whether it is turned upright or read in any order
    else if (!sequential && jpeg && internal::canDecodeJpeg(x)
        && static_cast<std::uint64_t>(x.width()) * static_cast<std::uint64_t>(x.height())
                * static_cast<std::uint64_t>(x.bands())
            <= kWholeJpegInMemory)
        x = internal::streamJpeg(path, x, shrink, o.dataErrors).copy_memory();
    // a page box under a point renders as a pixel of nothing, not a page
    if (isPdf(d.loader) && (x.width() <= 1 || x.height() <= 1))
        return Result<vips::VImage>::failure("the page is too small to render (under one point)");
    if (isPdf(d.loader) && x.bands() == 4)
        x = x.flatten(
            vips::VImage::option()->set("background", std::vector<double> { 255, 255, 255 }));
    return x;
}

// The picture of a format only our own decoders read: one page each.
Result<vips::VImage> loadIlbm(const std::string& path, const Decision&, const LoadOptions& o)
{
    if (o.page != 0)
        return Result<vips::VImage>::failure("the file has only one page");
    return readIlbm(path, pixelLimit());
}

Result<vips::VImage> loadKoala(const std::string& path, const Decision&, const LoadOptions& o)
{
    if (o.page != 0)
        return Result<vips::VImage>::failure("the file has only one page");
    return readKoala(path);
}

// The header of a route that reads no header of its own: the picture is
// decoded and its size taken.
template<LoadFunction load>
Status inspectByDecoding(const std::string& path, const Decision& d, DocumentInfo& info)
{
    const Result<vips::VImage> r = load(path, d, LoadOptions {});
    if (!r)
        return Status::failure(r.reason());
    info.width = r->width();
    info.height = r->height();
    return {};
}

std::string fieldText(const vips::VImage& x, const char* field)
{
    if (x.get_typeof(field) == VIPS_TYPE_REF_STRING || x.get_typeof(field) == G_TYPE_STRING)
        return x.get_string(field);
    return {};
}

// The ASCII value of an EXIF entry, without its terminating zeros.
std::string exifText(ExifContent* content, ExifTag tag)
{
    ExifEntry* e = content ? exif_content_get_entry(content, tag) : nullptr;
    if (!e || !e->data || e->format != EXIF_FORMAT_ASCII)
        return {};
    std::string text(reinterpret_cast<const char*>(e->data), e->size);
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    return text;
}

// The date taken and the camera model of a photo's EXIF.
void exifFacts(const vips::VImage& x, DocumentInfo& info)
{
    const auto exif = internal::exifOf(x);
    if (!exif)
        return;
    info.taken = exifText(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL);
    info.camera = exifText(exif->ifd[EXIF_IFD_0], EXIF_TAG_MODEL);
}

Status inspectVips(const std::string& path, const Decision& d, DocumentInfo& info)
{
    const char* nick = vips_nickname_find(g_type_from_name(d.loader.c_str()));
    info.decoder = nick ? nick : d.loader;
    LoadOptions o;
    o.decodeNow = false;
    Result<vips::VImage> r = loadVips(path, d, o);
    if (!r)
        return Status::failure(r.reason());
    vips::VImage x = *r;
    if (countsPages(d.loader) && x.get_typeof("n-pages") != 0)
        info.pages = std::max(1, x.get_int("n-pages"));
    exifFacts(x, info);
    const bool turned = x.get_typeof("orientation") != 0 && x.get_int("orientation") >= 5
        && x.get_int("orientation") <= 8;
    info.width = turned ? x.height() : x.width();
    info.height = turned ? x.width() : x.height();
    if (isPdf(d.loader)) {
        info.title = fieldText(x, "pdf-title");
        info.author = fieldText(x, "pdf-author");
        info.subject = fieldText(x, "pdf-subject");
        info.keywords = fieldText(x, "pdf-keywords");
        info.creator = fieldText(x, "pdf-creator");
        info.producer = fieldText(x, "pdf-producer");
    }
    return {};
}

constexpr RouteInfo kRoutes[] = {
    { Route::Vips, "libvips", &loadVips, &inspectVips },
    { Route::Raw, "libraw", &loadRaw, &inspectRaw },
    { Route::Emf, "emf", &loadEmf, &inspectByDecoding<&loadEmf> },
    { Route::Magick, "magickload", &loadMagick, &inspectMagick },
    { Route::Ilbm, "ilbm", &loadIlbm, &inspectByDecoding<&loadIlbm> },
    { Route::Koala, "koala", &loadKoala, &inspectByDecoding<&loadKoala> },
};

constexpr bool everyRouteInOrder()
{
    if (std::size(kRoutes) != static_cast<std::size_t>(Route::Count))
        return false;
    for (std::size_t i = 0; i < std::size(kRoutes); ++i)
        if (kRoutes[i].route != static_cast<Route>(i) || !kRoutes[i].load || !kRoutes[i].inspect)
            return false;
    return true;
}
static_assert(everyRouteInOrder(), "one row per route, in the order of Route");

const RouteInfo* routeOf(Route route)
{
    const auto i = static_cast<std::size_t>(route);
    return i < std::size(kRoutes) ? &kRoutes[i] : nullptr;
}

// The name a user knows a file's format by, from the way it is decoded.
std::string formatName(const Decision& d)
{
    if (d.route == Route::Raw)
        return "camera raw";
    if (d.route == Route::Magick)
        return d.magick.empty() ? "picture" : d.magick;
    if (d.route == Route::Emf)
        return "EMF";
    if (d.route != Route::Vips)
        return "picture";
    static const std::pair<const char*, const char*> kNames[]
        = { { "Jpeg", "JPEG" }, { "Png", "PNG" }, { "Heif", "HEIF" }, { "Tiff", "TIFF" },
              { "Gif", "GIF" }, { "Webp", "WebP" }, { "Jxl", "JPEG XL" }, { "Jp2k", "JPEG 2000" },
              { "Pdf", "PDF" }, { "Rad", "Radiance HDR" }, { "Openexr", "EXR" }, { "Svg", "SVG" },
              { "Ppm", "PNM" }, { "Magick", "picture" } };
    for (const auto& [part, name] : kNames)
        if (d.loader.find(part) != std::string::npos)
            return name;
    return "picture";
}

// A decoder's failure as a sentence about the file, with the decoder's own
// words after it for a bug report, less the source files and line numbers
// some of them add ("@ error/pict.c/ReadPICTImage/935").
std::string decodingFailure(const Decision& d, const std::string& path, std::string library)
{
    for (std::size_t at = library.find(" @ "); at != std::string::npos; at = library.find(" @ ")) {
        std::size_t end = library.find_first_of(";\n", at);
        library.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    std::string format = formatName(d);
    if (format == "picture" && !lowerExtension(path).empty()) {
        format = lowerExtension(path);
        std::transform(format.begin(), format.end(), format.begin(),
            [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    std::string sentence = "the " + format + " data is damaged or incomplete";
    if (!library.empty())
        sentence += " (" + library + ")";
    return sentence;
}

} // namespace

std::span<const RouteInfo> loadRoutes()
{
    return kRoutes;
}

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Result<Image> load(const std::string& named, const LoadOptions& options)
{
    const std::string name = internal::displayName(named);
    const std::string path = internal::literalPath(named);
    auto fail = [&](const std::string& why, FailureKind kind = FailureKind::BadInput) {
        return Result<Image>::failure("Cannot open \"" + name + "\": " + why, kind);
    };
    if (options.page < 0)
        return fail("there is no page " + std::to_string(options.page + 1));
    Result<internal::Decision> d = internal::decide(path);
    if (!d)
        return fail(d.reason());
    try {
        const internal::RouteInfo* route = internal::routeOf(d->route);
        if (!route)
            return fail("unrecognised image file");
        const Result<vips::VImage> decoded = route->load(path, *d, options);
        if (!decoded)
            return fail(decoded.reason(), decoded.kind());
        vips::VImage x = internal::finish(internal::toSrgb8(internal::upright(*decoded)));
        if (options.decodeNow)
            x = x.copy_memory();
        return Image(x);
    } catch (const vips::VError& e) {
        return fail(internal::decodingFailure(*d, path, internal::vipsMessage(e)));
    } catch (const std::bad_alloc&) {
        vips_error_clear();
        return fail("not enough memory");
    }
}

namespace {

// Why a preview of previewWidth x previewHeight cannot stand in for a photo
// of width x height shown inside maxWidth x maxHeight: proportions more than
// 2 % from the photo's, or less than half of the photo fitted inside the box
// (a quick look may be that much smaller). Empty when it can.
std::string unfitPreview(
    int width, int height, int previewWidth, int previewHeight, int maxWidth, int maxHeight)
{
    const double shape = double(width) / height,
                 previewShape = double(previewWidth) / previewHeight;
    if (std::abs(previewShape - shape) > 0.02 * shape)
        return "its proportions differ from the photo's";
    const auto [fw, fh] = fitInside(width, height, maxWidth, maxHeight);
    if (previewWidth < (fw + 1) / 2 || previewHeight < (fh + 1) / 2)
        return "too small";
    return {};
}

Result<EmbeddedPreview> noPreview(const std::string& why)
{
    return Result<EmbeddedPreview>::failure("no embedded preview: " + why);
}

Result<EmbeddedPreview> heifPreview(const std::string& path, int maxWidth, int maxHeight)
{
    const Result<internal::Decision> d = internal::decide(path);
    if (!d || d->route != internal::Route::Vips || d->loader != "VipsForeignLoadHeifFile")
        return noPreview("not a HEIF file");
    try {
        // both opened for their headers only: nothing is decoded yet
        const vips::VImage photo = vips::VImage::new_from_file(
            path.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        const vips::VImage thumbnail = vips::VImage::new_from_file(path.c_str(),
            vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("thumbnail", true));
        const int w = photo.width(), h = photo.height();
        const int tw = thumbnail.width(), th = thumbnail.height();
        if (tw >= w && th >= h)
            return noPreview("the file holds the photo only");
        if (const std::string why = unfitPreview(w, h, tw, th, maxWidth, maxHeight); !why.empty())
            return noPreview(why);
        EmbeddedPreview preview;
        preview.image = Image(
            internal::finish(internal::toSrgb8(internal::upright(thumbnail))).copy_memory());
        // an orientation still to apply turns the photo as it turns the preview
        const bool turned = photo.get_typeof("orientation") != 0
            && photo.get_int("orientation") >= 5 && photo.get_int("orientation") <= 8;
        preview.fullWidth = turned ? h : w;
        preview.fullHeight = turned ? w : h;
        return preview;
    } catch (const vips::VError& e) {
        return noPreview(internal::vipsMessage(e)); // damaged: the photo is decoded instead
    }
}

struct BlobDeleter {
    void operator()(VipsBlob* blob) const { vips_area_unref(VIPS_AREA(blob)); }
};

// The largest preview a camera JPEG carries (jpegpreviews.h). It is stored
// as the sensor saw it, like the photo: the photo's EXIF orientation turns
// it upright, whatever orientation the preview gives itself.
Result<EmbeddedPreview> jpegPreview(const std::string& path, int maxWidth, int maxHeight)
{
    // only a file load() decodes as a JPEG: one named as a camera raw is
    // LibRaw's, and its quick look is LibRaw's too
    const Result<internal::Decision> d = internal::decide(path);
    if (!d || d->route != internal::Route::Vips || !internal::isJpeg(d->loader))
        return noPreview("not a JPEG file");
    const std::optional<internal::CameraJpeg> jpeg = internal::readCameraJpeg(path);
    if (!jpeg)
        return noPreview("the JPEG's segments cannot be read");
    if (!jpeg->preview)
        return noPreview("the JPEG carries none");
    // a photo over the limit is refused by load(), which says so
    if (!internal::checkPixelLimit(
            static_cast<std::uint64_t>(jpeg->width), static_cast<std::uint64_t>(jpeg->height)))
        return noPreview("the photo is over the pixel limit");
    const internal::StoredJpeg& stored = *jpeg->preview;
    if (stored.width >= jpeg->width && stored.height >= jpeg->height)
        return noPreview("the preview is as large as the photo");
    const bool turned = jpeg->orientation >= 5;
    const int w = turned ? jpeg->height : jpeg->width, h = turned ? jpeg->width : jpeg->height;
    const int pw = turned ? stored.height : stored.width;
    const int ph = turned ? stored.width : stored.height;
    if (const std::string why = unfitPreview(w, h, pw, ph, maxWidth, maxHeight); !why.empty())
        return noPreview(why);
    // decoded at 1/2, 1/4 or 1/8 where that still fills the box
    const auto [fw, fh] = fitInside(w, h, maxWidth, maxHeight);
    int shrink = 8;
    while (shrink > 1 && (pw / shrink < fw || ph / shrink < fh))
        shrink /= 2;
    const std::optional<std::string> bytes = internal::readStoredJpeg(path, stored);
    if (!bytes)
        return noPreview("its bytes cannot be read");
    try {
        const std::unique_ptr<VipsBlob, BlobDeleter> blob(
            vips_blob_new(nullptr, bytes->data(), bytes->size()));
        // any complaint of the decoder about the preview's data, and the
        // photo is decoded instead
        vips::VImage x = vips::VImage::jpegload_buffer(blob.get(),
            vips::VImage::option()->set("shrink", shrink)->set("fail_on", VIPS_FAIL_ON_WARNING));
        x = x.copy();
        x.set("orientation", jpeg->orientation);
        EmbeddedPreview preview;
        preview.image
            = Image(internal::finish(internal::toSrgb8(internal::upright(x))).copy_memory());
        preview.fullWidth = w;
        preview.fullHeight = h;
        return preview;
    } catch (const vips::VError& e) {
        return noPreview(internal::vipsMessage(e)); // damaged: the photo is decoded instead
    } catch (const std::bad_alloc&) {
        vips_error_clear();
        return noPreview("not enough memory");
    }
}

} // namespace

Result<EmbeddedPreview> loadEmbeddedPreview(const std::string& named, int maxWidth, int maxHeight)
{
    const std::string path = internal::literalPath(named);
    // only an ISO media file (an "ftyp" box first) can be a HEIF, and only
    // a file that begins with SOI a JPEG: every other quick look leaves
    // here, before the content checks its own load makes next
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    if (!in.read(head, sizeof head))
        return noPreview("the file is too short");
    in.close();
    if (std::string_view(head + 4, 4) == "ftyp")
        return heifPreview(path, maxWidth, maxHeight);
    if (std::string_view(head, 2) == "\xFF\xD8")
        return jpegPreview(path, maxWidth, maxHeight);
    return noPreview("neither a HEIF nor a JPEG file");
}

Result<DocumentInfo> inspect(const std::string& named)
{
    const std::string name = internal::displayName(named);
    const std::string path = internal::literalPath(named);
    auto fail = [&](const std::string& why, FailureKind kind = FailureKind::BadInput) {
        return Result<DocumentInfo>::failure("Cannot open \"" + name + "\": " + why, kind);
    };
    Result<internal::Decision> d = internal::decide(path);
    if (!d)
        return fail(d.reason());
    const internal::RouteInfo* route = internal::routeOf(d->route);
    if (!route)
        return fail("unrecognised image file");
    DocumentInfo info;
    info.decoder = route->decoder;
    try {
        if (Status s = route->inspect(path, *d, info); !s)
            return fail(s.reason(), s.kind());
        return info;
    } catch (const vips::VError& e) {
        return fail(internal::vipsMessage(e));
    }
}

} // namespace kelbrin::engine
