#include "engine/resample.h"

#include "engine/engine.h"
#include "engine/internal.h"
#include "engine/kernels/reduce.h"

#include <algorithm>
#include <cmath>

namespace kelbrin::engine {

Result<Image> resize(const Image& image, int width, int height)
{
    if (image.isNull())
        return Result<Image>::failure("there is no image to resize");
    if (width < 1 || height < 1)
        return Result<Image>::failure("the new size must be at least 1 x 1 pixels");
    const std::uint64_t limit = pixelLimit();
    if (limit != 0
        && static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > limit)
        return Result<Image>::failure("the new size " + std::to_string(width) + " x "
            + std::to_string(height) + " is above the pixel limit");
    const vips::VImage& in = vipsOf(image);
    if (width == in.width() && height == in.height())
        return image;
    try {
        // the common case, 8-bit colour made smaller: a fixed-point kernel of
        // our own, twice as fast as libvips' and the same to within a level
        // (up to 16 times smaller: beyond, its 14-bit weights get too coarse)
        if (in.format() == VIPS_FORMAT_UCHAR && !in.has_alpha() && width <= in.width()
            && height <= in.height() && in.width() <= 16 * width && in.height() <= 16 * height)
            return Image(
                kernels::reduce(in, width, height)
                    .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
        vips::VImage x = in;
        const bool alpha = x.has_alpha();
        if (alpha)
            x = x.premultiply();
        const double hscale = static_cast<double>(width) / in.width();
        const double vscale = static_cast<double>(height) / in.height();
        x = x.resize(hscale,
            vips::VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_CUBIC));
        if (alpha)
            x = x.unpremultiply();
        // Rounding inside the resampler can leave a pixel too many or too few.
        if (x.width() != width || x.height() != height) {
            x = x.embed(0, 0, std::max(width, x.width()), std::max(height, x.height()),
                vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
            x = x.crop(0, 0, width, height);
        }
        x = x.cast(VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        return Image(x);
    } catch (const vips::VError& e) {
        return Result<Image>::failure(internal::vipsMessage(e));
    } catch (const std::bad_alloc&) {
        return Result<Image>::failure("not enough memory");
    }
}

} // namespace kelbrin::engine
