// Crop, rotate, flip, borders and waves.
#include "engine/effects/geometry.h"
#include "engine/effects/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kelbrin::engine {

using vips::VImage;

Result<Image> cropImage(const Image& image, int left, int top, int width, int height)
{
    if (image.isNull())
        return Result<Image>::failure("there is no image to crop");
    // Clipping is done in 64-bit so that left + width cannot overflow int. For example, left -10
    // and width 50 on a 30-pixel-wide image give x0 = 0 and x1 = 30, a crop 30 pixels wide.
    const long long x0 = std::max<long long>(left, 0);
    const long long y0 = std::max<long long>(top, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(left) + width, image.width());
    const long long y1 = std::min<long long>(static_cast<long long>(top) + height, image.height());
    // A rectangle with nothing inside the image is a failure, not the input returned. A negative
    // width is caught here even when the clipped bounds alone would not show it.
    if (width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0)
        return Result<Image>::failure("the crop rectangle lies outside the image");
    return pixels::guarded("crop", image, [&] {
        return Image(vipsOf(image).extract_area(static_cast<int>(x0), static_cast<int>(y0),
            static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)));
    });
}

Result<Image> rotateByAngle(const Image& image, double degrees, Colour fill)
{
    if (!std::isfinite(degrees))
        return image;
    // fmod keeps the sign of its argument, so -90 stays -90 here and the next step turns it into
    // 270.
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0)
        angle += 360.0;
    return pixels::guarded("rotate", image, [&] {
        const VImage& in = vipsOf(image);
        // Whole quarter turns are found with a tolerance. For example, 450 gives angle 90 and
        // quarter 1, so the image is turned exactly by D90. An angle of 359.9999999999 rounds to
        // quarter 4, which is 0 modulo 4, so the input comes back unchanged.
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
        // There is one background value per band. The fourth value, 0, makes the uncovered corners
        // of an image with alpha transparent.
        std::vector<double> background { double(fill.r), double(fill.g), double(fill.b) };
        if (in.bands() >= 4)
            background.push_back(0.0);
        const VImage turned = in.rotate(angle,
            VImage::option()
                ->set("interpolate", vips::VInterpolate::new_from_name("bicubic"))
                ->set("background", background));
        // finish rounds the resampled result to 8 bits and marks it sRGB.
        return pixels::finish(turned);
    });
}

