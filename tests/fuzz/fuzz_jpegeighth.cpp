// Feeds arbitrary bytes to the quick 1/8 JPEG decoder, with its threads
// driven through small files (parts of a few bytes each, so that every core
// but the first starts on a guess). It must never crash or hang, its answer
// must not depend on how many threads share the work, and on every file
// both it and libjpeg accept without a word, its pixels must be libjpeg's at
// 1/8, to the bit.
//
// Built without libFuzzer (-DKELBRIN_EIGHTH_DRIVER), the same checks of the
// threads run as a plain program under ThreadSanitizer: it mutates the
// files it is given for the number of seconds asked (see
// scripts/tsan-jpegeighth.sh), with no libvips reference.
#include "engine/jpegeighth.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#ifndef KELBRIN_EIGHTH_DRIVER
#include "fuzzsupport.h"
#endif

namespace {

using kelbrin::engine::internal::decodeJpegEighth;
using kelbrin::engine::internal::EighthPixels;

[[noreturn]] void eighthFault(const std::string& what)
{
    std::fprintf(stderr, "fault: %s\n", what.c_str());
    std::abort();
}

// The picture size a JPEG's frame header declares, width by height (0 by 0
// without one): files that declare more than a few megapixels are left out,
// as they cost the fuzzer time and memory without reaching other code.
std::pair<std::uint64_t, std::uint64_t> declaredSize(const std::vector<std::uint8_t>& file)
{
    for (std::size_t i = 0; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] >= 0xC0 && file[i + 1] <= 0xC2)
            return { std::uint64_t((file[i + 7] << 8) | file[i + 8]),
                std::uint64_t((file[i + 5] << 8) | file[i + 6]) };
    }
    return { 0, 0 };
}

std::uint64_t declaredPixels(const std::vector<std::uint8_t>& file)
{
    const auto [width, height] = declaredSize(file);
    return width * height;
}

// The decoder alone, on one thread and on several, small parts: one answer.
std::optional<EighthPixels> decodeBothWays(const std::vector<std::uint8_t>& file, int threads)
{
    std::optional<EighthPixels> single = decodeJpegEighth(file, 1);
    const std::optional<EighthPixels> shared = decodeJpegEighth(file, threads, nullptr, 16);
    if (single.has_value() != shared.has_value())
        eighthFault(single ? "the threads refuse a file one thread decodes"
                           : "the threads decode a file one thread refuses");
    if (single
        && (single->bytes != shared->bytes || single->width != shared->width
            || single->height != shared->height || single->bands != shared->bands))
        eighthFault("the threads give other pixels than one thread");
    return single;
}

} // namespace

#ifndef KELBRIN_EIGHTH_DRIVER

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelbrin::fuzz::startEngine();
    const std::vector<std::uint8_t> file(data, data + size);
    if (declaredPixels(file) > 4096u * 4096u)
        return 0;
    const std::optional<EighthPixels> ours = decodeBothWays(file, 2 + static_cast<int>(size % 3));
    // libvips stops the process (an assertion) when a picture would have no
    // pixel left at 1/8: only pictures of 8 pixels each way are compared
    const auto [width, height] = declaredSize(file);
    if (!ours || width < 8 || height < 8)
        return 0;
    // libjpeg's own decode at 1/8, when it has nothing to say about the file
    vips::VImage reference;
    VipsBlob* blob = vips_blob_new(nullptr, data, size);
    try {
        reference = vips::VImage::jpegload_buffer(blob,
            vips::VImage::option()
                ->set("shrink", 8)
                ->set("fail_on", VIPS_FAIL_ON_WARNING)
                ->set("access", VIPS_ACCESS_RANDOM))
                        .copy_memory();
    } catch (const vips::VError&) {
        vips_error_clear();
        vips_area_unref(VIPS_AREA(blob));
        return 0;
    }
    vips_area_unref(VIPS_AREA(blob));
    // libvips rounds the size at 1/8 down where libjpeg rounds it up
    if (reference.bands() != ours->bands || reference.width() > ours->width
        || reference.height() > ours->height || ours->width - reference.width() > 1
        || ours->height - reference.height() > 1)
        kelbrin::fuzz::fault("another size or band count than libjpeg's at 1/8");
    const auto* ref = static_cast<const std::uint8_t*>(reference.data());
    const std::size_t b = static_cast<std::size_t>(ours->bands);
    for (int y = 0; y < reference.height(); ++y)
        for (std::size_t x = 0; x < static_cast<std::size_t>(reference.width()) * b; ++x)
            if (ours->bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(ours->width) * b
                    + x]
                != ref[static_cast<std::size_t>(y) * static_cast<std::size_t>(reference.width()) * b
                    + x])
                kelbrin::fuzz::fault("other pixels than libjpeg's at 1/8");
    return 0;
}

#else

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

// tsan_jpegeighth SECONDS FILE...: the files, then ever more mutated copies
// of them, each decoded on one thread and on four.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s seconds file...\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<std::uint8_t>> seeds;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    std::mt19937_64 random(42);
    std::uint64_t runs = 0;
    std::uint64_t decoded = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::vector<std::uint8_t> file = seeds[runs % seeds.size()];
        // from the second round on, a few bytes of the file changed
        const std::size_t changes = runs < seeds.size() ? 0 : 1 + random() % 4;
        for (std::size_t c = 0; c < changes && !file.empty(); ++c)
            file[random() % file.size()] = static_cast<std::uint8_t>(random());
        if (declaredPixels(file) <= 4096u * 4096u && decodeBothWays(file, 4))
            ++decoded;
        ++runs;
    }
    std::printf("%llu files, %llu decoded\n", static_cast<unsigned long long>(runs),
        static_cast<unsigned long long>(decoded));
    return 0;
}

#endif
