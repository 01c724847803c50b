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

struct Centred {
    VImage dx; // x - centre x
    VImage dy; // y - centre y
    double cx;
    double cy;
};

Centred centred(int width, int height)
{
    const VImage xy = VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    return { xy[0] - cx, xy[1] - cy, cx, cy };
}

// Turns every point around the centre by angle(r) degrees (clockwise on the
// screen for positive angles), r being its distance from the centre.
Image rotateAround(const Image& image, const Centred& c, const VImage& degrees)
{
    // The output pixel shows the source point turned back by the angle.
    const VImage cosine = degrees.cos(), sine = degrees.sin();
    const VImage sx = c.dx * cosine + c.dy * sine + c.cx;
    const VImage sy = c.dy * cosine - c.dx * sine + c.cy;
    return pixels::remap(image, sx, sy);
}

float finiteLevel(float level)
{
    return std::isfinite(level) ? std::clamp(level, 0.0f, 100.0f) : 0.0f;
}

} // namespace

Image applyMirrorRounded(const Image& image)
{
    return pixels::guarded(image, [&] {
        const Centred c = centred(image.width(), image.height());
        const double a = c.cx + 0.5, b = c.cy + 0.5;
        const VImage nx = c.dx / a, ny = c.dy / b;
        const VImage r = (nx * nx + ny * ny).pow(0.5);
        const VImage inside = r < 1.0;
        const VImage rc = inside.ifthenelse(r, 1.0);
        // A sphere seen from the front: the source radius of a point at radius r
        // is (2 / pi) asin(r), blended with r so that one pass is moderate.
        // asin() works in degrees: (2 / pi) asin(r) = asin_degrees(r) / 90.
        constexpr double k = 0.65;
        const VImage sourceR = rc * (1.0 - k) + rc.asin() * (k / 90.0);
        const VImage scale = inside.ifthenelse(sourceR / rc, 1.0);
        return pixels::remap(image, c.dx * scale + c.cx, c.dy * scale + c.cy);
    });
}

Image applySwirl(const Image& image, float level)
{
    const float l = finiteLevel(level);
    if (l == 0)
        return image;
    return pixels::guarded(image, [&] {
        const Centred c = centred(image.width(), image.height());
        const double reach = std::hypot(c.cx, c.cy) + 1.0;
        const VImage r = (c.dx * c.dx + c.dy * c.dy).pow(0.5);
        const VImage fade = (1.0 - r / reach).pow(2.0);
        return rotateAround(image, c, fade * (l * 4.8));
    });
}

Image applyTwirl(const Image& image, float level)
{
    const float l = finiteLevel(level);
    if (l == 0)
        return image;
    return pixels::guarded(image, [&] {
        const Centred c = centred(image.width(), image.height());
        const double reach = std::max(1.0, std::min(c.cx, c.cy) + 0.5);
        const VImage r = (c.dx * c.dx + c.dy * c.dy).pow(0.5);
        const VImage linear = 1.0 - r / reach;
        const VImage fade = (linear > 0.0).ifthenelse(linear, 0.0);
        return rotateAround(image, c, fade * (-l * 7.2));
    });
}

} // namespace kelbrin::engine
