// WebP, AVIF, HEIC and JPEG XL writers.
//
// WebP is written with libwebp, HEIC and AVIF with libheif directly:
// libvips cannot choose the HEVC encoder's preset, and at its default preset
// a 2-megapixel photo takes seconds. JPEG XL is written with libjxl directly:
// the libvips saver of Debian 12 writes neither EXIF nor XMP into it.
// Every writer keeps alpha, and writes the ICC profile, EXIF and XMP the image
// still carries (EXIF with the pixel size of the file written).
#include "engine/convert.h"
#include "engine/internal.h"
#include "engine/internal_impl.h"
#include "engine/rounding.h"
#include "engine/save.h"

#include <jxl/encode.h>
#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace kelbrin::engine {

namespace {

using Bytes = std::vector<unsigned char>;

Status noImage()
{
    return Status::failure("there is no image to save");
}

// 8-bit sRGB, three channels or four with alpha.
vips::VImage rgbOrRgba(const vips::VImage& image)
{
    vips::VImage x = image;
    if (x.bands() < 3)
        x = x.colourspace(VIPS_INTERPRETATION_sRGB);
    if (x.bands() > 4)
        x = x.extract_band(0, vips::VImage::option()->set("n", 4));
    if (x.format() != VIPS_FORMAT_UCHAR)
        x = x.cast(VIPS_FORMAT_UCHAR);
    return x;
}

Bytes blobOf(const vips::VImage& x, const char* field)
{
    if (x.get_typeof(field) == 0)
        return {};
    size_t size = 0;
    const void* data = x.get_blob(field, &size);
    if (!data || size == 0)
        return {};
    const auto* p = static_cast<const unsigned char*>(data);
    return Bytes(p, p + size);
}

void setNumber(ExifEntry* entry, ExifByteOrder order, std::uint32_t value)
{
    if (!entry || !entry->data)
        return;
    if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2)
        exif_set_short(
            entry->data, order, static_cast<ExifShort>(std::min<std::uint32_t>(value, 0xffff)));
    else if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4)
        exif_set_long(entry->data, order, value);
}

// The entry of `tag` in `content`, made with its default value when missing.
ExifEntry* entryOf(ExifContent* content, ExifTag tag)
{
    if (ExifEntry* e = exif_content_get_entry(content, tag))
        return e;
    ExifEntry* e = exif_entry_new();
    if (!e)
        return nullptr;
    exif_content_add_entry(content, e);
    exif_entry_initialize(e, tag);
    exif_entry_unref(e);
    return exif_content_get_entry(content, tag);
}

// The image's EXIF ("Exif\0\0" and the TIFF structure) brought up to date as
// the JPEG saver does: the pixel size and resolution of the file written,
// orientation 1 (the pixels are upright), no thumbnail (it would show the
// photo before filtering). A photo without EXIF gets the few entries that
// carry its resolution, which these formats have no other place for.
Bytes exifFor(const vips::VImage& x)
{
    std::unique_ptr<ExifData, internal::ExifDeleter> exif = internal::exifOf(x);
    if (!exif)
        exif.reset(exif_data_new());
    if (!exif)
        return {};
    const ExifByteOrder order = exif_data_get_byte_order(exif.get());
    ExifContent* ifd0 = exif->ifd[EXIF_IFD_0];
    ExifContent* ifd1 = exif->ifd[EXIF_IFD_1];
    while (ifd1 && ifd1->count > 0)
        exif_content_remove_entry(ifd1, ifd1->entries[0]);
    exif->size = 0; // the thumbnail's bytes are not written
    ExifContent* main = exif->ifd[EXIF_IFD_EXIF];
    setNumber(
        entryOf(main, EXIF_TAG_PIXEL_X_DIMENSION), order, static_cast<std::uint32_t>(x.width()));
    setNumber(
        entryOf(main, EXIF_TAG_PIXEL_Y_DIMENSION), order, static_cast<std::uint32_t>(x.height()));
    setNumber(exif_content_get_entry(ifd0, EXIF_TAG_ORIENTATION), order, 1);
    const auto setResolution = [&](ExifTag tag, double pixelsPerMm) {
        ExifEntry* e = entryOf(ifd0, tag);
        if (e && e->data && e->format == EXIF_FORMAT_RATIONAL && e->size >= 8 && pixelsPerMm > 0)
            exif_set_rational(e->data, order,
                ExifRational { roundedTo<ExifLong>(pixelsPerMm * 25.4 * 100), 100 });
    };
    setResolution(EXIF_TAG_X_RESOLUTION, x.xres());
    setResolution(EXIF_TAG_Y_RESOLUTION, x.yres());
    setNumber(entryOf(ifd0, EXIF_TAG_RESOLUTION_UNIT), order, 2); // inches
    unsigned char* out = nullptr;
    unsigned int size = 0;
    exif_data_save_data(exif.get(), &out, &size);
    if (!out)
        return {};
    Bytes result(out, out + size);
    std::free(out);
    return result;
}

