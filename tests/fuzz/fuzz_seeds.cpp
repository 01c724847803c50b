// Writes the starting inputs of a fuzz target into a folder:
//   fuzz_seeds <target> <folder>
// Every seed is made here, with the project's own writers, libvips, libexif
// or a few lines of encoder, so that no sample file needs to be kept.
#include "core/job/job.h"
#include "core/project/projectfile.h"
#include "engine/engine.h"
#include "engine/internal.h"

#include <libexif/exif-data.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// Folder every seed goes into; main sets it before any maker runs, and seed and the makers that
// need a temporary file build their paths from it.
fs::path g_folder;

// Writes the bytes as file `name` in g_folder, replacing any earlier file of that name; if the
// open or the write fails it prints the path and exits with 1, so a partial seed set cannot pass
// unnoticed.
void seed(const std::string& name, const Bytes& bytes)
{
    std::ofstream out(g_folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream's state after the write covers both a failed open and a failed write.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", (g_folder / name).c_str());
        std::exit(1);
    }
}

// Reads the whole file into a string; a file that cannot be opened gives empty bytes rather than
// an error.
Bytes fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A small picture with gradients, edges and a few saturated colours: enough
// detail that the encoders produce every kind of block.
vips::VImage picture(int width, int height, int bands = 3)
{
    // One byte per band per pixel, rows top to bottom and bands interleaved; the width is widened
    // to size_t before the product is taken.
    std::vector<unsigned char> p(static_cast<std::size_t>(width) * height * bands);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < bands; ++b) {
                // Alternates 0 and 90 over cells 5 pixels wide and 3 tall, e.g. x 5, y 0 gives (1
                // + 0) % 2 * 90 = 90, while x 0, y 0 gives 0, putting sharp steps on the gradient.
                const int edge = ((x / 5 + y / 3) % 2) * 90;
                // Horizontal ramp plus step plus 70 per band plus 3 per row, wrapped to a byte;
                // e.g. width 40, x 20, y 2, band 1: 20 * 255 / 40 = 127, step 0, so 127 + 70 + 6 =
                // 203.
                p[(static_cast<std::size_t>(y) * width + x) * bands + b]
                    = static_cast<unsigned char>((x * 255 / width + edge + b * 70 + y * 3) % 256);
            }
    // The copy tags the picture B_W when it has one band and sRGB otherwise.
    return kelbrin::engine::internal::fromPixels(p.data(), p.size(), width, height, bands)
        .copy(vips::VImage::option()->set(
            "interpretation", bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
}

// Encodes to memory with the given options and copies the blob's bytes into a string.
Bytes jpeg(const vips::VImage& x, vips::VOption* options)
{
    VipsBlob* blob = x.jpegsave_buffer(options);
    const Bytes bytes(static_cast<const char*>(VIPS_AREA(blob)->data), VIPS_AREA(blob)->length);
    // The bytes were copied above, so the blob can be released here without leaving the string
    // dangling.
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

// --- JPEG --------------------------------------------------------------------

void jpegSeeds()
{
    using vips::VImage;
    // Quality 75 with the default subsampling mode.
    seed("baseline-420.jpg", jpeg(picture(40, 24), VImage::option()->set("Q", 75)));
    // Subsampling off keeps full-resolution chroma; 33 x 17 is not a multiple of the block size,
    // so the right and bottom blocks are partial.
    seed("baseline-444-odd.jpg",
        jpeg(picture(33, 17),
            VImage::option()->set("Q", 95)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF)));
    // A one-band picture, so the JPEG is greyscale.
    seed("grey.jpg", jpeg(picture(29, 31, 1), VImage::option()->set("Q", 80)));
    seed("progressive.jpg",
        jpeg(picture(48, 40), VImage::option()->set("interlace", true)->set("Q", 85)));
    // Restart markers at a short interval, so the stream has many of them.
    seed("restarts.jpg",
        jpeg(picture(64, 48), VImage::option()->set("restart_interval", 2)->set("Q", 70)));
    seed("optimised.jpg", jpeg(picture(37, 23), VImage::option()->set("optimize_coding", true)));
    // tall enough for many strips, and for the scaled decodes
    seed("tall.jpg", jpeg(picture(96, 200), VImage::option()->set("Q", 60)));
    const Bytes whole = jpeg(picture(64, 64), VImage::option()->set("Q", 75));
    // Keeps the first two thirds of a whole JPEG, so the stream stops partway through and before
    // its end marker.
    seed("truncated.jpg", whole.substr(0, whole.size() * 2 / 3));
    // upright only once turned: the stream is not used for it
    VImage turned = picture(24, 16);
    // Orientation 6 is set only as metadata; the pixels stay as drawn.
    turned.set("orientation", 6);
    seed("orientation-6.jpg", jpeg(turned, VImage::option()));
}

// --- IFF ---------------------------------------------------------------------

Bytes be16(unsigned v)
{
    // Two bytes, high first: 0x1234 gives 0x12, 0x34; bits above the low 16 are dropped.
    return { static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff) };
}

