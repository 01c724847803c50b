// Where the standard job spends its time, stage by stage, on real photos:
// each line adds one step to the pipeline before it and prints the CPU seconds
// per photo (one libvips thread, as the batch runs each photo on one core),
// the least of three rounds.
//
//   bench_stages PHOTO.jpg...
#include "engine/effects/effects.h"
#include "engine/engine.h"
#include "engine/load.h"
#include "engine/resample.h"
#include "engine/save.h"
#include "engine/vipsimage.h"

#include <vips/vips8>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using kelbrin::engine::Image;

double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Image loaded(const std::string& path)
{
    kelbrin::engine::LoadOptions options;
    options.decodeNow = false;
    return *kelbrin::engine::load(path, options);
}

// The image of a step that has to succeed; a failure ends the run with its
// message.
Image must(const kelbrin::engine::Result<Image>& result)
{
    if (!result) {
        std::fprintf(stderr, "%s\n", result.reason().c_str());
        std::exit(1);
    }
    return *result;
}

Image toOutput(const Image& image)
{
    const int w = 1600;
    const int h = static_cast<int>(double(image.height()) * w / image.width() + 0.5);
    return *kelbrin::engine::resize(image, w, h);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_stages PHOTO.jpg...\n");
        return 2;
    }
    kelbrin::engine::initialise(argv[0]);
    kelbrin::engine::setConcurrency(1);
    const std::vector<std::string> photos(argv + 1, argv + argc);
    const std::string out = "/tmp/kelbrin-stages.jpg";

    struct Stage {
        const char* name;
        std::function<void(const std::string&)> run;
    };
    const std::vector<Stage> stages = {
        { "decode", [](const std::string& p) { (void)vipsOf(loaded(p)).avg(); } },
        { "decode resize save",
            [&](const std::string& p) {
                kelbrin::engine::saveJpeg(toOutput(loaded(p)), out, { .jpegQuality = 75 });
            } },
        { "+ brightness",
            [&](const std::string& p) {
                kelbrin::engine::saveJpeg(
                    toOutput(must(kelbrin::engine::adjustBrightness(loaded(p), 10))), out,
                    { .jpegQuality = 75 });
            } },
        { "+ sharpen",
            [&](const std::string& p) {
                kelbrin::engine::saveJpeg(toOutput(must(kelbrin::engine::adjustBrightness(
                                              must(kelbrin::engine::applySharpen(loaded(p))), 10))),
                    out, { .jpegQuality = 75 });
            } },
    };
    // the least of three rounds: other work on the machine only adds time
    std::vector<double> best(stages.size(), 1e9);
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < stages.size(); ++i) {
            const double start = cpuSeconds();
            for (const std::string& p : photos)
                stages[i].run(p);
            best[i] = std::min(best[i], cpuSeconds() - start);
        }
    for (size_t i = 0; i < stages.size(); ++i)
        std::printf("%-22s %.3f s CPU per photo\n", stages[i].name,
            best[i] / static_cast<double>(photos.size()));
    return 0;
}
