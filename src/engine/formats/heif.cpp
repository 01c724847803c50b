// HEIC (HEVC) and AVIF (AV1), written with libheif directly: libvips cannot
// choose the HEVC encoder's preset, and at its default preset a 2-megapixel
// photo takes seconds. Alpha is kept; the ICC profile, EXIF (with the pixel
// size of the file written) and XMP the image still carries go in, its IPTC
// as XMP (HEIF has no place for IPTC).
#include "engine/formats/shared.h"

#include "engine/codecs.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace kelbrin::engine::internal {

namespace {

enum class HeifCodec { Hevc, Av1 };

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
    if (Status ready = loadCodec(Codec::Heif); !ready)
        return ready;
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
        const Pixels px = pixelsOf(x);
        const std::size_t rowBytes = static_cast<std::size_t>(px.width) * px.bands;
        for (int y = 0; y < px.height; ++y)
            std::memcpy(plane + static_cast<std::size_t>(y) * stride, px.row(y), rowBytes);
    }
    if (const Blob icc = blobOf(x, "icc-profile-data"); !icc.empty())
        heif_image_set_raw_color_profile(picture.get(), "prof", icc.data(), icc.size());

    std::unique_ptr<heif_encoding_options, HeifOptionsDeleter> options(
        heif_encoding_options_alloc());
    heif_image_handle* rawHandle = nullptr;
    if (heif_error e = heif_context_encode_image(
            context.get(), picture.get(), encoder.get(), options.get(), &rawHandle);
        e.code != heif_error_Ok)
        return heifFailure("the image cannot be encoded", e);
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle(rawHandle);

    if (const Blob exif = exifFor(x); !exif.empty())
        heif_context_add_exif_metadata(
            context.get(), handle.get(), exif.data(), static_cast<int>(exif.size()));
    if (const Blob xmp = xmpFor(x); !xmp.empty())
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
    return writeBytes(path, bytes);
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveAvif(const Image& image, const std::string& path, const SaveOptions& options)
{
    return internal::saveImage(image, path, [&](const std::string& tmp) {
        return internal::writeHeif(
            vipsOf(image), tmp, options.avifQuality, internal::HeifCodec::Av1);
    });
}

Status saveHeic(const Image& image, const std::string& path, const SaveOptions& options)
{
    return internal::saveImage(image, path, [&](const std::string& tmp) {
        return internal::writeHeif(
            vipsOf(image), tmp, options.heicQuality, internal::HeifCodec::Hevc);
    });
}

} // namespace kelbrin::engine
