// Whether the smoothing and sharpening kinds keep a photo's exposure at camera
// size: a generated 24 MP photo with texture (gradients, a bright disc, a dark
// bar, grain and fine waves) goes through Blur 3, Smooth 3, Edge Enhance 3,
// Sharpen 3 and Soften 60, and the mean of each colour band before and after
// is printed with the shift. A blur or sharpening whose weights do not sum to
// one shows as a shift of several levels; one that keeps exposure stays
// within rounding (the limit checked: 0.5 levels, exit status 1 beyond it).
// A kind beyond it is tried again on the photo with its range halved: a
// shift that goes away there is clipping at black or white, which an
// enhancement repeated over dark texture cannot avoid in 8 bits (told, not
// counted as a failure).
// Given a photo instead, the same for that photo (a real camera photo).
//   kelbrin_bench_exposure [WIDTH HEIGHT | PHOTO]
#include "engine/effects/effects.h"
#include "engine/engine.h"
#include "engine/vipsimage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using kelbrin::engine::Image;
using kelbrin::engine::Result;
using vips::VImage;

namespace {

Image texturedPhoto(int width, int height)
{
    const VImage xy = VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
    const VImage x = xy[0], y = xy[1];
    VImage rgb = VImage::bandjoin({ x * (180.0 / width) + 40, y * (160.0 / height) + 50,
        (x * 0.02).sin() * 40.0 + (y * 0.013).cos() * 30.0 + 120 });
    const VImage dx = x - width * 0.6, dy = y - height * 0.45;
    rgb = ((dx * dx + dy * dy) < (height * height * 0.05))
              .ifthenelse(std::vector<double> { 250, 235, 160 }, rgb);
    rgb = ((x > width * 0.2) & (x < width * 0.3))
              .ifthenelse(std::vector<double> { 20, 25, 30 }, rgb);
    rgb = rgb
        + VImage::gaussnoise(
            width, height, VImage::option()->set("sigma", 4.0)->set("mean", 0.0)->set("seed", 3));
    return Image(rgb.cast(VIPS_FORMAT_UCHAR)
                     .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                     .copy_memory());
}

std::vector<double> bandMeans(const Image& image)
{
    std::vector<double> means;
    for (int b = 0; b < 3; ++b)
        means.push_back(vipsOf(image).extract_band(b).avg());
    return means;
}

} // namespace

int main(int argc, char** argv)
{
    const kelbrin::engine::Status started = kelbrin::engine::initialise(argv[0]);
    if (!started) {
        std::fprintf(stderr, "%s\n", started.reason().c_str());
        return 1;
    }
    const int width = argc > 2 ? std::atoi(argv[1]) : 6000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 4000;
    struct Kind {
        const char* name;
        int passes;
        std::function<Result<Image>(const Image&)> apply;
    };
    const Kind kinds[] = {
        { "Blur 3", 3, kelbrin::engine::applyBlur },
        { "Smooth 3", 3, kelbrin::engine::applySmooth },
        { "Edge Enhance 1", 1, kelbrin::engine::applyEdgeEnhance },
        { "Edge Enhance 3", 3, kelbrin::engine::applyEdgeEnhance },
        { "Sharpen 3", 3, kelbrin::engine::applySharpen },
        { "Soften 60", 1, [](const Image& i) { return kelbrin::engine::applySoften(i, 60); } },
    };
    constexpr double kLimit = 0.5;
    bool within = true;
    try {
        const Image photo = argc == 2 ? Image(VImage::new_from_file(argv[1])
                                                  .colourspace(VIPS_INTERPRETATION_sRGB)
                                                  .extract_band(0, VImage::option()->set("n", 3))
                                                  .cast(VIPS_FORMAT_UCHAR)
                                                  .copy_memory())
                                      : texturedPhoto(width, height);
        const std::vector<double> before = bandMeans(photo);
        std::printf("%dx%d photo, mean R/G/B before: %.2f / %.2f / %.2f\n", photo.width(),
            photo.height(), before[0], before[1], before[2]);
        std::printf("%-16s %24s %26s %8s\n", "kind", "mean R/G/B after", "shift R/G/B", "wall s");
        for (const Kind& kind : kinds) {
            const auto start = std::chrono::steady_clock::now();
            Image image = photo;
            for (int k = 0; k < kind.passes; ++k) {
                const Result<Image> out = kind.apply(image);
                if (!out) {
                    std::printf("%-16s failed: %s\n", kind.name, out.reason().c_str());
                    return 1;
                }
                image = Image(vipsOf(*out).copy_memory());
            }
            const double seconds
                = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const std::vector<double> after = bandMeans(image);
            double worst = 0;
            for (int b = 0; b < 3; ++b)
                worst = std::max(worst, std::abs(after[b] - before[b]));
            // Beyond the limit, the same on the photo with its range halved
            // about the middle: when the shift goes there, it came from values
            // clipped at black or white (an enhancement repeated over dark
            // texture), not from weights or rounding.
            const char* verdict = "";
            if (worst > kLimit) {
                verdict = "  exposure changed";
                const Image halved(
                    vipsOf(photo).linear(0.5, 64).cast(VIPS_FORMAT_UCHAR).copy_memory());
                const std::vector<double> halvedBefore = bandMeans(halved);
                Image image = halved;
                for (int k = 0; k < kind.passes; ++k)
                    image = Image(vipsOf(*kind.apply(image)).copy_memory());
                const std::vector<double> halvedAfter = bandMeans(image);
                double halvedWorst = 0;
                for (int b = 0; b < 3; ++b)
                    halvedWorst = std::max(halvedWorst, std::abs(halvedAfter[b] - halvedBefore[b]));
                if (halvedWorst <= kLimit)
                    verdict = "  clipped at black/white (range halved: within the limit)";
                else
                    within = false;
            }
            std::printf("%-16s %8.2f /%7.2f /%7.2f %+8.2f /%+7.2f /%+7.2f %8.2f%s\n", kind.name,
                after[0], after[1], after[2], after[0] - before[0], after[1] - before[1],
                after[2] - before[2], seconds, verdict);
            std::fflush(stdout);
        }
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return within ? 0 : 1;
}