Bytes be32(std::uint32_t v)
{
    return be16(v >> 16) + be16(v & 0xffff);
}

// Exactly four bytes of `id`, the big-endian length of the data without padding, the data, then
// one zero byte when the length is odd so the next chunk starts at an even offset; 5 bytes of data
// make a 14-byte chunk.
Bytes chunk(const char* id, const Bytes& data)
{
    Bytes c = Bytes(id, 4) + be32(static_cast<std::uint32_t>(data.size())) + data;
    if (data.size() % 2)
        c.push_back('\0');
    return c;
}

// ByteRun1: runs of three or more equal bytes repeated, the rest literal.
Bytes byteRun1(const Bytes& row)
{
    Bytes out;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t run = 1;
        // Counts equal bytes from i, at most 128, the longest run one control byte can express.
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            // Control byte 1 - run, e.g. -4 for a run of 5, then the byte once; a decoder repeats
            // it run times.
            out.push_back(static_cast<char>(1 - static_cast<int>(run)));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        std::size_t literal = 0;
        // A literal stretch ends just before three equal bytes begin, at 128 bytes, or at the
        // row's end; a mere pair stays literal.
        while (i + literal < row.size() && literal < 128
            && !(i + literal + 2 < row.size() && row[i + literal] == row[i + literal + 1]
                && row[i + literal] == row[i + literal + 2]))
            ++literal;
        // Control byte literal - 1; literal is at least 1, since three equal bytes at i would have
        // been taken as a run above. For "AABBBC" the output is 1 A A, -2 B, 0 C.
        out.push_back(static_cast<char>(literal - 1));
        out.append(row, i, literal);
        i += literal;
    }
    return out;
}

// Describes one seed picture: ilbm turns it into the BMHD, CMAP and CAMG chunks and the BODY
// layout.
struct Iff {
    bool chunky = false; // "PBM " rather than "ILBM"
    int width = 0;
    int height = 0;
    int planes = 0;
    int masking = 0; // 1: a mask plane follows the colour planes
    bool packed = false;
    // Written as a CAMG chunk only when nonzero.
    std::uint32_t camg = 0;
    int colours = 0; // entries in the colour map, 0 for none
};

// The value of the pixel at x, y: a pattern with runs (for ByteRun1) and
// every bit in use.
std::uint32_t ilbmValue(const Iff& f, int x, int y)
{
    // E.g. x 4, y 1: 1 * 37 + 11 + 4 % 7 = 52, which 4 planes mask to 52 & 15 = 4.
    const std::uint32_t v = static_cast<std::uint32_t>((x / 3) * 37 + y * 11 + (x * y) % 7);
    // At 32 planes the mask would need a shift by 32, so the value is multiplied instead to reach
    // the upper bits.
    return f.planes >= 32 ? v * 0x01030507u : v & ((1u << f.planes) - 1);
}

