// Load + save of a 24-megapixel JPEG, PNG and TIFF through the engine, next to
// the libjpeg-turbo floor (full decode of the same JPEG, encode of its pixels
// at the same quality) measured in the same run on the same file.
//
//   bench_loadsave [photo.jpg] [rounds]
//
// The photo (default: $KELBRIN_BENCH_PHOTO, else a synthetic picture) is
// brought to 6000 x 4000 with slight grain, like a camera's, and written as
// JPEG q92, PNG and TIFF (LZW) into a temporary folder. Each figure is the
// median of the rounds, in seconds per photo, with one libvips thread per
// pipeline, as the batch runs.
#include "engine/engine.h"
#include "engine/load.h"
#include "engine/save.h"
#include "engine/vipsimage.h"

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Takes the vector by value and sorts the copy. Index size/2 is the middle of an odd count, and
// the upper of the two middle values for an even count: with 4 times it picks the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Measures wall time for one step. A failed step ends the process with status 1, so no printed
// figure includes a failure.
double timeIt(const std::function<bool()>& f)
{
    const auto start = Clock::now();
    if (!f()) {
        std::fprintf(stderr, "a benchmark step failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// libjpeg-turbo alone: decode every pixel, encode them again at `quality`.
bool jpegFloor(const std::string& in, const std::string& out, int quality)
{
    FILE* src = std::fopen(in.c_str(), "rb");
    if (!src)
        return false;
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    // Both the decoder and the encoder use this one error manager; with the standard handler, a
    // fatal libjpeg error ends the process instead of returning false.
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, src);
    jpeg_read_header(&d, TRUE);
    // Asks for RGB output, so each row holds 3 bytes per pixel, matching input_components = 3 in
    // the encoder.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    // 6000 × 3 = 18000 bytes per row, so the whole photo takes 72 MB; the full decode finishes
    // before encoding starts.
    const std::size_t stride = static_cast<std::size_t>(d.output_width) * d.output_components;
    std::vector<unsigned char> pixels(stride * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = pixels.data() + stride * d.output_scanline;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    // The size is saved before the decompressor is destroyed, because the encoder needs it
    // afterwards.
    const JDIMENSION w = d.output_width;
    const JDIMENSION h = d.output_height;
    jpeg_destroy_decompress(&d);
    std::fclose(src);

    FILE* dst = std::fopen(out.c_str(), "wb");
    if (!dst)
        return false;
    jpeg_compress_struct c;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, dst);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    // Optimised Huffman tables take an extra pass over the data, which is part of the floor's
    // cost.
    c.optimize_coding = TRUE;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < h) {
        JSAMPROW row = pixels.data() + stride * c.next_scanline;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(dst);
    return true;
}

vips::VImage makeSource(const char* photo)
{
    vips::VImage x;
    if (photo && *photo) {
        // A given photo is forced to exactly 6000 x 4000; a null or empty path falls through to
        // the synthetic scene.
        x = vips::VImage::thumbnail(photo, 6000,
            vips::VImage::option()
                ->set("height", 4000)
                ->set("crop", VIPS_INTERESTING_CENTRE)
                ->set("size", VIPS_SIZE_FORCE));
    } else {
        // A synthetic scene: smooth gradients and mid-frequency structure.
        vips::VImage xy = vips::VImage::xyz(6000, 4000);
        // Each band stays within 8 bits: 60–180, 60–160 and 58–198 before the grain is added.
        vips::VImage a = (xy.extract_band(0) / 97.0).sin() * 60 + 120;
        vips::VImage b = (xy.extract_band(1) / 53.0).cos() * 50 + 110;
        vips::VImage c = ((xy.extract_band(0) + xy.extract_band(1)) / 311.0).sin() * 70 + 128;
        x = vips::VImage::bandjoin({ a, b, c });
    }
    // Any band beyond three, such as alpha, is dropped, so all three files are RGB.
    if (x.bands() > 3)
        x = x.extract_band(0, vips::VImage::option()->set("n", 3));
    vips::VImage grain
        = vips::VImage::gaussnoise(6000, 4000, vips::VImage::option()->set("sigma", 4.0));
    // The same noise goes into every band, so the grain is grey. Adding it in float keeps the sum
    // from wrapping before the cast back to 8 bits.
    x = (x.cast(VIPS_FORMAT_FLOAT) + vips::VImage::bandjoin({ grain, grain, grain }))
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // Renders once, so the three saves write the same pixels without computing the noise again.
    return x.copy_memory();
}

} // namespace

int main(int argc, char** argv)
{
    const kelbrin::engine::Status started = kelbrin::engine::initialise(argv[0]);
    if (!started) {
        std::fprintf(stderr, "%s\n", started.reason().c_str());
        return 1;
    }
    // The command-line argument takes priority over the environment variable; if neither is given,
    // the path is null and the synthetic scene is used.
    const char* photo = argc > 1 ? argv[1] : std::getenv("KELBRIN_BENCH_PHOTO");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    kelbrin::engine::setConcurrency(1);

    // The folder name includes the process id, so concurrent runs never share files.
    const fs::path dir
        = fs::temp_directory_path() / ("kelbrin-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string jpg = (dir / "src.jpg").string();
    const std::string png = (dir / "src.png").string();
    const std::string tif = (dir / "src.tif").string();
    {
        // Scoped so that the 72 MB source is freed before any timing starts.
        const vips::VImage src = makeSource(photo);
        src.jpegsave(jpg.c_str(), vips::VImage::option()->set("Q", 92));
        src.pngsave(png.c_str(), vips::VImage::option()->set("compression", 6));
        src.tiffsave(tif.c_str(),
            vips::VImage::option()
                ->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW)
                ->set("predictor", VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL));
    }
    std::printf("source: %s, 6000 x 4000; %d rounds, median seconds per photo, 1 libvips thread\n",
        photo && *photo ? photo : "synthetic", rounds);

    using namespace kelbrin::engine;
    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    // Builds each timed step. With decodeNow true, all pixels are decoded at load; with false, the
    // engine may stream them into the save. The step succeeds only if both the load and the save
    // report ok.
    auto loadSave = [&](const std::string& in, bool decodeNow,
                        const std::function<Status(const Image&)>& save) {
        return [=]() {
            LoadOptions o;
            o.decodeNow = decodeNow;
            auto img = load(in, o);
            return img.ok() && save(*img).ok();
        };
    };
    // All engine cases of a format write the same output file, and each round overwrites it.
    const std::string out = (dir / "out").string();
    std::vector<Case> cases = {
        { "libjpeg-turbo floor: JPEG decode + encode q75",
            [&] { return jpegFloor(jpg, out + "-floor.jpg", 75); } },
        { "engine JPEG -> JPEG q75 (decoded on load)",
            loadSave(jpg, true,
                [&](const Image& i) { return saveJpeg(i, out + ".jpg", { .jpegQuality = 75 }); }) },
        { "engine JPEG -> JPEG q75 (streamed)",
            loadSave(jpg, false,
                [&](const Image& i) { return saveJpeg(i, out + ".jpg", { .jpegQuality = 75 }); }) },
        { "engine PNG -> PNG (decoded on load)",
            loadSave(png, true, [&](const Image& i) { return savePng(i, out + ".png"); }) },
        { "engine PNG -> PNG (streamed)",
            loadSave(png, false, [&](const Image& i) { return savePng(i, out + ".png"); }) },
        { "engine TIFF -> TIFF LZW (decoded on load)",
            loadSave(tif, true,
                [&](const Image& i) {
                    return saveTiff(i, out + ".tif", { .tiffCompression = TiffCompression::Lzw });
                }) },
        { "engine TIFF -> TIFF LZW (streamed)",
            loadSave(tif, false,
                [&](const Image& i) {
                    return saveTiff(i, out + ".tif", { .tiffCompression = TiffCompression::Lzw });
                }) },
    };
    // Two photos in flight on two threads, as the batch runs them: the time
    // for the pair, halved, is the cost per photo.
    auto pair = [&](const std::string& in, const char* ext,
                    std::function<Status(const Image&, const std::string&)> save) {
        // Each thread loads streamed and writes its own -t0 or -t1 file, and only sets its own ok
        // slot, so the threads never write the same element.
        return [=]() {
            bool ok[2] = { false, false };
            std::thread t[2];
            for (int k = 0; k < 2; ++k)
                t[k] = std::thread([&, k] {
                    LoadOptions o;
                    o.decodeNow = false;
                    auto img = load(in, o);
                    ok[k] = img.ok() && save(*img, out + "-t" + std::to_string(k) + ext).ok();
                });
            t[0].join();
            t[1].join();
            return ok[0] && ok[1];
        };
    };
    cases.push_back({ "engine JPEG -> JPEG q75, 2 at once (per photo)",
        pair(jpg, ".jpg", [](const Image& i, const std::string& p) {
            return saveJpeg(i, p, { .jpegQuality = 75 });
        }) });
    std::vector<std::vector<double>> times(cases.size());
    for (int r = 0; r < rounds; ++r) // interleaved, so that drift hits every case alike
        for (std::size_t i = 0; i < cases.size(); ++i)
            times[i].push_back(timeIt(cases[i].run));
    // Case 0 is the libjpeg-turbo floor that the ratios are measured against.
    const double floor = median(times[0]);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The last case times two photos, so its median is halved to give the cost per photo.
        const double m = median(times[i]) / (i + 1 == cases.size() ? 2.0 : 1.0);
        std::printf("%-48s %7.3f s", cases[i].name, m);
        // Ratios are printed only for the two engine JPEG cases and the pair, because the floor is
        // JPEG only; for a floor of 0.40 s and a case of 0.50 s this prints 1.25 x.
        if (i > 0 && (i < 3 || i + 1 == cases.size()))
            std::printf("   (%.2f x floor)", m / floor);
        std::printf("\n");
    }
    fs::remove_all(dir);
    return 0;
}