// The TIFF structure of EXIF data, past any "Exif\0\0" header.
std::size_t tiffHeaderAt(const Bytes& exif)
{
    for (std::size_t i = 0; i + 4 <= exif.size() && i < 16; ++i) {
        if ((exif[i] == 'I' && exif[i + 1] == 'I' && exif[i + 2] == 42 && exif[i + 3] == 0)
            || (exif[i] == 'M' && exif[i + 1] == 'M' && exif[i + 2] == 0 && exif[i + 3] == 42))
            return i;
    }
    return exif.size();
}

// --- WebP ------------------------------------------------------------------

struct MuxDeleter {
    void operator()(WebPMux* m) const { WebPMuxDelete(m); }
};

struct PictureDeleter {
    void operator()(WebPPicture* p) const { WebPPictureFree(p); }
};

// A WebP chunk's payload from bytes.
WebPData chunkOf(const Bytes& bytes, std::size_t from = 0)
{
    return WebPData { bytes.data() + from, bytes.size() - from };
}

// libwebp directly rather than through libvips: lossless must keep the colour
// under transparent pixels too ("exact"), and the EXIF chunk holds the bare
// TIFF structure, without the "Exif" header libvips leaves on it.
Status writeWebp(const vips::VImage& image, const std::string& path, int quality, bool lossless)
{
    const vips::VImage x = rgbOrRgba(image);
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return Status::failure("the WebP encoder cannot be started");
    config.quality = static_cast<float>(std::clamp(quality, 1, 100));
    config.lossless = lossless ? 1 : 0;
    config.exact = lossless ? 1 : 0;
    config.method = lossless ? kWebpLosslessEffort : kWebpEffort;
    if (!WebPValidateConfig(&config))
        return Status::failure("the WebP settings are not valid");

    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return Status::failure("the WebP encoder cannot be started");
    std::unique_ptr<WebPPicture, PictureDeleter> owned(&picture);
    picture.use_argb = 1;
    picture.width = x.width();
    picture.height = x.height();
    {
        const internal::Pixels px = internal::pixelsOf(x);
        const int stride = px.width * px.bands;
        const int imported = px.bands == 4 ? WebPPictureImportRGBA(&picture, px.data.get(), stride)
                                           : WebPPictureImportRGB(&picture, px.data.get(), stride);
        if (!imported)
            return Status::failure("not enough memory");
    }
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool encoded = WebPEncode(&config, &picture) != 0;
    const Bytes bitstream(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    if (!encoded)
        return Status::failure("the image cannot be encoded as WebP (error "
            + std::to_string(static_cast<int>(picture.error_code)) + ")");

    const WebPData input = chunkOf(bitstream);
    std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&input, 1));
    if (!mux)
        return Status::failure("the WebP file cannot be assembled");
    const Bytes icc = blobOf(x, "icc-profile-data");
    const Bytes exif = exifFor(x);
    const Bytes xmp = blobOf(x, "xmp-data");
    const std::size_t tiffAt = tiffHeaderAt(exif);
    bool ok = true;
    if (!icc.empty()) {
        const WebPData chunk = chunkOf(icc);
        ok = ok && WebPMuxSetChunk(mux.get(), "ICCP", &chunk, 1) == WEBP_MUX_OK;
    }
    if (tiffAt < exif.size()) {
        const WebPData chunk = chunkOf(exif, tiffAt);
        ok = ok && WebPMuxSetChunk(mux.get(), "EXIF", &chunk, 1) == WEBP_MUX_OK;
    }
    if (!xmp.empty()) {
        const WebPData chunk = chunkOf(xmp);
        ok = ok && WebPMuxSetChunk(mux.get(), "XMP ", &chunk, 1) == WEBP_MUX_OK;
    }
    WebPData output { nullptr, 0 };
    if (!ok || WebPMuxAssemble(mux.get(), &output) != WEBP_MUX_OK)
        return Status::failure("the metadata cannot be stored in the WebP file");
    const std::string bytes(reinterpret_cast<const char*>(output.bytes), output.size);
    WebPDataClear(&output);
    return internal::writeBytes(path, bytes);
}

// --- HEIF ------------------------------------------------------------------