Bytes ilbm(const Iff& f)
{
    // Width and height, a zero position, planes, masking, compression flag, a pad byte, a zero
    // word, two bytes of 1, then the page size taken as the picture size.
    Bytes bmhd = be16(f.width) + be16(f.height) + be16(0) + be16(0);
    bmhd += static_cast<char>(f.planes);
    bmhd += static_cast<char>(f.masking);
    bmhd += static_cast<char>(f.packed ? 1 : 0);
    bmhd += '\0'; // pad
    bmhd += be16(0) + '\x01' + '\x01' + be16(f.width) + be16(f.height);
    Bytes cmap;
    // Three bytes per entry with the low nibble cleared: entry 3, green gives 3 * 93 = 0x117,
    // masked to 0x10.
    for (int i = 0; i < f.colours; ++i)
        for (int k = 0; k < 3; ++k)
            cmap.push_back(static_cast<char>((i * (53 + k * 40)) & 0xf0));

    Bytes body;
    // Each plane row is padded to whole 16-bit words: width 21 needs 2 words, so 4 bytes.
    const std::size_t planeBytes = static_cast<std::size_t>((f.width + 15) / 16) * 2;
    for (int y = 0; y < f.height; ++y) {
        std::vector<Bytes> rows;
        if (f.chunky) {
            // Chunky rows are padded to an even length: width 13 gives 14 bytes.
            Bytes row(static_cast<std::size_t>(f.width + (f.width & 1)), '\0');
            for (int x = 0; x < f.width; ++x)
                row[static_cast<std::size_t>(x)] = static_cast<char>(ilbmValue(f, x, y));
            rows.push_back(row);
        } else {
            // For each line, one row per colour plane, then the mask row when masking is 1.
            for (int p = 0; p < f.planes + (f.masking == 1 ? 1 : 0); ++p) {
                Bytes row(planeBytes, '\0');
                for (int x = 0; x < f.width; ++x) {
                    const bool bit
                        = p < f.planes ? (ilbmValue(f, x, y) >> p) & 1 : (x + y) % 5 != 0;
                    if (bit)
                        row[static_cast<std::size_t>(x >> 3)] |= static_cast<char>(0x80 >> (x & 7));
                }
                rows.push_back(row);
            }
        }
        for (const Bytes& row : rows)
            body += f.packed ? byteRun1(row) : row;
    }
    Bytes form = Bytes(f.chunky ? "PBM " : "ILBM") + chunk("BMHD", bmhd);
    if (f.colours)
        form += chunk("CMAP", cmap);
    if (f.camg)
        form += chunk("CAMG", be32(f.camg));
    form += chunk("BODY", body);
    // The FORM length counts the type and the chunks but not FORM's own eight header bytes.
    return "FORM" + be32(static_cast<std::uint32_t>(form.size())) + form;
}

void ilbmSeeds()
{
    // name, chunky, width, height, planes, masking, packed, CAMG, colours
    const std::pair<const char*, Iff> seeds[] = {
        { "planes-4.iff", { false, 21, 9, 4, 0, false, 0, 16 } },
        { "planes-8-packed.iff", { false, 33, 7, 8, 0, true, 0, 256 } },
        { "planes-5-mask-grey.iff", { false, 17, 5, 5, 1, true, 0, 0 } },
        { "planes-1.iff", { false, 19, 4, 1, 0, false, 0, 2 } },
        { "ehb.iff", { false, 20, 6, 6, 0, true, 0x80, 32 } },
        { "ham6.iff", { false, 24, 6, 6, 0, true, 0x800, 16 } },
        { "ham8.iff", { false, 24, 6, 8, 0, false, 0x800, 64 } },
        { "deep-24.iff", { false, 18, 5, 24, 0, true, 0, 0 } },
        { "deep-32.iff", { false, 9, 4, 32, 0, false, 0, 0 } },
        { "pbm-odd.lbm", { true, 13, 6, 8, 0, true, 0, 256 } },
        { "pbm-plain.lbm", { true, 16, 3, 8, 0, false, 0, 0 } },
    };
    for (const auto& [name, f] : seeds)
        seed(name, ilbm(f));
}

// --- Koala -------------------------------------------------------------------

