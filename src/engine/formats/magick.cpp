// The ImageMagick route: files libvips reads only through its ImageMagick
// loader, and a direct ImageMagick read for the few files that bridge
// refuses although ImageMagick decodes them (Kodak Photo CD arrives in a YCC
// colour space the bridge does not take): ImageMagick converts to sRGB itself
// and hands over 8-bit pixels.
#include "engine/formats/loaders.h"

#include "engine/codecs.h"
#include "engine/engine.h"
#include "engine/internal.h"

#include <magick/MagickCore.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace kelbrin::engine::internal {

namespace {

// One deleter with an overload per ImageMagick type, so every unique_ptr below calls the matching
// destroy function.
struct MagickDeleter {
    void operator()(ImageInfo* p) const { DestroyImageInfo(p); }
    void operator()(ExceptionInfo* p) const { DestroyExceptionInfo(p); }
    void operator()(::Image* p) const { DestroyImageList(p); }
};

// The exception's reason, or a fixed text when it has none, followed by its description in
// parentheses when present.
std::string reasonOf(const ExceptionInfo* e)
{
    std::string text = e->reason ? e->reason : "ImageMagick could not read the file";
    if (e->description)
        text += std::string(" (") + e->description + ")";
    return text;
}

} // namespace

// Pings the header first, so an oversized page is refused before its pixels are decoded, then
// reads, converts to sRGB and exports 8-bit RGB or RGBA into a new libvips image.
Result<vips::VImage> readWithMagick(const std::string& name, int page, std::uint64_t pixelLimit)
{
    if (Status ready = loadCodec(Codec::Magick); !ready)
        return Result<vips::VImage>::failure(ready.reason(), ready.kind());
    MagickCoreGenesis(nullptr, MagickFalse); // does nothing once ImageMagick runs
    std::unique_ptr<ExceptionInfo, MagickDeleter> ex(AcquireExceptionInfo());
    std::unique_ptr<ImageInfo, MagickDeleter> info(AcquireImageInfo());
    CopyMagickString(info->filename, name.c_str(), MaxTextExtent);
    // Reads only the one page at index `page`.
    info->scene = static_cast<size_t>(page);
    info->number_scenes = 1;
    {
        std::unique_ptr<::Image, MagickDeleter> header(PingImage(info.get(), ex.get()));
        if (!header)
            return Result<vips::VImage>::failure(reasonOf(ex.get()));
        // A pixelLimit of 0 means no limit; the product is taken in 64 bits so large sizes cannot
        // wrap.
        if (pixelLimit && static_cast<std::uint64_t>(header->columns) * header->rows > pixelLimit)
            return Result<vips::VImage>::failure("the image is too large");
    }
    std::unique_ptr<::Image, MagickDeleter> image(ReadImage(info.get(), ex.get()));
    if (!image)
        return Result<vips::VImage>::failure(reasonOf(ex.get()));
    // A failed conversion leaves its reason in the image's own exception, not in `ex`.
    if (!TransformImageColorspace(image.get(), sRGBColorspace))
        return Result<vips::VImage>::failure(reasonOf(&image->exception));
    const bool alpha = image->matte != MagickFalse;
    const int bands = alpha ? 4 : 3;
    const size_t w = image->columns;
    const size_t h = image->rows;
    std::vector<unsigned char> pixels(w * h * static_cast<size_t>(bands));
    if (!ExportImagePixels(
            image.get(), 0, 0, w, h, alpha ? "RGBA" : "RGB", CharPixel, pixels.data(), ex.get()))
        return Result<vips::VImage>::failure(reasonOf(ex.get()));
    vips::VImage out
        = fromPixels(pixels.data(), pixels.size(), static_cast<int>(w), static_cast<int>(h), bands);
    // libvips keeps resolution in pixels per millimetre: 300 ppi becomes 300 / 25.4 ≈ 11.81. Any
    // other unit, or no resolution, gives 0.
    const double xres = image->x_resolution > 0 && image->units == PixelsPerInchResolution
        ? image->x_resolution / 25.4
        : 0.0;
    const double yres = image->y_resolution > 0 && image->units == PixelsPerInchResolution
        ? image->y_resolution / 25.4
        : 0.0;
    return out.copy(vips::VImage::option()
                        ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                        ->set("xres", xres)
                        ->set("yres", yres));
}

Result<vips::VImage> loadMagick(const std::string& path, const Decision& d, const LoadOptions& o)
{
    // A format prefix forces ImageMagick's decoder: "ICO" and a path p give "ICO:p".
    const std::string name = d.magick.empty() ? path : d.magick + ":" + path;
    vips::VImage x;
    try {
        x = vips::VImage::magickload(name.c_str(),
            vips::VImage::option()
                ->set("page", o.page)
                ->set("n", 1)
                ->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
    } catch (const vips::VError& e) {
        // Only the unsupported-colorspace refusal falls back to the direct read; any other libvips
        // error is rethrown to the caller.
        if (std::string(e.what()).find("unsupported colorspace") == std::string::npos)
            throw;
        // Clears the libvips error buffer, so its message is not attached to a later, unrelated
        // error.
        vips_error_clear();
        // The fallback checks the size itself, from the pinged header, and returns before the
        // check below.
        return readWithMagick(name, o.page, pixelLimit());
    }
    // An icon file holds one picture in several sizes: show the largest.
    if ((d.magick == "ICO" || d.magick == "CUR") && o.page == 0 && x.get_typeof("n-pages") != 0) {
        // The count is capped at 64 pages. Page 0 is already loaded, each other page replaces it
        // only when strictly larger, and ties keep the earlier page.
        const int count = std::min(x.get_int("n-pages"), 64);
        for (int page = 1; page < count; ++page) {
            vips::VImage other = vips::VImage::magickload(name.c_str(),
                vips::VImage::option()
                    ->set("page", page)
                    ->set("n", 1)
                    ->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
            if (static_cast<long>(other.width()) * other.height()
                > static_cast<long>(x.width()) * x.height())
                x = other;
        }
    }
    // Checked after the largest icon page is chosen, so the limit applies to the picture actually
    // returned.
    if (Status s = checkPixelLimit(
            static_cast<std::uint64_t>(x.width()), static_cast<std::uint64_t>(x.height()));
        !s)
        return Result<vips::VImage>::failure(s.reason(), s.kind());
    return x;
}

Status inspectMagick(const std::string& path, const Decision& d, DocumentInfo& info)
{
    LoadOptions o;
    o.decodeNow = false;
    // Goes through loadMagick, so the icon rule and the colour-space fallback give the same size
    // inspect() reports.
    Result<vips::VImage> r = loadMagick(path, d, o);
    if (!r)
        return Status::failure(r.reason());
    // Turned by its EXIF orientation, so a quarter turn swaps the reported width and height.
    const vips::VImage x = upright(*r);
    info.width = x.width();
    info.height = x.height();
    return {};
}

} // namespace kelbrin::engine::internal
