// Times every filter kind (typical setting, see kinds.h) on a 24 MP photo held
// in memory and prints one line per kind: the processor time it took (all
// threads of the process; with one libvips thread that is one core's work, and
// it does not grow when other programs share the machine), the elapsed time,
// and megapixels per processor second.
//   kelbrin_bench_effects [PHOTO] [--threads N] [--only TEXT]
// Without a photo a generated 6000 x 4000 picture is used; a photo is resized
// to 6000 x 4000. libvips runs on one thread unless --threads says otherwise;
// --only times the kinds whose name contains TEXT.
#include "kinds.h"

#include "engine/engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

using kelbrin::engine::Image;
using vips::VImage;

int main(int argc, char** argv)
{
    std::string photo;
    int threads = 1;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else
            photo = argv[i];
    }
    const kelbrin::engine::Status started = kelbrin::engine::initialise(argv[0]);
    if (!started) {
        std::fprintf(stderr, "%s\n", started.reason().c_str());
        return 1;
    }
    vips_concurrency_set(threads);
    constexpr int width = 6000, height = 4000;
    try {
        VImage source;
        if (photo.empty()) {
            const VImage xy = VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
            source = VImage::bandjoin({ xy[0] * (255.0 / width), xy[1] * (255.0 / height),
                                          (xy[0] * 0.05).sin() * 60.0 + 120 })
                         .cast(VIPS_FORMAT_UCHAR);
        } else {
            VImage in = VImage::new_from_file(photo.c_str()).colourspace(VIPS_INTERPRETATION_sRGB);
            source = in.resize(double(width) / in.width(),
                           VImage::option()->set("vscale", double(height) / in.height()))
                         .cast(VIPS_FORMAT_UCHAR);
        }
        source = source.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                     .copy_memory();
        const Image image(source);
        const double megapixels = double(image.width()) * image.height() / 1e6;
        std::printf("%-32s %8s %8s %8s   (%dx%d, %d thread%s)\n", "kind", "cpu s", "wall s",
            "MP/cpu s", image.width(), image.height(), threads, threads == 1 ? "" : "s");
        for (const auto& kind : kelbrin::bench::allKinds()) {
            if (!only.empty() && kind.name.find(only) == std::string::npos)
                continue;
            const auto start = std::chrono::steady_clock::now();
            const std::clock_t cpuStart = std::clock();
            const kelbrin::engine::Result<Image> out = kind.apply(image);
            if (!out) {
                std::printf("%-32s failed: %s\n", kind.name.c_str(), out.reason().c_str());
                continue;
            }
            size_t size = 0;
            void* pixels = vipsOf(*out).write_to_memory(&size); // computes every pixel
            g_free(pixels);
            const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
            const double seconds
                = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf(
                "%-32s %8.2f %8.2f %8.1f\n", kind.name.c_str(), cpu, seconds, megapixels / cpu);
            std::fflush(stdout);
        }
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