void koalaSeeds()
{
    // load address, bitmap, screen and colour memory, background; a few
    // savers pad the file
    for (const std::size_t size : { 10003, 10010 }) {
        // Zero-filled, so the bytes past 10002 in the padded seed stay zero.
        Bytes koala(size, '\0');
        // Only the second byte of the load address is set; the first stays zero.
        koala[1] = 0x60;
        // 8000 bitmap bytes, each i * 37 cut to a byte.
        for (std::size_t i = 2; i < 8002; ++i)
            koala[i] = static_cast<char>(i * 37);
        // 2000 bytes, screen then colour memory, each i * 11 cut to a byte.
        for (std::size_t i = 8002; i < 10002; ++i)
            koala[i] = static_cast<char>(i * 11);
        // The background byte at offset 10002: the last byte of the 10003-byte seed; in the
        // 10010-byte one seven zero bytes follow.
        koala[10002] = 6;
        seed("koala-" + std::to_string(size) + ".koa", koala);
    }
}

// --- Photo CD ------------------------------------------------------------------

void photoCdSeeds()
{
    kelbrin::engine::loadFormatModules();
    const fs::path file = g_folder / "written.pcd";
    // Written through ImageMagick to a temporary file, read back, then removed so only seeds stay
    // in the folder.
    picture(96, 64).magicksave(file.c_str(), vips::VImage::option()->set("format", "PCD"));
    Bytes pcd = fileBytes(file);
    fs::remove(file);
    // The read goes no further than the smallest picture: the header's three
    // sectors, one skipped, then 192 x 128 pixels of luma and half-size
    // chroma.
    pcd.resize(std::min<std::size_t>(pcd.size(), 4 * 0x800 + 192 * 128 * 3 / 2));
    seed("base-16.pcd", pcd);
    // the header's rotation: a quarter turn either way
    for (const int rotate : { 1, 3 }) {
        Bytes turned = pcd;
        // Replaces only the low two bits of that byte with the turn and keeps the rest.
        turned[0x0e02] = static_cast<char>((turned[0x0e02] & ~3) | rotate);
        seed("rotated-" + std::to_string(rotate) + ".pcd", turned);
    }
    // Half of the cut file, so the read runs out of data before its end.
    seed("truncated.pcd", pcd.substr(0, pcd.size() / 2));
}

// --- EXIF for TIFF -------------------------------------------------------------

struct ExifBlock {
    // Owns one ExifData for its whole lifetime and releases it on destruction.
    ExifData* data = exif_data_new();
    ~ExifBlock() { exif_data_unref(data); }