struct HeifContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HeifEncoderDeleter {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
struct HeifImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct HeifOptionsDeleter {
    void operator()(heif_encoding_options* o) const { heif_encoding_options_free(o); }
};

Status heifFailure(const char* what, const heif_error& e)
{
    std::string text = what;
    if (e.message && *e.message) {
        text += ": ";
        text += e.message;
    }
    return Status::failure(text);
}

const char* codecName(HeifCodec codec)
{
    return codec == HeifCodec::Hevc ? "HEVC" : "AV1";
}

Status writeHeif(const vips::VImage& image, const std::string& path, int quality, HeifCodec codec)
{
    const vips::VImage x = rgbOrRgba(image);
    const bool alpha = x.bands() == 4;
    const heif_compression_format format
        = codec == HeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1;

    std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
    heif_encoder* rawEncoder = nullptr;
    if (heif_error e = heif_context_get_encoder_for_format(context.get(), format, &rawEncoder);
        e.code != heif_error_Ok || !rawEncoder)
        return Status::failure(std::string("no ") + codecName(codec)
            + " encoder is installed (libheif has no plugin for it)");
    std::unique_ptr<heif_encoder, HeifEncoderDeleter> encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), std::clamp(quality, 1, 100));
    // The fastest settings that still give photo quality: a batch saves many
    // photos, and the slower presets of both encoders cost many times the
    // time for a few per cent of file size.
    if (codec == HeifCodec::Hevc)
        heif_encoder_set_parameter_string(encoder.get(), "preset", kHeicPreset);
    else
        heif_encoder_set_parameter_integer(encoder.get(), "speed", kAvifSpeed);

    heif_image* rawImage = nullptr;
    if (heif_error e = heif_image_create(x.width(), x.height(), heif_colorspace_RGB,
            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage);
        e.code != heif_error_Ok)
        return heifFailure("the image cannot be prepared", e);
    std::unique_ptr<heif_image, HeifImageDeleter> picture(rawImage);
    if (heif_error e
        = heif_image_add_plane(picture.get(), heif_channel_interleaved, x.width(), x.height(), 8);
        e.code != heif_error_Ok)
        return heifFailure("the image cannot be prepared", e);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    {
        const internal::Pixels px = internal::pixelsOf(x);
        const std::size_t rowBytes = static_cast<std::size_t>(px.width) * px.bands;
        for (int y = 0; y < px.height; ++y)
            std::memcpy(plane + static_cast<std::size_t>(y) * stride, px.row(y), rowBytes);
    }
    if (const Bytes icc = blobOf(x, "icc-profile-data"); !icc.empty())
        heif_image_set_raw_color_profile(picture.get(), "prof", icc.data(), icc.size());

    std::unique_ptr<heif_encoding_options, HeifOptionsDeleter> options(
        heif_encoding_options_alloc());
    heif_image_handle* rawHandle = nullptr;
    if (heif_error e = heif_context_encode_image(
            context.get(), picture.get(), encoder.get(), options.get(), &rawHandle);
        e.code != heif_error_Ok)
        return heifFailure("the image cannot be encoded", e);
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle(rawHandle);

    if (const Bytes exif = exifFor(x); !exif.empty())
        heif_context_add_exif_metadata(
            context.get(), handle.get(), exif.data(), static_cast<int>(exif.size()));
    if (const Bytes xmp = blobOf(x, "xmp-data"); !xmp.empty())
        heif_context_add_XMP_metadata(
            context.get(), handle.get(), xmp.data(), static_cast<int>(xmp.size()));

    // into memory, then to the file with every write checked: libheif's own
    // file writer does not report a full disk
    std::string bytes;
    heif_writer writer { 1, [](heif_context*, const void* data, size_t size, void* userdata) {
                            static_cast<std::string*>(userdata)->append(
                                static_cast<const char*>(data), size);
                            return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
                        } };
    if (heif_error e = heif_context_write(context.get(), &writer, &bytes); e.code != heif_error_Ok)
        return heifFailure("the file cannot be assembled", e);
    return internal::writeBytes(path, bytes);
}

// --- JPEG XL -----------------------------------------------------------------

