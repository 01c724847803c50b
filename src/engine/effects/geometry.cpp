// Crop, rotate, flip, borders and waves.
#include "engine/effects/geometry.h"
#include "engine/effects/pixels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kelbrin::engine {

using vips::VImage;

Result<Image> cropImage(const Image& image, int left, int top, int width, int height)
{
    if (image.isNull())
        return Result<Image>::failure("there is no image to crop");
    const long long x0 = std::max<long long>(left, 0);
    const long long y0 = std::max<long long>(top, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(left) + width, image.width());
    const long long y1 = std::min<long long>(static_cast<long long>(top) + height, image.height());
    if (width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0)
        return Result<Image>::failure("the crop rectangle lies outside the image");
    try {
        return Image(image.vips().extract_area(static_cast<int>(x0), static_cast<int>(y0),
            static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)));
    } catch (const vips::VError& error) {
        return Result<Image>::failure(error.what());
    }
}

Image rotateByAngle(const Image& image, double degrees, Colour fill)
{
    if (!std::isfinite(degrees))
        return image;
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0)
        angle += 360.0;
    return pixels::guarded(image, [&] {
        const VImage& in = image.vips();
        const double quarter = angle / 90.0;
        const double nearest = std::round(quarter);
        if (std::abs(quarter - nearest) < 1e-9) {
            switch (static_cast<int>(nearest) % 4) {
            case 1:
                return Image(in.rot(VIPS_ANGLE_D90));
            case 2:
                return Image(in.rot(VIPS_ANGLE_D180));
            case 3:
                return Image(in.rot(VIPS_ANGLE_D270));
            default:
                return image;
            }
        }
        std::vector<double> background { double(fill.r), double(fill.g), double(fill.b) };
        if (in.bands() >= 4)
            background.push_back(0.0);
        const VImage turned = in.rotate(angle,
            VImage::option()
                ->set("interpolate", vips::VInterpolate::new_from_name("bicubic"))
                ->set("background", background));
        return pixels::finish(turned);
    });
}

Image rotateFlip(const Image& image, int code)
{
    if (code < 1 || code > 7)
        return image;
    return pixels::guarded(image, [&] {
        VImage out = image.vips();
        switch (code) {
        case 1:
        case 5:
            out = out.rot(VIPS_ANGLE_D90);
            break;
        case 2:
            out = out.rot(VIPS_ANGLE_D180);
            break;
        case 3:
        case 7:
            out = out.rot(VIPS_ANGLE_D270);
            break;
        default:
            break;
        }
        if (code >= 4)
            out = out.flip(code == 6 ? VIPS_DIRECTION_VERTICAL : VIPS_DIRECTION_HORIZONTAL);
        return Image(out);
    });
}

Image addBorder(const Image& image, int width, Colour colour)
{
    if (width <= 0)
        return image;
    return pixels::guarded(image, [&] {
        const VImage& in = image.vips();
        std::vector<double> background { double(colour.r), double(colour.g), double(colour.b) };
        if (in.bands() >= 4)
            background.push_back(255.0);
        const long long w = in.width() + 2LL * width, h = in.height() + 2LL * width;
        if (w > VIPS_MAX_COORD || h > VIPS_MAX_COORD)
            return image;
        return Image(in.embed(width, width, static_cast<int>(w), static_cast<int>(h),
            VImage::option()
                ->set("extend", VIPS_EXTEND_BACKGROUND)
                ->set("background", background)));
    });
}

Image removeBorder(const Image& image)
{
    return pixels::guarded(image, [&] {
        const auto [colour, alpha] = pixels::split(image);
        const int w = image.width(), h = image.height();
        const std::vector<double> corners[4] = { colour.getpoint(0, 0), colour.getpoint(w - 1, 0),
            colour.getpoint(0, h - 1), colour.getpoint(w - 1, h - 1) };
        // A frame surrounds the picture: all four corners share its colour.
        std::vector<double> mean(3, 0.0);
        for (const auto& corner : corners)
            for (size_t b = 0; b < 3; ++b)
                mean[b] += corner[b] / 4.0;
        for (const auto& corner : corners)
            for (size_t b = 0; b < 3; ++b)
                if (std::abs(corner[b] - mean[b]) > 24.0)
                    return image;
        int top = 0, width = 0, height = 0;
        const int left = colour.find_trim(&top, &width, &height,
            VImage::option()->set("threshold", 20.0)->set("background", mean));
        if (width <= 0 || height <= 0 || (width == w && height == h))
            return image;
        return Image(image.vips().extract_area(left, top, width, height));
    });
}

namespace {

Image wave(const Image& image, int width, int height, bool alongWidth)
{
    if (height == 0)
        return image;
    const double wavelength = std::max(4, width);
    const double amplitude = height;
    return pixels::guarded(image, [&] {
        const VImage xy = VImage::xyz(image.width(), image.height()).cast(VIPS_FORMAT_FLOAT);
        const VImage x = xy[0], y = xy[1];
        // sin() works in degrees.
        if (alongWidth) {
            const VImage shift = (x * (360.0 / wavelength)).sin() * amplitude;
            return pixels::remap(image, x, y - shift);
        }
        const VImage shift = (y * (360.0 / wavelength)).sin() * amplitude;
        return pixels::remap(image, x - shift, y);
    });
}

} // namespace

Image applyHorizontalWave(const Image& image, int width, int height)
{
    return wave(image, width, height, true);
}

Image applyVerticalWave(const Image& image, int width, int height)
{
    return wave(image, width, height, false);
}

} // namespace kelbrin::engine
