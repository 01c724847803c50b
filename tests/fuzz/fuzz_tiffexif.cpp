// Writes a small TIFF whose source photo carries the input as its EXIF block
// (with or without the "Exif" header a JPEG's has). libtiff writes the main
// directory with placeholder EXIF and GPS pointers, and the writer appends
// those directories to the closed file and patches the pointers to them.
// Whatever the EXIF block holds, the save must succeed, the file must stay a
// sound TIFF whose pixels read back unchanged, and each pointer in the main
// directory must lead to a whole directory inside the file.
//
// The input's length picks one page or two (the EXIF goes with the first).
#include "engine/internal.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using kelbrin::fuzz::fault;

constexpr int kWidth = 7;
constexpr int kHeight = 5;

const std::vector<unsigned char>& pictureBytes()
{
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(static_cast<std::size_t>(kWidth) * kHeight * 3);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<unsigned char>(i * 29 + 7);
        return b;
    }();
    return bytes;
}

vips::VImage picture()
{
    const auto& bytes = pictureBytes();
    return kelbrin::engine::internal::fromPixels(bytes.data(), bytes.size(), kWidth, kHeight, 3)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

std::uint32_t le16(const std::vector<unsigned char>& f, std::size_t at)
{
    return f[at] | (f[at + 1] << 8);
}

std::uint32_t le32(const std::vector<unsigned char>& f, std::size_t at)
{
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (std::uint32_t(f[at + 3]) << 24);
}

// Bytes per value of a TIFF field type; 0 for a type TIFF does not define.
std::size_t typeSize(std::uint32_t type)
{
    static const std::size_t sizes[] = { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4 };
    return type < std::size(sizes) ? sizes[type] : 0;
}

// Byte ranges of the file taken by directories and by the values they point
// to, with what they are.
struct Span {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::string what;
};

// Checks the directory at `at` of a little-endian classic TIFF: inside the
// file, tags ascending, known types, every value inside the file. Adds the
// directory and its values to `spans`; returns its entries' tags and value
// slots.
std::vector<std::pair<std::uint32_t, std::size_t>> checkedDirectory(
    const std::vector<unsigned char>& f, std::uint64_t at, const char* what,
    std::vector<Span>& spans)
{
    const std::string name(what);
    if (at < 8 || at % 2 || at + 2 > f.size())
        fault(name + " directory at " + std::to_string(at) + " lies outside the file");
    const std::uint32_t count = le16(f, at);
    if (at + 2 + count * 12ull + 4 > f.size())
        fault(name + " directory runs past the end of the file");
    spans.push_back({ at, at + 2 + count * 12ull + 4, name + " directory" });
    std::vector<std::pair<std::uint32_t, std::size_t>> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t e = at + 2 + i * 12ull;
        const std::uint32_t tag = le16(f, e);
        const std::uint32_t type = le16(f, e + 2);
        const std::uint64_t bytes = typeSize(type) * std::uint64_t(le32(f, e + 4));
        if (!entries.empty() && tag <= entries.back().first)
            fault(name + " directory: tag " + std::to_string(tag) + " out of order");
        if (typeSize(type) == 0)
            fault(name + " directory: tag " + std::to_string(tag) + " has type "
                + std::to_string(type));
        if (bytes > 4 && le32(f, e + 8) + bytes > f.size())
            fault(name + " directory: the value of tag " + std::to_string(tag)
                + " lies outside the file");
        if (bytes > 4)
            spans.push_back({ le32(f, e + 8), le32(f, e + 8) + bytes,
                name + " directory's tag " + std::to_string(tag) });
        entries.emplace_back(tag, e + 8);
    }
    return entries;
}

void checkFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> f(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (f.size() < 8 || std::memcmp(f.data(), "II*\0", 4) != 0)
        fault("not a little-endian classic TIFF");
    // a pointer still holding libtiff's placeholder (0) fails here too
    std::vector<Span> spans;
    for (const auto& [tag, slot] : checkedDirectory(f, le32(f, 4), "the main", spans))
        if (tag == 34665 || tag == 34853)
            checkedDirectory(f, le32(f, slot), tag == 34665 ? "the EXIF" : "the GPS", spans);
    // no value overwrites another or a directory
    std::sort(
        spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].begin < spans[i - 1].end)
            fault(spans[i].what + " overlaps " + spans[i - 1].what);

    // the pixels read back as written
    try {
        const vips::VImage back = vips::VImage::tiffload(path.c_str());
        const auto pixels = kelbrin::engine::internal::pixelsOf(back);
        const auto& want = pictureBytes();
        if (pixels.width != kWidth || pixels.height != kHeight || pixels.bands != 3
            || std::memcmp(pixels.data.get(), want.data(), want.size()) != 0)
            fault("the pixels do not read back as written");
    } catch (const vips::VError& e) {
        fault(std::string("libvips cannot read the file back: ") + e.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelbrin;
    fuzz::startEngine();
    static const std::string path = fuzz::scratchFolder() + "/output.tif";

    vips::VImage first = picture();
    vips_image_set_blob_copy(first.get_image(), "exif-data", data, size);
    std::vector<engine::Image> pages { engine::Image(first) };
    if (size % 2)
        pages.emplace_back(picture());
    const engine::Status saved
        = engine::internal::writeTiff(pages, path, engine::TiffCompression::None, 90);
    if (!saved)
        fault("the save failed: " + saved.reason());
    checkFile(path);
    return 0;
}
