// Colour filters: grey, negative, sepia, fire, red-eye correction and the
// tone and colour adjustments.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"
#include "engine/kernels/mapbytes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kelbrin::engine {

using vips::VImage;

namespace {

// Applies one curve (per band) to the colour bands through a lookup table.
template<class F> Result<Image> mapColour(const char* operation, const Image& image, F&& curve)
{
    // Builds one 256-entry table per colour band, filled as tables[band][i] = curve(i, band), so a
    // curve can treat the bands differently.
    const auto map = [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        std::vector<kernels::ByteTable> tables(3);
        for (int band = 0; band < 3; ++band)
            for (int i = 0; i < 256; ++i)
                tables[static_cast<size_t>(band)][static_cast<size_t>(i)] = curve(i, band);
        return pixels::join(kernels::mapBytes(colour, tables), alpha);
    };
    // A lookup table reads each pixel once, so without alpha (read apart from
    // the colour) the input streams through instead of being rendered first.
    if (image.hasAlpha())
        return pixels::rendered(operation, image, map);
    return pixels::guarded(operation, image, [&] { return map(image); });
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

Result<Image> applyGrayscale(const Image& image)
{
    return pixels::rendered("grayscale", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        // The +0.5 makes the truncating cast round the luma to the nearest level.
        const VImage grey = (pixels::luma(colour) + 0.5).cast(VIPS_FORMAT_UCHAR);
        return pixels::join(VImage::bandjoin({ grey, grey, grey }), alpha);
    });
}

Result<Image> applyNegative(const Image& image)
{
    return pixels::rendered("negative", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        return pixels::join(colour.invert(), alpha);
    });
}

Result<Image> applySepia(const Image& image)
{
    return pixels::rendered("sepia", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        // Row i gives output band i. The row sums (1.351, 1.203, 0.937) fall from red to blue, so
        // for the same input red >= green >= blue.
        const VImage matrix = VImage::new_matrixv(3, 3, //
            0.393, 0.769, 0.189, //
            0.349, 0.686, 0.168, //
            0.272, 0.534, 0.131);
        return pixels::join(colour.recomb(matrix), alpha);
    });
}

Result<Image> applyFire(const Image& image)
{
    return pixels::rendered("fire", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        const VImage grey = (pixels::luma(colour) + 0.5).cast(VIPS_FORMAT_UCHAR);
        // A 256-entry palette with three bands. Red reaches full at t = 0.45, green climbs from
        // 0.3 to 0.85 on a 1.2 power, and blue climbs from 0.75. For example, i = 128 gives red
        // 255, green about 76 and blue 0.
        const VImage palette = pixels::lookupTable(3, [](int i, int band) {
            const double t = i / 255.0;
            switch (band) {
            case 0:
                return pixels::toByte(255.0 * clamp01(t / 0.45));
            case 1:
                return pixels::toByte(255.0 * std::pow(clamp01((t - 0.3) / 0.55), 1.2));
            default:
                return pixels::toByte(255.0 * clamp01((t - 0.75) / 0.25));
            }
        });
        // Mapping a one-band grey image through a three-band table gives three bands.
        return pixels::join(grey.maplut(palette), alpha);
    });
}

Result<Image> applyRedEyeCorrection(const Image& image)
{
    return pixels::rendered("red-eye correction", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        // Red is float so that the redness below can go negative instead of clipping at 0.
        const VImage r = colour.extract_band(0).cast(VIPS_FORMAT_FLOAT);
        const VImage g = colour.extract_band(1);
        const VImage b = colour.extract_band(2);
        // The larger of green and blue, per pixel.
        const VImage strongest = (g > b).ifthenelse(g, b).cast(VIPS_FORMAT_FLOAT);
        const VImage redness = r - strongest * 2.0;
        // 0 while red is at most twice the larger of green and blue, 1 once it
        // exceeds that by 50; cast() clips to 0..255.
        const VImage weight
            = (redness * (255.0 / 50.0)).cast(VIPS_FORMAT_UCHAR).linear(1.0 / 255.0, 0.0);
        const VImage target = (g.cast(VIPS_FORMAT_FLOAT) + b) * 0.5;
        const VImage red = r - (r - target) * weight;
        // Rounds the corrected red. Green and blue are the input's own bytes.
        const VImage redByte = (red + 0.5).cast(VIPS_FORMAT_UCHAR);
        return pixels::join(VImage::bandjoin({ redByte, g, b }), alpha);
    });
}

