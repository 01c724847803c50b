// Feeds arbitrary bytes to the Koala Painter decoder, from memory. Any file
// of a Koala picture's size is a picture (every byte is a valid bitmap,
// screen or colour value); any other size is refused.
#include "engine/internal.h"
#include "fuzzsupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelbrin;
    fuzz::startEngine();
    const std::vector<unsigned char> file(data, data + size);
    const auto decoded = engine::internal::decodeKoala(file);
    if (decoded.ok() != engine::internal::isKoala(size))
        fuzz::fault("accepted or refused by the size alone, yet the decoder disagrees");
    if (!decoded)
        return 0;
    const vips::VImage& x = *decoded;
    if (x.width() != 320 || x.height() != 200 || x.bands() != 3 || x.format() != VIPS_FORMAT_UCHAR)
        fuzz::fault("not a 320 x 200 8-bit RGB picture");
    return 0;
}
