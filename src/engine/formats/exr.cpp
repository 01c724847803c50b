// OpenEXR writing (libvips cannot write EXR): the 8-bit sRGB pixels become
// linear light, in half or full floats, with the compression asked for.
#include "engine/formats/shared.h"

#include "engine/convert.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfStandardAttributes.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

// Float and Luminance have no codec of their own: both use PIZ, and writeExr picks their channel
// layout.
Imf::Compression compressionOf(ExrCompression c)
{
    switch (c) {
    case ExrCompression::None:
        return Imf::NO_COMPRESSION;
    case ExrCompression::Zip:
        return Imf::ZIP_COMPRESSION;
    case ExrCompression::Pxr24:
        return Imf::PXR24_COMPRESSION;
    case ExrCompression::B44:
        return Imf::B44_COMPRESSION;
    case ExrCompression::Piz:
    case ExrCompression::Float:
    case ExrCompression::Luminance:
        return Imf::PIZ_COMPRESSION;
    }
    // Reached only by a value outside the enum.
    return Imf::PIZ_COMPRESSION;
}

// Linear-light float pixels: colour through the sRGB curve, alpha 0..1.
vips::VImage linearOf(const Image& image)
{
    vips::VImage x = vipsOf(image);
    // Alpha survives only for Argb32 images that carry an alpha band; everything else is flattened
    // to three bands.
    const bool keepAlpha = pixelDepth(image) == PixelDepth::Argb32 && x.has_alpha();
    if (!keepAlpha)
        x = flattened(x);
    // The first three bands are tagged sRGB so that converting to scRGB applies the inverse sRGB
    // curve, giving linear light.
    vips::VImage colour
        = x.extract_band(0, vips::VImage::option()->set("n", 3))
              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
              .colourspace(VIPS_INTERPRETATION_scRGB)
              .cast(VIPS_FORMAT_FLOAT);
    if (keepAlpha)
        colour = colour.bandjoin(
            (x.extract_band(3).cast(VIPS_FORMAT_FLOAT) / 255.0).cast(VIPS_FORMAT_FLOAT));
    return colour;
}

Status writeExr(const Image& image, const std::string& path, ExrCompression compression)
{
    const vips::VImage linear = linearOf(image);
    const int width = linear.width();
    const int height = linear.height();
    const int bands = linear.bands();
    Imf::Header header(width, height);
    header.compression() = compressionOf(compression);
    // addXDensity takes pixels per inch, and xres is pixels per millimetre, so 11.81 becomes about
    // 300.
    Imf::addXDensity(header, static_cast<float>(vipsOf(image).xres() * 25.4));
    // When yres is zero, the header keeps its default aspect ratio instead of dividing by zero.
    if (vipsOf(image).yres() > 0)
        header.pixelAspectRatio() = static_cast<float>(vipsOf(image).xres() / vipsOf(image).yres());
    vips::VRegion region = vips::VRegion::new_from_image(linear);
    // At most 64 rows are buffered at a time, however tall the image is.
    constexpr int kChunk = 64;
    try {
        if (compression == ExrCompression::Float) {
            header.channels().insert("R", Imf::Channel(Imf::FLOAT));
            header.channels().insert("G", Imf::Channel(Imf::FLOAT));
            header.channels().insert("B", Imf::Channel(Imf::FLOAT));
            if (bands == 4)
                header.channels().insert("A", Imf::Channel(Imf::FLOAT));
            Imf::OutputFile file(path.c_str(), header);
            std::vector<float> rows(static_cast<std::size_t>(width) * bands * kChunk);
            for (int top = 0; top < height; top += kChunk) {
                const int n = std::min(kChunk, height - top);
                region.prepare(0, top, width, n);
                for (int y = 0; y < n; ++y)
                    std::memcpy(rows.data() + static_cast<std::size_t>(y) * width * bands,
                        region.addr(0, top + y), sizeof(float) * width * bands);
                const std::size_t xs = sizeof(float) * bands;
                const std::size_t ys = xs * width;
                // OpenEXR addresses a slice by absolute scanline number, so the base is moved back
                // by top rows to make row top land on rows[0]. With top = 128, scanline 128 maps
                // to the start of the buffer.
                char* base = reinterpret_cast<char*>(rows.data())
                    - static_cast<std::ptrdiff_t>(top) * static_cast<std::ptrdiff_t>(ys);
                Imf::FrameBuffer fb;
                const char* names[] = { "R", "G", "B", "A" };
                for (int c = 0; c < bands; ++c)
                    fb.insert(names[c], Imf::Slice(Imf::FLOAT, base + c * sizeof(float), xs, ys));
                file.setFrameBuffer(fb);
                // writePixels appends the next n scanlines, so the chunks have to go in
                // top-to-bottom order.
                file.writePixels(n);
            }
            return {};
        }
        // The other compressions go through the RGBA interface in half floats. Luminance stores
        // luma and chroma (YC or YCA) instead of RGB.
        Imf::RgbaChannels channels = bands == 4 ? Imf::WRITE_RGBA : Imf::WRITE_RGB;
        if (compression == ExrCompression::Luminance)
            channels = bands == 4 ? Imf::WRITE_YCA : Imf::WRITE_YC;
        Imf::RgbaOutputFile file(path.c_str(), header, channels);
        std::vector<Imf::Rgba> rows(static_cast<std::size_t>(width) * kChunk);
        for (int top = 0; top < height; top += kChunk) {
            const int n = std::min(kChunk, height - top);
            region.prepare(0, top, width, n);
            for (int y = 0; y < n; ++y) {
                const float* src = reinterpret_cast<const float*>(region.addr(0, top + y));
                Imf::Rgba* dst = rows.data() + static_cast<std::size_t>(y) * width;
                for (int i = 0; i < width; ++i) {
                    const float* p = src + static_cast<std::size_t>(i) * bands;
                    // Without an alpha band, every pixel is written fully opaque.
                    dst[i] = Imf::Rgba(p[0], p[1], p[2], bands == 4 ? p[3] : 1.0f);
                }
            }
            // The origin shift is the same as in the float path: the x stride is one Rgba and the
            // y stride is one row.
            file.setFrameBuffer(rows.data() - static_cast<std::ptrdiff_t>(top) * width, 1,
                static_cast<std::size_t>(width));
            file.writePixels(n);
        }
        return {};
    } catch (const std::exception& e) {
        return Status::failure(std::string("OpenEXR: ") + e.what());
    }
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveExr(const Image& image, const std::string& path, const SaveOptions& options)
{
    return internal::saveImage(image, path, [&](const std::string& tmp) {
        return internal::writeExr(image, tmp, options.exrCompression);
    });
}

} // namespace kelbrin::engine