struct JxlDeleter {
    void operator()(JxlEncoder* e) const { JxlEncoderDestroy(e); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The Butteraugli distance of a quality 1..100: 1.0 ("visually lossless") at
// 90, 0.1 at 100, growing quickly under 30.
float jxlDistance(int quality)
{
    const int q = std::clamp(quality, 1, 100);
    if (q >= 30)
        return 0.1f + static_cast<float>(100 - q) * 0.09f;
    return 6.4f + static_cast<float>(std::pow(2.5, (30 - q) / 5.0) / 6.25);
}

// foreignProfile: the ICC profile describes a space other than sRGB. An sRGB
// profile is stored as the format's own sRGB code: converting through the
// profile would cost the encoder several times its own time.
Status writeJxl(const vips::VImage& image, const std::string& path, int quality, bool lossless,
    bool foreignProfile)
{
    const vips::VImage x = rgbOrRgba(image);
    const bool alpha = x.bands() == 4;
    const Bytes icc = foreignProfile ? blobOf(x, "icc-profile-data") : Bytes();
    const Bytes exif = exifFor(x);
    const Bytes xmp = blobOf(x, "xmp-data");

    std::unique_ptr<JxlEncoder, JxlDeleter> encoder(JxlEncoderCreate(nullptr));
    JxlEncoder* enc = encoder.get();
    const auto failed = [&](const char* what) {
        return Status::failure(std::string(what) + " (JPEG XL encoder error "
            + std::to_string(static_cast<int>(JxlEncoderGetError(enc))) + ")");
    };

    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<std::uint32_t>(x.width());
    info.ysize = static_cast<std::uint32_t>(x.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.num_extra_channels = alpha ? 1 : 0;
    info.alpha_bits = alpha ? 8 : 0;
    // lossless keeps the pixels in their own space; lossy works in XYB
    info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
    if (JxlEncoderSetBasicInfo(enc, &info) != JXL_ENC_SUCCESS)
        return failed("the image size cannot be stored");

    bool colourSet = false;
    if (!icc.empty())
        colourSet = JxlEncoderSetICCProfile(enc, icc.data(), icc.size()) == JXL_ENC_SUCCESS;
    if (!colourSet) {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        if (JxlEncoderSetColorEncoding(enc, &srgb) != JXL_ENC_SUCCESS)
            return failed("the colour space cannot be stored");
    }

    if (!exif.empty() || !xmp.empty()) {
        JxlEncoderUseContainer(enc, JXL_TRUE);
        if (JxlEncoderUseBoxes(enc) != JXL_ENC_SUCCESS)
            return failed("metadata cannot be stored");
        if (const std::size_t at = tiffHeaderAt(exif); at < exif.size()) {
            // an Exif box starts with the offset of the TIFF header in what follows
            Bytes box { 0, 0, 0, 0 };
            box.insert(box.end(), exif.begin() + static_cast<std::ptrdiff_t>(at), exif.end());
            if (JxlEncoderAddBox(enc, "Exif", box.data(), box.size(), JXL_FALSE) != JXL_ENC_SUCCESS)
                return failed("the EXIF data cannot be stored");
        }
        if (!xmp.empty()
            && JxlEncoderAddBox(enc, "xml ", xmp.data(), xmp.size(), JXL_FALSE) != JXL_ENC_SUCCESS)
            return failed("the XMP data cannot be stored");
        JxlEncoderCloseBoxes(enc);
    }

    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
    JxlEncoderFrameSettingsSetOption(
        settings, JXL_ENC_FRAME_SETTING_EFFORT, lossless ? kJxlLosslessEffort : kJxlEffort);
    if (lossless) {
        JxlEncoderSetFrameLossless(settings, JXL_TRUE);
        JxlEncoderSetFrameDistance(settings, 0.0f);
    } else {
        JxlEncoderSetFrameDistance(settings, jxlDistance(quality));
    }

    {
        const internal::Pixels px = internal::pixelsOf(x);
        const JxlPixelFormat format { static_cast<std::uint32_t>(px.bands), JXL_TYPE_UINT8,
            JXL_NATIVE_ENDIAN, 0 };
        const std::size_t size = static_cast<std::size_t>(px.width) * px.height * px.bands;
        if (JxlEncoderAddImageFrame(settings, &format, px.data.get(), size) != JXL_ENC_SUCCESS)
            return failed("the image cannot be encoded");
    }
    JxlEncoderCloseInput(enc);

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return Status::failure("cannot create the file");
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        std::uint8_t* next = buffer.data();
        std::size_t room = buffer.size();
        const JxlEncoderStatus status = JxlEncoderProcessOutput(enc, &next, &room);
        const std::size_t produced = static_cast<std::size_t>(next - buffer.data());
        if (produced > 0 && std::fwrite(buffer.data(), 1, produced, file.get()) != produced)
            return Status::failure("cannot write the file (disk full?)");
        if (status == JXL_ENC_SUCCESS)
            break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT)
            return failed("the image cannot be encoded");
    }
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        return Status::failure("cannot write the file (disk full?)");
    return {};
}

} // namespace

Status saveWebp(const Image& image, const std::string& path, int quality, bool lossless)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(path,
        [&](const std::string& tmp) { return writeWebp(vipsOf(image), tmp, quality, lossless); });
}

Status saveHeif(const Image& image, const std::string& path, int quality, HeifCodec codec)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(path,
        [&](const std::string& tmp) { return writeHeif(vipsOf(image), tmp, quality, codec); });
}

Status saveJxl(const Image& image, const std::string& path, int quality, bool lossless)
{
    if (image.isNull())
        return noImage();
    return internal::writeAtomically(path, [&](const std::string& tmp) {
        return writeJxl(vipsOf(image), tmp, quality, lossless, hasForeignProfile(image));
    });
}

} // namespace kelbrin::engine
