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
    fuzz::checkDecoded(engine::internal::decodeIlbm(file, fuzz::kPixelLimit), true);
    return 0;
}
