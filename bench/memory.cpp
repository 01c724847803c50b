// 1,000 load/save cycles through one imaging object, the way the batch drives
// it, printing the resident set size (VmRSS of /proc/self/status), the memory
// libvips tracks for pixel buffers, its open files, and the handles in use.
// Growth shows as a rising RSS after the first cycles have warmed the caches.
//
//   bench_memory [cycles]
#include "core/platform/imageregistry.h"
#include "core/platform/imaging.h"
#include "engine/engine.h"

#include <vips/vips8>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

long rssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!kelbrin::engine::initialise(argv[0]))
        return 1;
    kelbrin::engine::setConcurrency(1);
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
    namespace fs = std::filesystem;
    const fs::path dir
        = fs::temp_directory_path() / ("kelbrin-memory-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const QString base = QString::fromStdString(dir.string()) + "/";

    // Sources of the main families, made once.
    vips::VImage xy = vips::VImage::xyz(1600, 1200);
    vips::VImage pic
        = vips::VImage::bandjoin({ xy.extract_band(0) / 7, xy.extract_band(1) / 5,
                                     (xy.extract_band(0) + xy.extract_band(1)) / 11 })
              .cast(VIPS_FORMAT_UCHAR)
              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    pic.jpegsave((base + "s.jpg").toUtf8().constData());
    pic.pngsave((base + "s.png").toUtf8().constData());
    pic.tiffsave((base + "s.tif").toUtf8().constData());
    const QString sources[] = { base + "s.jpg", base + "s.png", base + "s.tif" };

    kelbrin::platform::ImagingEngine imaging;
    std::printf("%8s %10s %14s %6s %8s\n", "cycle", "RSS kB", "vips mem kB", "files", "handles");
    for (int i = 1; i <= cycles; ++i) {
        imaging.loadImageFromFile(sources[i % 3]);
        imaging.resizeToWidthKeepRatio(800, 7);
        switch (i % 6) {
        case 0:
            imaging.saveAsJpeg(base + "o.jpg", 80);
            break;
        case 1:
            imaging.saveAsPng(base + "o.png");
            break;
        case 2:
            imaging.saveAsTiff(base + "o.tif", 2);
            break;
        case 3:
            imaging.saveAsJpeg2000(base + "o.jp2", 20);
            break;
        case 4:
            imaging.saveAsExr(base + "o.exr", 8);
            break;
        case 5: {
            imaging.convertTo8BitPalette();
            imaging.saveAsGif(base + "o.gif");
            break;
        }
        }
        if (imaging.imagingStatus() != 0) {
            std::fprintf(
                stderr, "cycle %d failed: %s\n", i, imaging.imagingMessage().toUtf8().constData());
            return 1;
        }
        imaging.closeImage();
        if (i == 1 || i == 10 || i % 100 == 0)
            std::printf("%8d %10ld %14zu %6d %8d\n", i, rssKb(), vips_tracked_get_mem() / 1024,
                vips_tracked_get_files(), kelbrin::platform::ImageRegistry::instance().count());
    }
    fs::remove_all(dir);
    return 0;
}
