#pragma once
// Small images made in code for the effect, geometry and annotation tests, and
// the measurements the tests make on them.
#include "engine/vipsimage.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <vector>

namespace kelbrin::test::fx {

using engine::Colour;
using engine::Image;
using engine::Result;
using vips::VImage;

// The image an operation returned. A failure fails the test with the
// operation's message, and gives a null image.
inline Image ok(const Result<Image>& result)
{
    [&] { QVERIFY2(result.ok(), result.reason().c_str()); }();
    return result.ok() ? *result : Image();
}

inline Image asSrgb(const VImage& image)
{
    return Image(image.cast(VIPS_FORMAT_UCHAR)
                     .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                     .copy_memory());
}

// A photo-like picture: colour gradients, a bright disc, a dark bar, a red patch and a
// little grain (fixed seed). With alpha, the alpha band is a left-to-right
// gradient from 40 to 240.
inline Image picture(int width = 96, int height = 64, bool alpha = false)
{
    const VImage xy = VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
    const VImage x = xy[0], y = xy[1];
    VImage rgb = VImage::bandjoin({ x * (200.0 / width) + 30, y * (180.0 / height) + 40,
        (x + y) * (100.0 / (width + height)) + 90 });
    const VImage dx = x - width * 0.6, dy = y - height * 0.45;
    rgb = ((dx * dx + dy * dy) < (height * height * 0.05))
              .ifthenelse(std::vector<double> { 240, 220, 150 }, rgb);
    rgb = ((x > width * 0.2) & (x < width * 0.3))
              .ifthenelse(std::vector<double> { 25, 30, 35 }, rgb);
    // A red "eye", for the red-eye correction.
    rgb = ((x > width * 0.75) & (x < width * 0.85) & (y > height * 0.7) & (y < height * 0.85))
              .ifthenelse(std::vector<double> { 200, 30, 40 }, rgb);
    rgb = rgb
        + VImage::gaussnoise(
            width, height, VImage::option()->set("sigma", 4.0)->set("mean", 0.0)->set("seed", 7));
    if (alpha)
        rgb = rgb.bandjoin(x * (200.0 / width) + 40);
    return asSrgb(rgb);
}

inline Image solid(int width, int height, Colour c, bool alpha = false)
{
    std::vector<double> pixel { double(c.r), double(c.g), double(c.b) };
    if (alpha)
        pixel.push_back(c.a);
    return asSrgb(VImage::black(width, height, VImage::option()->set("bands", int(pixel.size())))
                      .new_from_image(pixel));
}

// The image with a filled rectangle of the given colour bands.
inline Image withRect(const Image& base, int x, int y, int w, int h, std::vector<double> value)
{
    const VImage xy = VImage::xyz(base.width(), base.height());
    const VImage inside = (xy[0] >= x) & (xy[0] < x + w) & (xy[1] >= y) & (xy[1] < y + h);
    return asSrgb(inside.ifthenelse(value, vipsOf(base)));
}

inline std::vector<std::uint8_t> bytes(const Image& image)
{
    size_t size = 0;
    void* data = vipsOf(image).write_to_memory(&size);
    std::vector<std::uint8_t> out(
        static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    g_free(data);
    return out;
}

inline bool samePixels(const Image& a, const Image& b)
{
    return a.width() == b.width() && a.height() == b.height() && a.bands() == b.bands()
        && bytes(a) == bytes(b);
}

inline std::vector<double> pixel(const Image& image, int x, int y)
{
    return vipsOf(image).getpoint(x, y);
}

inline double mean(const Image& image)
{
    return vipsOf(image).extract_band(0, VImage::option()->set("n", 3)).avg();
}

inline double bandMean(const Image& image, int band)
{
    return vipsOf(image).extract_band(band).avg();
}

// Mean absolute difference between horizontally adjacent colour values: low
// for smooth images, high for sharp or grainy ones.
inline double roughness(const Image& image)
{
    const VImage c
        = vipsOf(image).extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT);
    const int w = c.width(), h = c.height();
    return (c.extract_area(1, 0, w - 1, h) - c.extract_area(0, 0, w - 1, h)).abs().avg();
}

// The largest absolute difference between two same-sized images.
inline double maxDifference(const Image& a, const Image& b)
{
    return (vipsOf(a).cast(VIPS_FORMAT_FLOAT) - vipsOf(b)).abs().max();
}

// Every result of an operation is an 8-bit sRGB image with 3 or 4 bands.
inline bool wellFormed(const Image& image)
{
    return !image.isNull() && vipsOf(image).format() == VIPS_FORMAT_UCHAR
        && (image.bands() == 3 || image.bands() == 4)
        && vipsOf(image).interpretation() == VIPS_INTERPRETATION_sRGB;
}

} // namespace kelbrin::test::fx
