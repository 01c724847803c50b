// Feeds arbitrary bytes, as a JPEG file, to the streamed JPEG reader the
// loader uses for photos read top to bottom. The stream is read the ways a
// pipeline reads it: whole-width strips in order, a strip taken out of turn
// (the reader starts the file again), and part-width strips (served through
// the rows it keeps aside). A damaged file must fail the read with a
// message, never crash or hang; whatever rows the stream does give must be
// those libvips' own decoder gives for the same file, when that file is sound.
//
// The input's length picks the DCT scaling (1, 1/2 or 1/4), so that every
// seed is a plain JPEG file. As in the loader, a scaling is used only when
// the picture keeps at least a pixel each way: libvips stops the process
// (an assertion) when asked for less.
#include "engine/internal.h"
#include "engine/jpegstream.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using kelbrin::fuzz::fault;

using Pixels = kelbrin::engine::internal::Pixels;

// libvips' own decode of the whole file, the reference the stream is held
// to; nothing when libjpeg has anything to say about the file. (On damaged
// data libjpeg's output depends on how its input is buffered, which differs
// between the two readers: libjpeg-turbo's fast and careful Huffman decoders
// part ways there.)
std::optional<Pixels> referenceOf(const std::string& path, int shrink)
{
    try {
        const vips::VImage x = vips::VImage::jpegload(path.c_str(),
            vips::VImage::option()
                ->set("access", VIPS_ACCESS_RANDOM)
                ->set("fail_on", VIPS_FAIL_ON_WARNING)
                ->set("shrink", shrink));
        return kelbrin::engine::internal::pixelsOf(x);
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

// Asks the stream for one rectangle and checks it against the reference. A
// refusal is the stream's answer to a damaged file, and a fault for a sound
// one.
bool readRect(const vips::VImage& stream, const std::optional<Pixels>& reference, int left, int top,
    int width, int height)
{
    vips::VRegion region = vips::VRegion::new_from_image(stream);
    try {
        region.prepare(left, top, width, height);
    } catch (const vips::VError& e) {
        if (reference)
            fault(std::string("the stream refuses rows of a file libvips decodes without a "
                              "warning: ")
                + e.what());
        vips_error_clear();
        return false;
    }
    if (!reference)
        return true;
    const Pixels& ref = *reference;
    if (ref.width != stream.width() || ref.height != stream.height() || ref.bands != stream.bands())
        fault("the stream's size differs from libvips' decode of the same file");
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(ref.bands);
    for (int y = top; y < top + height; ++y) {
        const unsigned char* got = region.addr(left, y);
        const unsigned char* want = ref.row(y) + static_cast<std::size_t>(left) * ref.bands;
        if (std::memcmp(got, want, bytes) != 0)
            fault("row " + std::to_string(y) + " from x " + std::to_string(left)
                + " differs from libvips' decode of the same file");
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelbrin;
    fuzz::startEngine();
    const std::string path = fuzz::scratchFile("input.jpg", data, size);

    // the header, read as the loader reads it before it streams a photo
    const auto headerAt = [&](int shrink) {
        vips::VOption* options = vips::VImage::option()
                                     ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                     ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
        if (shrink > 1)
            options->set("shrink", shrink);
        return vips::VImage::jpegload(path.c_str(), options);
    };
    int shrink = 1 << (size % 3);
    vips::VImage header;
    try {
        header = headerAt(1);
        while (shrink > 1 && (header.width() / shrink < 1 || header.height() / shrink < 1))
            shrink /= 2;
        if (shrink > 1)
            header = headerAt(shrink);
    } catch (const vips::VError&) {
        vips_error_clear();
        return 0;
    }
    // the decode works on the whole picture, whatever the scaling
    const std::uint64_t decoded = static_cast<std::uint64_t>(header.width()) * shrink
        * static_cast<std::uint64_t>(header.height()) * shrink;
    if (decoded > fuzz::kPixelLimit || !engine::internal::canStreamJpeg(header))
        return 0;

    const std::optional<Pixels> reference = referenceOf(path, shrink);
    vips::VImage stream;
    try {
        stream = engine::internal::streamJpeg(path, header, shrink);
    } catch (const vips::VError&) {
        fault("the stream could not be set up for a header libvips read");
    }
    const int w = stream.width();
    const int h = stream.height();
    constexpr int kStrip = 16;
    // top to bottom in whole-width strips, as a sequential pipeline asks
    bool ok = true;
    for (int top = 0; ok && top < h; top += kStrip)
        ok = readRect(stream, reference, 0, top, w, std::min(kStrip, h - top));
    if (!ok)
        return 0;
    // back to the top: the stream starts the file again
    readRect(stream, reference, 0, 0, w, std::min(kStrip, h));
    // part-width strips, after the middle and again before it
    const int mid = h / 2;
    readRect(stream, reference, w / 3, mid, std::max(1, w / 3), std::min(kStrip, h - mid));
    readRect(stream, reference, w / 2, mid / 2, w - w / 2, std::min(3, h - mid / 2));
    return 0;
}
