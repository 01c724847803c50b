// Distortions that move pixels around the image's centre: the rounded mirror,
// swirl and twirl. Each builds a map from every output pixel to the source
// position it shows, and resamples the image through it (bilinear).
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"

#include <algorithm>
#include <cmath>

namespace kelbrin::engine {

using vips::VImage;

namespace {

float finiteLevel(float level)
{
    return std::isfinite(level) ? std::clamp(level, 0.0f, 100.0f) : 0.0f;
}

// Turns every point around the centre by angle(r) degrees (clockwise on the
// screen for positive angles), r being its distance from the centre, in
// pixels. `margin`: how far outside the image a turned point may fall.
template<class Angle> Image rotateAround(const Image& image, Angle&& degreesAt, int margin)
{
    const double cx = (image.width() - 1) / 2.0, cy = (image.height() - 1) / 2.0;
    const VImage map
        = pixels::smoothMap(image.width(), image.height(), [&](const VImage& x, const VImage& y) {
              const VImage dx = x - cx, dy = y - cy;
              const VImage r = (dx * dx + dy * dy).pow(0.5);
              const VImage degrees = degreesAt(r);
              // The output pixel shows the source point
              // turned back by the angle.
              const VImage c = degrees.cos(), s = degrees.sin();
              return (dx * c + dy * s + cx).bandjoin(dy * c - dx * s + cy);
          });
    return pixels::remap(image, map, margin);
}

} // namespace

Result<Image> applyMirrorRounded(const Image& image)
{
    return pixels::rendered("rounded mirror", image, [&](const Image& source) {
        const double cx = (source.width() - 1) / 2.0, cy = (source.height() - 1) / 2.0;
        const double a = cx + 0.5, b = cy + 0.5;
        const VImage map = pixels::smoothMap(
            source.width(), source.height(), [&](const VImage& x, const VImage& y) {
                const VImage dx = x - cx, dy = y - cy;
                const VImage nx = dx / a, ny = dy / b;
                const VImage r = (nx * nx + ny * ny).pow(0.5);
                const VImage inside = r < 1.0;
                const VImage rc = inside.ifthenelse(r, 1.0);
                // A sphere seen from the front: the source radius of a point at
                // radius r is (2 / pi) asin(r), blended with r so that one pass
                // is moderate. asin() works in degrees: (2 / pi) asin(r) =
                // asin_degrees(r) / 90.
                constexpr double k = 0.65;
                const VImage sourceR = rc * (1.0 - k) + rc.asin() * (k / 90.0);
                const VImage scale = inside.ifthenelse(sourceR / rc, 1.0);
                return (dx * scale + cx).bandjoin(dy * scale + cy);
            });
        return pixels::remap(source, map, 2);
    });
}

Result<Image> applySwirl(const Image& image, float level)
{
    const float l = finiteLevel(level);
    if (l == 0)
        return image;
    return pixels::rendered("swirl", image, [&](const Image& source) {
        const double cx = (source.width() - 1) / 2.0, cy = (source.height() - 1) / 2.0;
        const double reach = std::hypot(cx, cy) + 1.0;
        const int margin = static_cast<int>(std::ceil(reach - std::min(cx, cy))) + 2;
        return rotateAround(
            source, [&](const VImage& r) { return (1.0 - r / reach).pow(2.0) * (l * 4.8); },
            margin);
    });
}

Result<Image> applyTwirl(const Image& image, float level)
{
    const float l = finiteLevel(level);
    if (l == 0)
        return image;
    return pixels::rendered("twirl", image, [&](const Image& source) {
        const double cx = (source.width() - 1) / 2.0, cy = (source.height() - 1) / 2.0;
        const double reach = std::max(1.0, std::min(cx, cy) + 0.5);
        return rotateAround(
            source,
            [&](const VImage& r) {
                const VImage linear = 1.0 - r / reach;
                return (linear > 0.0).ifthenelse(linear, 0.0) * (-l * 7.2);
            },
            2);
    });
}

} // namespace kelbrin::engine