Result<Image> adjustBrightness(const Image& image, int level)
{
    // Level 100 gives an offset of +127.5 and level -100 gives -127.5.
    const double offset = std::clamp(level, -100, 100) * 1.275;
    return mapColour(
        "brightness", image, [offset](int i, int) { return pixels::toByte(i + offset); });
}

Result<Image> adjustContrast(const Image& image, int level)
{
    // Level -100 gives f = 0, so every level becomes 128; level 50 gives f = 2.25.
    const double f = std::pow((100.0 + std::clamp(level, -100, 100)) / 100.0, 2.0);
    return mapColour(
        "contrast", image, [f](int i, int) { return pixels::toByte((i - 128.0) * f + 128.0); });
}

Result<Image> adjustGamma(const Image& image, int level)
{
    // For example, level 50 gives g = 2, so input 64 maps to 255 x sqrt(64 / 255), about 127.7.
    const double g = std::pow(2.0, std::clamp(level, -100, 100) / 50.0);
    return mapColour("gamma", image,
        [g](int i, int) { return pixels::toByte(255.0 * std::pow(i / 255.0, 1.0 / g)); });
}

Result<Image> adjustColorBalance(const Image& image, int red, int green, int blue)
{
    // The lambda captures `shift` by reference. This holds because mapColour fills its tables
    // before it returns.
    const int shift[3]
        = { std::clamp(red, -255, 255), std::clamp(green, -255, 255), std::clamp(blue, -255, 255) };
    return mapColour("colour balance", image,
        [&shift](int i, int band) { return pixels::toByte(i + shift[band]); });
}

Result<Image> adjustHueSaturation(const Image& image, float hue, float saturation, float luminosity)
{
    const auto bounded = [](float v) {
        // NaN and infinities count as 0; finite values are clamped to 0..100.
        return std::isfinite(v) ? std::clamp(static_cast<double>(v), 0.0, 100.0) : 0.0;
    };
    const double h = bounded(hue), s = bounded(saturation), l = bounded(luminosity);
    // When all three are 0 the input comes back without being rendered.
    if (h == 0 && s == 0 && l == 0)
        return image;
    return pixels::rendered("hue and saturation", image, [&](const Image& source) {
        const auto [colour, alpha] = pixels::split(source);
        constexpr double wr = 0.213, wg = 0.715, wb = 0.072;
        // Hue 0..100 maps to 0..360 degrees, in radians.
        const double angle = h * 3.6 * std::numbers::pi / 180.0;
        const double c = std::cos(angle), n = std::sin(angle);
        const double rotate[3][3] = {
            { wr + c * (1 - wr) - n * wr, wg - c * wg - n * wg, wb - c * wb + n * (1 - wb) },
            { wr - c * wr + n * 0.143, wg + c * (1 - wg) + n * 0.140, wb - c * wb - n * 0.283 },
            { wr - c * wr - n * (1 - wr), wg - c * wg + n * wg, wb + c * (1 - wb) + n * wb },
        };
        // With s = 0, k = 1 and this matrix is the identity, since wr + (1 - wr) = 1 and wg - wg =
        // 0.
        const double k = 1.0 + s / 100.0;
        const double saturate[3][3] = {
            { wr + (1 - wr) * k, wg - wg * k, wb - wb * k },
            { wr - wr * k, wg + (1 - wg) * k, wb - wb * k },
            { wr - wr * k, wg - wg * k, wb + (1 - wb) * k },
        };
        // m = saturate x rotate. Since recomb multiplies each pixel's column vector, the hue turn
        // applies first and the saturation second.
        std::vector<double> m(9, 0.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int t = 0; t < 3; ++t)
                    m[static_cast<size_t>(i * 3 + j)] += saturate[i][t] * rotate[t][j];
        const double t = l / 100.0;
        const VImage matrix = VImage::new_matrix(3, 3, m.data(), 9);
        // Mixes towards white by t. For example, t = 0.5 maps 0 to 127.5 and 200 to 227.5.
        return pixels::join(colour.recomb(matrix).linear(1.0 - t, 255.0 * t), alpha);
    });
}

} // namespace kelbrin::engine
