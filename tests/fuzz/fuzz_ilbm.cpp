// Feeds arbitrary bytes to the IFF decoder (ILBM bit-planes and the chunky
// PBM variant; colour maps, extra-half-brite, HAM6/HAM8, 24/32-bit deep
// planes; plain or ByteRun1 bodies), from memory as the loader hands it a
// file that starts like an IFF picture. It must refuse a damaged file with a
// message, never read past the bytes it was given, and never give a picture
// larger than the pixel limit.
#include "engine/internal.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelbrin;
    fuzz::startEngine();
    // the loader takes this route only for files that start like one
    if (!engine::internal::isIlbm(
            std::string(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 64))))
        return 0;
    const std::vector<unsigned char> file(data, data + size);
    const auto decoded = engine::internal::decodeIlbm(file, fuzz::kPixelLimit);
    if (!decoded) {
        if (decoded.error().empty())
            fuzz::fault("a refusal without a message");
        return 0;
    }
    const vips::VImage& x = *decoded;
    if (static_cast<std::uint64_t>(x.width()) * static_cast<std::uint64_t>(x.height())
        > fuzz::kPixelLimit)
        fuzz::fault("a picture beyond the pixel limit");
    if ((x.bands() != 3 && x.bands() != 4) || x.format() != VIPS_FORMAT_UCHAR
        || x.interpretation() != VIPS_INTERPRETATION_sRGB)
        fuzz::fault("not an 8-bit sRGB picture");
    return 0;
}