    ExifEntry* add(ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned components)
    {
        // Each entry gets a zeroed buffer of its format's size times its components, e.g. three
        // rationals take 24 bytes, and is added to the IFD; the local reference is dropped
        // afterwards, leaving the IFD's own to keep the returned pointer valid.
        ExifEntry* e = exif_entry_new();
        e->tag = tag;
        e->format = format;
        e->components = components;
        e->size = exif_format_get_size(format) * components;
        e->data = static_cast<unsigned char*>(std::calloc(e->size, 1));
        exif_content_add_entry(data->ifd[ifd], e);
        exif_entry_unref(e);
        return e;
    }
    void text(ExifIfd ifd, ExifTag tag, const char* value)
    {
        // The component count includes the terminator, which the memcpy copies too.
        ExifEntry* e
            = add(ifd, tag, EXIF_FORMAT_ASCII, static_cast<unsigned>(std::strlen(value) + 1));
        std::memcpy(e->data, value, e->size);
    }
    void bytes(ExifIfd ifd, ExifTag tag, ExifFormat format, const Bytes& value)
    {
        ExifEntry* e = add(ifd, tag, format, static_cast<unsigned>(value.size()));
        std::memcpy(e->data, value.data(), e->size);
    }
    void shorts(ExifIfd ifd, ExifTag tag, std::vector<ExifShort> values)
    {
        ExifEntry* e = add(ifd, tag, EXIF_FORMAT_SHORT, static_cast<unsigned>(values.size()));
        // Numbers are written in the block's current byte order, so the order must be set before
        // any numeric entry is added, as exifBlock does.
        for (std::size_t i = 0; i < values.size(); ++i)
            exif_set_short(e->data + 2 * i, order(), values[i]);
    }
    void longs(ExifIfd ifd, ExifTag tag, std::vector<ExifLong> values)
    {
        ExifEntry* e = add(ifd, tag, EXIF_FORMAT_LONG, static_cast<unsigned>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            exif_set_long(e->data + 4 * i, order(), values[i]);
    }
    void rationals(ExifIfd ifd, ExifTag tag, std::vector<ExifRational> values)
    {
        ExifEntry* e = add(ifd, tag, EXIF_FORMAT_RATIONAL, static_cast<unsigned>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            exif_set_rational(e->data + 8 * i, order(), values[i]);
    }
    void srational(ExifIfd ifd, ExifTag tag, ExifSRational value)
    {
        exif_set_srational(add(ifd, tag, EXIF_FORMAT_SRATIONAL, 1)->data, order(), value);
    }
    ExifByteOrder order() const { return exif_data_get_byte_order(data); }

    Bytes saved()
    {
        unsigned char* buffer = nullptr;
        unsigned int length = 0;
        // libexif allocates the buffer; it is copied into a string and then freed here.
        exif_data_save_data(data, &buffer, &length);
        const Bytes out(reinterpret_cast<const char*>(buffer), length);
        std::free(buffer);
        return out;
    }
};

Bytes exifBlock(ExifByteOrder order, bool texts, bool gps)
{
    ExifBlock b;
    // Set first, since the numeric entries below are encoded in this order.
    exif_data_set_byte_order(b.data, order);
    if (texts) {
        b.text(EXIF_IFD_0, EXIF_TAG_MAKE, "Fuzzcam");
        b.text(EXIF_IFD_0, EXIF_TAG_MODEL, "Seed One");
        b.text(EXIF_IFD_0, EXIF_TAG_ARTIST, "A. Photographer");
        b.text(EXIF_IFD_0, EXIF_TAG_COPYRIGHT, "(c) nobody");
        b.text(EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION, "a seed for the EXIF writer");
        b.text(EXIF_IFD_0, EXIF_TAG_DATE_TIME, "2024:05:06 07:08:09");
    }
    b.shorts(EXIF_IFD_0, EXIF_TAG_ORIENTATION, { 1 });
    b.rationals(EXIF_IFD_0, EXIF_TAG_X_RESOLUTION, { { 300, 1 } });
    b.rationals(EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, { { 1, 125 } });
    b.rationals(EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, { { 28, 10 } });
    b.shorts(EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, { 200 });
    b.text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "2024:05:06 07:08:09");
    b.srational(EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_BIAS_VALUE, { -1, 3 });
    // X dimension as a LONG and Y as a SHORT, so both forms occur.
    b.longs(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, { 4000 });
    b.shorts(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, { 3000 });
    b.bytes(EXIF_IFD_EXIF, EXIF_TAG_EXIF_VERSION, EXIF_FORMAT_UNDEFINED, "0231");
    // An 8-byte character-code prefix then the text, 8 + 9 = 17 bytes; the length is given because
    // the embedded zeros would end a C string.
    b.bytes(EXIF_IFD_EXIF, EXIF_TAG_USER_COMMENT, EXIF_FORMAT_UNDEFINED,
        Bytes("ASCII\0\0\0a comment", 17));
    b.bytes(EXIF_IFD_EXIF, EXIF_TAG_MAKER_NOTE, EXIF_FORMAT_UNDEFINED,
        Bytes("maker's own bytes, opaque to everyone else"));
    b.text(EXIF_IFD_INTEROPERABILITY, EXIF_TAG_INTEROPERABILITY_INDEX, "R98");
    if (gps) {
        b.bytes(EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_VERSION_ID), EXIF_FORMAT_BYTE,
            Bytes("\2\3\0\0", 4));
        b.text(EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF), "N");
        // Degrees, minutes, and seconds given in hundredths.
        b.rationals(EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE),
            { { 52, 1 }, { 31, 1 }, { 1234, 100 } });
        b.rationals(EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_ALTITUDE), { { 345, 10 } });
    }
    return b.saved();
}

void tiffExifSeeds()
{
    seed("intel-gps.exif", exifBlock(EXIF_BYTE_ORDER_INTEL, true, true));
    seed("motorola-gps.exif", exifBlock(EXIF_BYTE_ORDER_MOTOROLA, true, true));
    seed("intel.exif", exifBlock(EXIF_BYTE_ORDER_INTEL, true, false));
    seed("motorola-bare.exif", exifBlock(EXIF_BYTE_ORDER_MOTOROLA, false, false));
    // a PNG's eXIf chunk holds the block without the "Exif" header
    seed("no-header.exif", exifBlock(EXIF_BYTE_ORDER_INTEL, true, true).substr(6));
}

