// 1,000 open/resize/save cycles through one of the run's page workers, the way
// the batch drives it, printing the resident set size (VmRSS of
// /proc/self/status), the memory libvips tracks for pixel buffers and its open
// files. Growth shows as a rising RSS after the first cycles have warmed the
// caches.
//
//   bench_memory [cycles]
#include "core/imaging/batch.h"
#include "core/imaging/enginepageworker.h"
#include "core/imaging/startup.h"
#include "core/output/jobsettings.h"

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
    // Reads the line starting with VmRSS:; atol skips the spaces and stops at " kB". It returns -1
    // when the file or the line is absent.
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
    if (!kelbrin::imaging::startEngine(argv[0]))
        return 1;
    const kelbrin::imaging::BatchSetup batch;
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
    namespace fs = std::filesystem;
    const fs::path dir
        = fs::temp_directory_path() / ("kelbrin-memory-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const QString base = QString::fromStdString(dir.string()) + "/";

    // Sources of the main families, made once.
    vips::VImage xy = vips::VImage::xyz(1600, 1200);
    // Values stay within 8 bits: at most 1599/7 = 228, 1199/5 = 239 and 2798/11 = 254.
    vips::VImage pic
        = vips::VImage::bandjoin({ xy.extract_band(0) / 7, xy.extract_band(1) / 5,
                                     (xy.extract_band(0) + xy.extract_band(1)) / 11 })
              .cast(VIPS_FORMAT_UCHAR)
              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // The sources are written once, outside the cycles, so that file creation does not count in
    // the growth.
    pic.jpegsave((base + "s.jpg").toUtf8().constData());
    pic.pngsave((base + "s.png").toUtf8().constData());
    pic.tiffsave((base + "s.tif").toUtf8().constData());
    const QString sources[] = { base + "s.jpg", base + "s.png", base + "s.tif" };
    // JPEG, PNG, TIFF (JPEG compression), JPEG 2000, EXR, GIF (palette)
    using kelbrin::OutputFormat;
    const struct {
        OutputFormat format;
        const char* extension;
    } outputs[] = { { OutputFormat::Jpg, "jpg" }, { OutputFormat::Png, "png" },
        { OutputFormat::Tif, "tif" }, { OutputFormat::Jp2, "jp2" }, { OutputFormat::Exr, "exr" },
        { OutputFormat::Gif, "gif" } };

    kelbrin::JobSettings settings = kelbrin::JobSettings::startupDefaults(base);
    settings.output.size.choice = kelbrin::ResizeChoice::Screen1600x1200;
    settings.output.size.unit = kelbrin::SizeUnit::Pixels;
    settings.output.size.width = QStringLiteral("800");
    settings.output.size.keepAspect = true;
    // TIFF outputs use JPEG compression inside the TIFF.
    settings.output.options.tiff.compression = kelbrin::TiffCompression::Jpeg;
    // One worker serves every cycle, so any state it keeps between cycles accumulates in the
    // printed figures.
    std::unique_ptr<kelbrin::PageWorker> worker = kelbrin::imaging::enginePageWorkers()();

    std::printf("%8s %10s %14s %6s\n", "cycle", "RSS kB", "vips mem kB", "files");
    for (int i = 1; i <= cycles; ++i) {
        // Because 6 is a multiple of 3, each output format always reads the same source: cycle
        // numbers leaving 0 or 3 pair with the JPEG source, 1 or 4 with PNG, and 2 or 5 with TIFF.
        const auto& output = outputs[i % 6];
        settings.output.format = output.format;
        worker->begin(settings.output, {});
        const QString source = sources[i % 3];
        const QString target = base + "o." + output.extension;
        kelbrin::Outcome done = worker->open(source, 0, 1);
        if (done) {
            const kelbrin::Result<QSize> saved
                = worker->save(settings.output, { source, target, 0, 1, false });
            if (!saved)
                done = kelbrin::Outcome::failure(saved.reason());
        }
        if (!done) {
            std::fprintf(stderr, "cycle %d failed: %s\n", i, done.reason().toUtf8().constData());
            return 1;
        }
        // Releasing after each cycle means the figures show what stays behind after release.
        worker->release();
        // Prints at cycles 1 and 10, then at every hundredth, so the warm-up is visible next to
        // the long-run trend.
        if (i == 1 || i == 10 || i % 100 == 0)
            std::printf("%8d %10ld %14zu %6d\n", i, rssKb(), vips_tracked_get_mem() / 1024,
                vips_tracked_get_files());
    }
    fs::remove_all(dir);
    return 0;
}