Result<Image> rotateFlip(const Image& image, int code)
{
    // Code 0 and every code outside 1..7 return the input itself, without running libvips.
    if (code < 1 || code > 7)
        return image;
    return pixels::guarded("rotate and flip", image, [&] {
        VImage out = vipsOf(image);
        // The turn comes first and any flip second. Code 5 is D90 then a left-right mirror, 7 is
        // D270 then a mirror, 6 only flips upside down, and 4 only mirrors.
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

Result<Image> addBorder(const Image& image, int width, Colour colour)
{
    if (width <= 0)
        return image;
    return pixels::guarded("add border", image, [&] {
        const VImage& in = vipsOf(image);
        std::vector<double> background { double(colour.r), double(colour.g), double(colour.b) };
        // The alpha value of 255 makes the added frame opaque on an image with alpha.
        if (in.bands() >= 4)
            background.push_back(255.0);
        // The new size is summed in 64-bit. A size beyond what libvips can address returns the
        // input unchanged rather than a failure.
        const long long w = in.width() + 2LL * width, h = in.height() + 2LL * width;
        if (w > VIPS_MAX_COORD || h > VIPS_MAX_COORD)
            return image;
        // The input is placed at (width, width), so the frame has the same width on all four
        // sides.
        return Image(in.embed(width, width, static_cast<int>(w), static_cast<int>(h),
            VImage::option()
                ->set("extend", VIPS_EXTEND_BACKGROUND)
                ->set("background", background)));
    });
}

Result<Image> removeBorder(const Image& image)
{
    return pixels::guarded("remove border", image, [&] {
        // Scanned in memory from each edge inwards; the crop is then taken from
        // that same memory copy, so the pixels are computed once.
        const VImage pixels = vipsOf(image).copy_memory();
        const int w = pixels.width(), h = pixels.height(), bands = pixels.bands();
        const auto* data = static_cast<const std::uint8_t*>(pixels.data());
        auto at = [&](int x, int y) {
            return data
                + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x))
                * static_cast<size_t>(bands);
        };
        // A frame surrounds the picture: all four corners share its colour.
        const std::uint8_t* corners[4] = { at(0, 0), at(w - 1, 0), at(0, h - 1), at(w - 1, h - 1) };
        // The frame colour is the mean of the four corners over the first three bands only, so
        // alpha never takes part.
        double frame[3] = { 0, 0, 0 };
        for (const auto* corner : corners)
            for (int b = 0; b < 3; ++b)
                frame[b] += corner[b] / 4.0;
        // If any corner band lies more than 24 from the mean, there is no uniform frame and the
        // image comes back unchanged.
        for (const auto* corner : corners)
            for (int b = 0; b < 3; ++b)
                if (std::abs(corner[b] - frame[b]) > 24.0)
                    return image;
        auto framePixel = [&](int x, int y) {
            const std::uint8_t* p = at(x, y);
            for (int b = 0; b < 3; ++b)
                if (std::abs(p[b] - frame[b]) > 20.0)
                    return false;
            return true;
        };
        // A line belongs to the frame when at most one pixel in 200 differs
        // from the frame's colour (JPEG noise near the picture's edge).
        auto frameRow = [&](int y, int x0, int x1) {
            int off = 0;
            for (int x = x0; x < x1; ++x)
                off += framePixel(x, y) ? 0 : 1;
            // Up to one pixel in 200 may differ. A 1000-pixel line passes with 5 differing pixels
            // (5 * 200 <= 1000), while a line shorter than 200 pixels must match everywhere.
            return off * 200 <= x1 - x0;
        };
        auto frameColumn = [&](int x, int y0, int y1) {
            int off = 0;
            for (int y = y0; y < y1; ++y)
                off += framePixel(x, y) ? 0 : 1;
            return off * 200 <= y1 - y0;
        };
        int top = 0;
        while (top < h && frameRow(top, 0, w))
            ++top;
        if (top == h)
            return image; // all frame: nothing would be left
        int bottom = h;
        while (bottom > top && frameRow(bottom - 1, 0, w))
            --bottom;
        int left = 0;
        // Columns are tested only over the rows between top and bottom. The frame rows already cut
        // away therefore do not count against a column.
        while (left < w && frameColumn(left, top, bottom))
            ++left;
        int right = w;
        while (right > left && frameColumn(right - 1, top, bottom))
            --right;
        // When no side moved, nothing is cut and the input comes back as it was.
        if (left >= right || (top == 0 && left == 0 && bottom == h && right == w))
            return image;
        return Image(pixels.extract_area(left, top, right - left, bottom - top));
    });
}

namespace {

Result<Image> wave(const Image& image, int width, int height, bool alongWidth)
{
    // Only a zero amplitude returns early. A negative height moves pixels the opposite way.
    if (height == 0)
        return image;
    // Wavelengths below 4 pixels count as 4.
    const double wavelength = std::max(4, width);
    const double amplitude = height;
    return pixels::guarded(alongWidth ? "horizontal wave" : "vertical wave", image, [&] {
        const int w = image.width(), h = image.height();
        // xy is the identity map, where each output pixel holds its own position as float.
        const VImage xy = VImage::xyz(w, h).cast(VIPS_FORMAT_FLOAT);
        // The shift depends on one coordinate only: computed for one row (or
        // column) and repeated. sin() works in degrees.
        const VImage ramp = alongWidth ? VImage::xyz(w, 1)[0] : VImage::xyz(1, h)[1];
        // sin() takes degrees, so each pixel adds 360 / wavelength degrees. With wavelength 40, x
        // = 10 gives 90 degrees and the full amplitude.
        const VImage line = (ramp.cast(VIPS_FORMAT_FLOAT) * (360.0 / wavelength)).sin() * amplitude;
        const VImage shift = alongWidth ? line.replicate(1, h) : line.replicate(w, 1);
        const VImage map
            = alongWidth ? xy[0].bandjoin(xy[1] - shift) : (xy[0] - shift).bandjoin(xy[1]);
        // The mirrored margin of ceil(|amplitude|) + 2 pixels covers every source position the
        // shift can reach, plus room for bilinear sampling.
        return pixels::remap(image, map, static_cast<int>(std::ceil(std::abs(amplitude))) + 2);
    });
}

} // namespace

Result<Image> applyHorizontalWave(const Image& image, int width, int height)
{
    // Horizontal wave: the shift depends on x and moves pixels vertically.
    return wave(image, width, height, true);
}

Result<Image> applyVerticalWave(const Image& image, int width, int height)
{
    // Vertical wave: the shift depends on y and moves pixels horizontally.
    return wave(image, width, height, false);
}

} // namespace kelbrin::engine
