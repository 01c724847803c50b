// Feeds arbitrary bytes, as a Photo CD file, to the direct ImageMagick read
// the loader falls back to for Photo CD (libvips' ImageMagick bridge refuses
// its YCC colour space). ImageMagick decodes; our side checks the size
// against the pixel limit before the decode, converts to sRGB, exports the
// pixels and wraps them for libvips. That must refuse a damaged file with a
// message and never give a picture it did not check.
//
// ImageMagick itself is not built with the sanitizers: a fault inside it
// shows only when it crashes outright.
#include "engine/internal.h"
#include "fuzzsupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelbrin;
    static const bool once = [] {
        // ImageMagick's own threads would only add noise to a fault
        ::setenv("MAGICK_THREAD_LIMIT", "1", 1);
        fuzz::startEngine();
        return true;
    }();
    (void)once;
    const std::string path = fuzz::scratchFile("input.pcd", data, size);
    try {
        fuzz::checkDecoded(
            engine::internal::readWithMagick("PCD:" + path, 0, fuzz::kPixelLimit), false);
    } catch (const vips::VError&) {
        // the loader turns this into a failure with libvips' message
        vips_error_clear();
    }
    return 0;
}
