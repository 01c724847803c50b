#pragma once
// What the engine's fuzz targets share: the engine started once, a small
// pixel limit, a scratch folder for the readers that take a path, and a way
// to stop on a fault with a line that says what went wrong.
#include "engine/engine.h"
#include "engine/image.h"

#include <vips/vips8>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kelbrin::fuzz {

// Pictures with more pixels than this are refused before they are decoded:
// the fuzzer is after faults, not after the time and memory huge pictures
// take.
constexpr std::uint64_t kPixelLimit = 512 * 512;

inline void startEngine()
{
    static const bool started = [] {
        const engine::Status initialised = engine::initialise("kelbrin-fuzz");
        if (!initialised) {
            std::fprintf(
                stderr, "the imaging engine failed to start: %s\n", initialised.reason().c_str());
            std::abort();
        }
        engine::setPixelLimit(kPixelLimit);
        // libvips' warnings about damaged files would be most of the output
        g_log_set_handler(
            "VIPS", G_LOG_LEVEL_WARNING,
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        // one worker thread: the inputs are small, and a fault is easier to
        // read in one thread
        engine::setConcurrency(1);
        return true;
    }();
    (void)started;
}

// A fault of the code under test: says what it is, then stops the run so
// that libFuzzer keeps the input.
[[noreturn]] inline void fault(const std::string& what)
{
    std::fprintf(stderr, "fault: %s\n", what.c_str());
    std::abort();
}

// The folder of this run's scratch files, made on first use and removed when
// the process ends normally. (Never destroyed: it is still needed when the
// process ends.)
inline const std::string& scratchFolder()
{
    static const std::string& folder = []() -> const std::string& {
        const char* tmp = std::getenv("TMPDIR");
        auto* made
            = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/kelbrin-fuzz-XXXXXX");
        if (!::mkdtemp(made->data()))
            fault("cannot make a scratch folder");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return *made;
    }();
    return folder;
}

// The scratch file `name`, holding `size` bytes of `data`. Each input reuses
// the same name: libFuzzer runs one input at a time.
inline std::string scratchFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = scratchFolder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        fault("cannot write the scratch file " + path);
    return path;
}

// What every decoder must give: a refusal with a message, or an 8-bit picture
// of three or four bands (sRGB when `srgb`) within the pixel limit.
inline void checkDecoded(const engine::Result<vips::VImage>& decoded, bool srgb)
{
    if (!decoded) {
        if (decoded.reason().empty())
            fault("a refusal without a message");
        return;
    }
    const vips::VImage& x = *decoded;
    if (static_cast<std::uint64_t>(x.width()) * static_cast<std::uint64_t>(x.height())
        > kPixelLimit)
        fault("a picture beyond the pixel limit");
    if ((x.bands() != 3 && x.bands() != 4) || x.format() != VIPS_FORMAT_UCHAR
        || (srgb && x.interpretation() != VIPS_INTERPRETATION_sRGB))
        fault(srgb ? "not an 8-bit sRGB picture" : "not an 8-bit RGB picture");
}

} // namespace kelbrin::fuzz
