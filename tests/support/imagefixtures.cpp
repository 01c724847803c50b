/*
 * Builds test inputs and checks for the imaging tests. It makes synthetic pictures with libvips
 * and hand-encodes EMF, WMF and DNG byte streams. It also writes an ICC profile with Little CMS
 * and a HEIC with libheif. Other helpers run external tools and compare images. The byte-format
 * writers share the LittleEndian buffer, which appends values low byte first and can patch a
 * 32-bit value already written. Comparison, export and HEIC encoding reach the pixels of an
 * engine::Image through vipsOf.
 */
#include "support/imagefixtures.h"

#include "engine/vipsimage.h"

#include <lcms2.h>
#include <libheif/heif.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cmath>
#include <cstring>
#include <vector>

namespace kelbrin::test {

engine::Image makePicture(int width, int height, bool alpha)
{
    const vips::VImage xy = vips::VImage::xyz(width, height);
    const vips::VImage x = xy.extract_band(0);
    const vips::VImage y = xy.extract_band(1);
    const vips::VImage red = x * (255.0 / std::max(1, width - 1));
    const vips::VImage green = y * (255.0 / std::max(1, height - 1));
    // floor(x/8)+floor(y/8) mod 2 alternates between 0 and 1 every 8 pixels in each direction,
    // giving checks of 30 and 230.
    const vips::VImage blue = ((x / 8).floor() + (y / 8).floor()).remainder_const({ 2 }) * 200 + 30;
    vips::VImage img = vips::VImage::bandjoin({ red, green, blue });
    if (alpha)
        img = img.bandjoin(x * (255.0 / std::max(1, width - 1)));
    // xres and yres are in pixels per millimetre in libvips, so 72/25.4 is 72 dpi; copy_memory
    // renders the pipeline into a memory image before it is wrapped.
    img = img.cast(VIPS_FORMAT_UCHAR)
              .copy(vips::VImage::option()
                        ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                        ->set("xres", 72.0 / 25.4)
                        ->set("yres", 72.0 / 25.4))
              .copy_memory();
    return engine::Image(img);
}

bool writeWithVips(const engine::Image& image, const QString& path, const QString& options)
{
    try {
        // Options are appended to the file name, so a string like "[Q=90]" reaches the saver
        // through the libvips file-name option syntax.
        vipsOf(image).write_to_file((path + options).toUtf8().constData());
        return true;
    } catch (const vips::VError& e) {
        qWarning("vips could not write %s: %s", qPrintable(path), e.what());
        vips_error_clear();
        return false;
    }
}

QByteArray run(
    const QString& program, const QStringList& arguments, int* exitCode, bool mergeErrors)
{
    QProcess p;
    if (mergeErrors)
        p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // A program that cannot start within ten seconds reports -1 and empty output; an abnormal exit
    // is also reported as -1 below.
    if (!p.waitForStarted(10000)) {
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

QString imConvert()
{
    return QStringLiteral("/usr/bin/convert-im6.q16");
}

QString imIdentify()
{
    return QStringLiteral("/usr/bin/identify-im6.q16");
}

QString identify(const QString& path, const QString& format)
{
    return QString::fromUtf8(run(imIdentify(), { "-format", format, path })).trimmed();
}

QString vipsField(const QString& path, const QString& field)
{
    return QString::fromUtf8(run("vipsheader", { "-f", field, path })).trimmed();
}

namespace {

class LittleEndian {
public:
    // u8 keeps only the low byte, and u16 and u32 are built from it, so every value goes out least
    // significant byte first: u32(0x10000) appends 00 00 01 00.
    void u8(quint32 v) { bytes.append(char(v & 0xff)); }
    void u16(quint32 v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    void s32(qint32 v) { u32(static_cast<quint32>(v)); }
    // Overwrites four bytes already written, starting at byte offset `at`, for a field whose value
    // is known only after later data; at+3 must lie inside bytes.
    void put32(int at, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * i)) & 0xff);
    }
    QByteArray bytes;
};

} // namespace

QByteArray makeEmf(int width, int height)
{
    LittleEndian e;
    // EMR_HEADER with both extensions (108 bytes).
    e.u32(1);
    e.u32(108);
    e.s32(0);
    e.s32(0);
    e.s32(width - 1);
    e.s32(height - 1); // bounds, device units
    e.s32(0);
    e.s32(0);
    e.s32(width * 10);
    e.s32(height * 10); // frame, 0.01 mm (1 px = 0.1 mm below)
    e.u32(0x464D4520); // " EMF"
    e.u32(0x10000);
    // The offset of the byte-count field is kept so that the field can be patched once every
    // record has been appended.
    const int totalAt = e.bytes.size();
    e.u32(0); // bytes, patched
    e.u32(6); // records
    e.u16(2); // handles
    e.u16(0);
    e.u32(0);
    e.u32(0); // no description
    e.u32(0); // no palette
    e.s32(1000);
    e.s32(1000); // reference device, pixels
    e.s32(100);
    e.s32(100); // ... in millimetres
    e.u32(0);
    e.u32(0);
    e.u32(0); // no pixel format, no OpenGL
    e.u32(100000);
    e.u32(100000); // micrometres
    // White background, then a red rectangle inset by a quarter.
    auto brush = [&](quint32 colourref) {
        e.u32(39); // EMR_CREATEBRUSHINDIRECT
        e.u32(24);
        e.u32(1);
        e.u32(0); // BS_SOLID
        e.u32(colourref);
        e.u32(0);
        e.u32(37); // EMR_SELECTOBJECT
        e.u32(12);
        e.u32(1);
    };
    brush(0x00FFFFFF);
    e.u32(43); // EMR_RECTANGLE
    e.u32(24);
    e.s32(0);
    e.s32(0);
    e.s32(width - 1);
    e.s32(height - 1);
    e.u32(40); // EMR_DELETEOBJECT: the white brush goes before the red one takes its slot
    e.u32(12);
    e.u32(1);
    brush(0x000000FF); // red (COLORREF is 0x00BBGGRR)
    e.u32(43);
    e.u32(24);
    e.s32(width / 4);
    e.s32(height / 4);
    e.s32(width * 3 / 4);
    e.s32(height * 3 / 4);
    e.u32(14); // EMR_EOF
    e.u32(20);
    e.u32(0);
    e.u32(16);
    e.u32(20);
    // The size field gets the final length and the record count beside it becomes 9: the header,
    // two brushes of two records each, two rectangles, one delete and the end record.
    e.put32(totalAt, static_cast<quint32>(e.bytes.size()));
    e.put32(totalAt + 4, 9);
    return e.bytes;
}

QByteArray makeWmf(int width, int height)
{
    LittleEndian body;
    // A record's size counts 16-bit words: two for the size field, one for the function, and one
    // per parameter, so the four-parameter RECTANGLE is 7 words.
    auto record = [&](quint16 function, std::vector<quint16> params) {
        body.u32(static_cast<quint32>(3 + params.size()));
        body.u16(function);
        for (quint16 p : params)
            body.u16(p);
    };
    record(0x020B, { 0, 0 }); // SETWINDOWORG
    record(0x020C, { quint16(height), quint16(width) }); // SETWINDOWEXT
    record(0x02FC, { 0, 0x0000, 0x00FF, 0 }); // brush: blue 0x00FF0000
    record(0x012D, { 0 }); // SELECTOBJECT
    record(0x041B, { quint16(height), quint16(width), 0, 0 }); // RECTANGLE b, r, t, l
    record(0x0000, {}); // EOF
    // Brush colour: COLORREF low word = 0x0000 (R=0,G=0), high word = 0x00FF (B=255).
    LittleEndian w;
    // Placeable header.
    w.u32(0x9AC6CDD7);
    w.u16(0);
    w.u16(0);
    w.u16(0);
    w.u16(quint16(width));
    w.u16(quint16(height));
    w.u16(96);
    w.u32(0);
    quint16 checksum = 0;
    // The checksum XORs the ten little-endian 16-bit words written so far, which are the first 20
    // bytes of the placeable header.
    for (int i = 0; i < 20; i += 2)
        checksum ^= quint16(quint8(w.bytes[i]) | (quint8(w.bytes[i + 1]) << 8));
    w.u16(checksum);
    // Standard header.
    const quint32 words = 9 + static_cast<quint32>(body.bytes.size() / 2);
    w.u16(1);
    w.u16(9);
    w.u16(0x0300);
    w.u32(words);
    w.u16(1);
    w.u32(7);
    w.u16(0);
    w.bytes += body.bytes;
    return w.bytes;
}

bool writeDng(const QString& path, int width, int height)
{
    // Sensor data of a scene (red ramp, green ramp, constant blue) sampled
    // through an RGGB pattern.
    QByteArray pixels;
    // Two bytes per sensor sample, written little-endian below.
    pixels.resize(qsizetype(width) * height * 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Worked example: x=1, y=0 gives colour 1 (green); x=1, y=1 gives 3 (blue), whose
            // value 0.3 becomes 18000.
            const int colour = (y % 2) * 2 + (x % 2); // 0 R, 1 G, 2 G, 3 B
            // Red sites follow x/width, both green sites follow y/height and blue is fixed at 0.3;
            // everything is scaled to 0..60000.
            double v = colour == 0 ? double(x) / width : colour == 3 ? 0.3 : double(y) / height;
            const quint16 s = quint16(std::lround(v * 60000.0));
            const qsizetype at = (qsizetype(y) * width + x) * 2;
            pixels[at] = char(s & 0xff);
            pixels[at + 1] = char(s >> 8);
        }

    struct Entry {
        quint16 tag, type;
        quint32 count;
        QByteArray data; // little-endian values
    };
    auto shorts = [](std::initializer_list<quint16> v) {
        LittleEndian e;
        for (quint16 s : v)
            e.u16(s);
        return e.bytes;
    };
    auto longs = [](std::initializer_list<quint32> v) {
        LittleEndian e;
        for (quint32 s : v)
            e.u32(s);
        return e.bytes;
    };
    auto ascii = [](const char* s) { return QByteArray(s) + '\0'; };
    LittleEndian matrix;
    // Each of the nine values is written as a numerator followed by the denominator 10000.
    const int m[9] = { 32406, -15372, -4986, -9689, 18758, 415, 557, -2040, 10570 };
    for (int v : m) {
        matrix.s32(v);
        matrix.s32(10000);
    }
    // The file header is 8 bytes: "II", 42 and the 4-byte IFD offset, so the strip starts right
    // after it.
    const quint32 stripAt = 8; // pixels right after the header
    std::vector<Entry> entries = {
        { 254, 4, 1, longs({ 0 }) },
        { 256, 4, 1, longs({ quint32(width) }) },
        { 257, 4, 1, longs({ quint32(height) }) },
        { 258, 3, 1, shorts({ 16 }) },
        { 259, 3, 1, shorts({ 1 }) },
        { 262, 3, 1, shorts({ 32803 }) },
        { 271, 2, 8, ascii("Kelbrin") },
        { 272, 2, 5, ascii("Test") },
        { 273, 4, 1, longs({ stripAt }) },
        { 274, 3, 1, shorts({ 1 }) },
        { 277, 3, 1, shorts({ 1 }) },
        { 278, 4, 1, longs({ quint32(height) }) },
        { 279, 4, 1, longs({ quint32(pixels.size()) }) },
        { 284, 3, 1, shorts({ 1 }) },
        { 33421, 3, 2, shorts({ 2, 2 }) },
        { 33422, 1, 4, QByteArray("\x00\x01\x01\x02", 4) },
        { 50706, 1, 4, QByteArray("\x01\x04\x00\x00", 4) },
        { 50707, 1, 4, QByteArray("\x01\x01\x00\x00", 4) },
        { 50708, 2, 13, ascii("Kelbrin Test") },
        { 50717, 4, 1, longs({ 60000 }) },
        { 50721, 10, 9, matrix.bytes },
        { 50728, 5, 3, longs({ 1, 1, 1, 1, 1, 1 }) },
        { 50778, 3, 1, shorts({ 21 }) },
    };
    LittleEndian f;
    f.bytes.append("II", 2);
    f.u16(42);
    // The IFD follows the pixel data and is kept at an even offset; a pad byte is written when the
    // pixel byte count is odd.
    const quint32 ifdAt = stripAt + quint32(pixels.size()) + (pixels.size() % 2);
    f.u32(ifdAt);
    f.bytes += pixels;
    if (pixels.size() % 2)
        f.u8(0);
    // IFD, values larger than 4 bytes after it.
    quint32 extraAt = ifdAt + 2 + quint32(entries.size()) * 12 + 4;
    QByteArray extra;
    f.u16(quint16(entries.size()));
    for (const Entry& e : entries) {
        f.u16(e.tag);
        f.u16(e.type);
        f.u32(e.count);
        // Values of four bytes or fewer sit in the entry itself, zero-padded on the right:
        // shorts({16}) becomes 10 00 00 00.
        if (e.data.size() <= 4) {
            QByteArray v = e.data;
            v.resize(4, '\0');
            f.bytes += v;
        } else {
            f.u32(extraAt + quint32(extra.size()));
            extra += e.data;
            // Every out-of-line value is padded so the next one starts on an even offset.
            if (extra.size() % 2)
                extra.append('\0');
        }
    }
    // A next-IFD offset of 0 ends the chain after this single IFD.
    f.u32(0);
    f.bytes += extra;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(f.bytes) == f.bytes.size();
}

double meanDifference(const engine::Image& a, const engine::Image& b)
{
    // -1 lies outside the 0..255 range of real results, so callers can tell a shape mismatch from
    // a difference.
    if (a.width() != b.width() || a.height() != b.height() || a.bands() != b.bands())
        return -1;
    // Casting to double before subtracting keeps negative differences, which unsigned char samples
    // would lose; avg then averages over every pixel and band.
    return (vipsOf(a).cast(VIPS_FORMAT_DOUBLE) - vipsOf(b).cast(VIPS_FORMAT_DOUBLE)).abs().avg();
}

QList<double> averageColour(const engine::Image& image)
{
    QList<double> out;
    for (int b = 0; b < image.bands(); ++b)
        out << vipsOf(image).extract_band(b).avg();
    return out;
}

QString writeAdobeRgbProfile(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("adobe-rgb-1998.icc"));
    const cmsCIExyY white { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries { { 0.64, 0.33, 1.0 }, { 0.21, 0.71, 1.0 },
        { 0.15, 0.06, 1.0 } };
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    // The one gamma curve serves all three channels.
    cmsToneCurve* curves[3] = { gamma, gamma, gamma };
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    if (!profile)
        return {};
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Adobe RGB (1998) compatible");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    const bool saved = cmsSaveProfileToFile(profile, QFile::encodeName(path).constData());
    cmsCloseProfile(profile);
    // An empty string signals that the profile could not be built or saved.
    return saved ? path : QString();
}

bool writeHeicWithThumbnail(
    const QString& path, const engine::Image& picture, int orientation, int thumbnailSide)
{
    // Only the first three bands are taken, so an alpha band is dropped; write_to_memory allocates
    // the buffer that g_free releases at the end.
    const vips::VImage rgb = vipsOf(picture).extract_band(0, vips::VImage::option()->set("n", 3));
    const int w = rgb.width(), h = rgb.height();
    size_t size = 0;
    void* pixels = rgb.write_to_memory(&size);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_image_handle* handle = nullptr;
    // The && chain stops at the first failing step, and any handle left null is skipped in the
    // cleanup below.
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code
            == heif_error_Ok
        && heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, w, h, 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Rows are copied one at a time because the plane's stride may be wider than w*3 bytes.
        for (int y = 0; y < h; ++y)
            std::memcpy(plane + size_t(y) * size_t(stride),
                static_cast<const uint8_t*>(pixels) + size_t(y) * size_t(w) * 3, size_t(w) * 3);
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_encoding_options* options = heif_encoding_options_alloc();
        // The orientation value is cast directly, so the caller's 1..8 EXIF numbering passes
        // through unchanged.
        options->image_orientation = static_cast<heif_orientation>(orientation);
        ok = heif_context_encode_image(context, image, encoder, options, &handle).code
            == heif_error_Ok;
        // A thumbnail is encoded only when the main image succeeded and a positive side was asked
        // for.
        if (ok && thumbnailSide > 0) {
            heif_image_handle* thumbnail = nullptr;
            ok = heif_context_encode_thumbnail(
                     context, image, handle, encoder, options, thumbnailSide, &thumbnail)
                     .code
                == heif_error_Ok;
            if (thumbnail)
                heif_image_handle_release(thumbnail);
        }
        heif_encoding_options_free(options);
        ok = ok
            && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code
                == heif_error_Ok;
    }
    // Cleanup runs on every path, whether or not encoding succeeded.
    if (handle)
        heif_image_handle_release(handle);
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    g_free(pixels);
    return ok;
}

} // namespace kelbrin::test