// TIFF files as the TIFF writer makes them from a photo with EXIF: a main
// directory with the camera tags and pointers to the EXIF and GPS directories.
void tiffExifReadSeeds()
{
    // One temporary path reused by every page written below and removed at the end.
    const fs::path path = g_folder / "written.tif.tmp";
    for (const auto& [name, exif] :
        { std::pair { "gps.tif", exifBlock(EXIF_BYTE_ORDER_INTEL, true, true) },
            { "from-motorola.tif", exifBlock(EXIF_BYTE_ORDER_MOTOROLA, true, false) } }) {
        vips::VImage x = picture(9, 6);
        // The EXIF bytes are copied onto the picture as its "exif-data" blob, which the TIFF
        // writer reads.
        vips_image_set_blob_copy(x.get_image(), "exif-data", exif.data(), exif.size());
        // A single uncompressed page; failure stops the run with the writer's reason.
        const kelbrin::engine::Status written
            = kelbrin::engine::internal::writeTiff({ kelbrin::engine::Image(x) }, path.string(),
                kelbrin::engine::TiffCompression::None, 90);
        if (!written) {
            std::fprintf(stderr, "cannot write a TIFF seed: %s\n", written.reason().c_str());
            std::exit(1);
        }
        seed(name, fileBytes(path));
    }
    fs::remove(path);
}

// --- project files and INI -----------------------------------------------------

void projectSeeds()
{
    using namespace kelbrin;
    Job job;
    job.settings = JobSettings::startupDefaults(QStringLiteral("/out"));
    // Two photos, one with a space in its path.
    job.photos << PhotoEntry::fromPath(QStringLiteral("/pics/a.jpg"))
               << PhotoEntry::fromPath(QStringLiteral("/pics/b c.tiff"));
    // Three filters, the second with its third field false.
    job.chain << FilterEntry { QStringLiteral("Blur"), QStringLiteral("3"), true }
              << FilterEntry { QStringLiteral("Sepia"), QStringLiteral("0"), false }
              << FilterEntry { QStringLiteral("Watermark Text"),
                     QStringLiteral("(c) Me;Arial;12;0;RightBottom"), true };
    const auto text = projectFileText(job);
    if (!text.ok()) {
        std::fprintf(stderr, "cannot make a project file\n");
        std::exit(1);
    }
    seed("written.kbpj",
        Bytes(text.value().constData(), static_cast<std::size_t>(text.value().size())));
    // A zero-length project file.
    seed("empty.kbpj", {});
}

} // namespace

int main(int argc, char** argv)
{
    // Targets that read the same kind of input share one maker: both JPEG targets, and the project
    // and INI targets.
    const std::map<std::string, std::function<void()>> makers = {
        { "fuzz_jpegstream", jpegSeeds },
        { "fuzz_jpegeighth", jpegSeeds },
        { "fuzz_ilbm", ilbmSeeds },
        { "fuzz_koala", koalaSeeds },
        { "fuzz_photocd", photoCdSeeds },
        { "fuzz_tiffexif", tiffExifSeeds },
        { "fuzz_tiffexifread", tiffExifReadSeeds },
        { "fuzz_project", projectSeeds },
        { "fuzz_ini", projectSeeds },
    };
    // Exit code 2 marks a usage error, 1 a failure while making seeds.
    if (argc != 3 || !makers.count(argv[1])) {
        std::fprintf(stderr, "usage: %s <fuzz target> <folder>\n", argv[0]);
        return 2;
    }
    // Started before any maker runs, since every maker uses libvips.
    const kelbrin::engine::Status started = kelbrin::engine::initialise(argv[0]);
    if (!started) {
        std::fprintf(stderr, "the imaging engine failed to start: %s\n", started.reason().c_str());
        return 1;
    }
    g_folder = argv[2];
    // Makes the folder and any missing parents; an existing folder is fine.
    fs::create_directories(g_folder);
    try {
        // Only libvips errors are caught and reported; other exceptions end the program uncaught.
        makers.at(argv[1])();
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
