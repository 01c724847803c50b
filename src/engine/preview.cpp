/*
 * Prepares photos for a display: it picks a size inside a box, reduces the image to it, and packs
 * the pixels into 8-bit sRGB rows. For a quick look, loadForDisplay() first tries a preview
 * carried in the file, then falls back to load(). The sizeNeeded callback given to load() records
 * the photo's full size and asks for a reduced decode. fitForDisplay() uses fitInside() to choose
 * its size.
 */
#include "engine/preview.h"

#include "engine/convert.h"
#include "engine/internal.h"
#include "engine/load.h"
#include "engine/resample.h"
#include "engine/rounding.h"
#include "engine/vipsimage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelbrin::engine {

std::pair<int, int> fitInside(int width, int height, int maxWidth, int maxHeight)
{
    if (width < 1 || height < 1 || maxWidth < 1 || maxHeight < 1)
        return { width, height };
    // The smaller ratio wins, capped at 1 so nothing is enlarged: 4000 x 3000 in 800 x 800 gives
    // 0.2, so 800 x 600.
    const double scale
        = std::min({ 1.0, double(maxWidth) / double(width), double(maxHeight) / double(height) });
    if (scale >= 1.0)
        return { width, height };
    // A thin picture can round a side to 0, so it is held at 1: 10000 x 1 in 100 x 100 becomes 100
    // x 1.
    return { std::max(1, roundedTo<int>(width * scale)),
        std::max(1, roundedTo<int>(height * scale)) };
}

Result<Image> fitForDisplay(const Image& image, int maxWidth, int maxHeight)
{
    if (image.isNull())
        return Result<Image>::failure("there is no image to show");
    const auto [width, height] = fitInside(image.width(), image.height(), maxWidth, maxHeight);
    if (width == image.width() && height == image.height())
        return image;
    return resize(image, width, height);
}

Result<RgbRows> rgbRows(const Image& image)
{
    if (image.isNull())
        return Result<RgbRows>::failure("there is no image to show");
    try {
        // the screen shows sRGB: a photo in another space is converted, as the
        // formats that hold no profile get it
        const Result<Image> srgb = toSrgb(image);
        if (!srgb)
            return Result<RgbRows>::failure(srgb.reason());
        const vips::VImage rgb = vipsOf(toRgb24(*srgb)).cast(VIPS_FORMAT_UCHAR);
        // Anything other than three bands is refused, because the copy below takes exactly three
        // bytes per pixel.
        if (rgb.bands() != 3)
            return Result<RgbRows>::failure("the image has no colour bands to show");
        const internal::Pixels pixels = internal::pixelsOf(rgb);
        RgbRows rows;
        rows.width = pixels.width;
        rows.height = pixels.height;
        // The rows are copied as one block of width x height x 3 bytes, so the pixels must be
        // packed without padding.
        const std::size_t size = std::size_t(pixels.width) * std::size_t(pixels.height) * 3;
        rows.bytes.assign(pixels.data.get(), pixels.data.get() + size);
        return rows;
    } catch (const vips::VError& e) {
        return Result<RgbRows>::failure(internal::vipsMessage(e));
    } catch (const std::bad_alloc&) {
        return Result<RgbRows>::failure("not enough memory");
    }
}

Result<DisplayLoad> loadForDisplay(
    const std::string& path, int page, int maxWidth, int maxHeight, bool quick)
{
    DisplayLoad result;
    // The embedded preview is tried only for the first page, with both box sides set. If it is
    // missing or cannot be fitted, the ordinary load below runs.
    if (quick && page <= 0 && maxWidth > 0 && maxHeight > 0) {
        // a preview the file carries, when it is large enough: a HEIF's
        // thumbnail or a camera JPEG's preview is far quicker to decode than
        // the photo
        if (Result<EmbeddedPreview> embedded = loadEmbeddedPreview(path, maxWidth, maxHeight)) {
            const Result<Image> fitted = fitForDisplay(embedded->image, maxWidth, maxHeight);
            if (fitted) {
                // reduced now, once, rather than again by each reader
                result.image = computedNow(*fitted);
                result.fullWidth = embedded->fullWidth;
                result.fullHeight = embedded->fullHeight;
                return result;
            }
        }
    }
    LoadOptions options;
    options.page = std::max(0, page);
    if (quick)
        options.jpegShrinkLimit = 8;
    if (maxWidth > 0 && maxHeight > 0)
        options.sizeNeeded = [&](int width, int height) {
            result.fullWidth = width;
            result.fullHeight = height;
            const auto [w, h] = fitInside(width, height, maxWidth, maxHeight);
            return quick ? std::pair { (w + 1) / 2, (h + 1) / 2 } : std::pair { w, h };
        };
    const Result<Image> loaded = load(path, options);
    if (!loaded)
        return Result<DisplayLoad>::failure(loaded.reason());
    // fullWidth also stays 0 when no box was given, since no callback is set.
    if (result.fullWidth == 0) {
        // not a JPEG: decoded at its own size
        result.fullWidth = loaded->width();
        result.fullHeight = loaded->height();
        result.whole = *loaded;
    }
    const Result<Image> fitted = fitForDisplay(*loaded, maxWidth, maxHeight);
    if (!fitted)
        return Result<DisplayLoad>::failure(fitted.reason());
    result.image = *fitted;
    return result;
}

} // namespace kelbrin::engine
