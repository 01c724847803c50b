// WebP, written with libwebp directly: lossless must keep the colour under
// transparent pixels too ("exact"), and the EXIF chunk holds the bare TIFF
// structure, without the "Exif" header libvips leaves on it. Alpha is kept;
// the ICC profile, EXIF (with the pixel size of the file written) and XMP the
// image still carries go in as chunks, its IPTC as XMP (WebP has no place for
// IPTC).
#include "engine/formats/shared.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <memory>
#include <string>

namespace kelbrin::engine::internal {

namespace {

struct MuxDeleter {
    void operator()(WebPMux* m) const { WebPMuxDelete(m); }
};

struct PictureDeleter {
    void operator()(WebPPicture* p) const { WebPPictureFree(p); }
};

// A WebP chunk's payload from bytes.
WebPData chunkOf(const Blob& bytes, std::size_t from = 0)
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
        const Pixels px = pixelsOf(x);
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
    const Blob bitstream(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    if (!encoded)
        return Status::failure("the image cannot be encoded as WebP (error "
            + std::to_string(static_cast<int>(picture.error_code)) + ")");

    const WebPData input = chunkOf(bitstream);
    std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&input, 1));
    if (!mux)
        return Status::failure("the WebP file cannot be assembled");
    const Blob icc = blobOf(x, "icc-profile-data");
    const Blob exif = exifFor(x);
    const Blob xmp = xmpFor(x);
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
    return writeBytes(path, bytes);
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveWebp(const Image& image, const std::string& path, const SaveOptions& options)
{
    return internal::saveImage(image, path, [&](const std::string& tmp) {
        return internal::writeWebp(vipsOf(image), tmp, options.webpQuality, options.webpLossless);
    });
}

} // namespace kelbrin::engine
