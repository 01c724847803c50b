// XPM, written by hand: one character code per colour, transparent pixels as
// "None".
#include "engine/formats/shared.h"

#include "engine/convert.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

Status writeXpm(const Image& image, const std::string& path)
{
    // Argb32 images keep their alpha; others are flattened before their pixels are read.
    const vips::VImage x
        = pixelDepth(image) == PixelDepth::Argb32 ? vipsOf(image) : flattened(vipsOf(image));
    const Pixels px = pixelsOf(x);
    const bool alpha = px.bands == 4;
    // Colour keys use only the low 24 bits, so this key never collides with an opaque colour.
    constexpr std::uint32_t kTransparent = 0xff000000u;
    std::unordered_map<std::uint32_t, std::uint32_t> index;
    std::vector<std::uint32_t> colours;
    auto key = [&](const unsigned char* p) -> std::uint32_t {
        // Every pixel with alpha under 128 shares the one transparent key: alpha 127 becomes None,
        // and alpha 128 keeps its colour and loses its alpha.
        if (alpha && p[3] < 128)
            return kTransparent;
        return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8)
            | p[2];
    };
    for (int y = 0; y < px.height; ++y) {
        const unsigned char* src = px.row(y);
        for (int i = 0; i < px.width; ++i) {
            const std::uint32_t k = key(src + static_cast<std::size_t>(i) * px.bands);
            // emplace inserts only a key's first sighting, so colour n is numbered in order of
            // first appearance and colours[n] holds its key.
            if (index.emplace(k, static_cast<std::uint32_t>(colours.size())).second)
                colours.push_back(k);
        }
    }
    // Printable characters other than the quote and the backslash.
    std::string alphabet;
    // 95 printable characters minus two leaves 93.
    for (char c = ' '; c <= '~'; ++c)
        if (c != '"' && c != '\\')
            alphabet += c;
    int cpp = 1;
    // cpp is the smallest length with 93^cpp >= colours: 93 colours give 1, 94 give 2, 8650 give
    // 3.
    for (std::uint64_t room = alphabet.size(); room < colours.size(); room *= alphabet.size())
        ++cpp;
    auto code = [&](std::uint32_t n) {
        std::string s(static_cast<std::size_t>(cpp), ' ');
        // Writes n in base 93, most significant digit first. With cpp 2, n=94 gives "!!".
        for (int i = cpp - 1; i >= 0; --i) {
            s[static_cast<std::size_t>(i)] = alphabet[n % alphabet.size()];
            n /= static_cast<std::uint32_t>(alphabet.size());
        }
        return s;
    };
    std::string out = "/* XPM */\nstatic char *image[] = {\n";
    out += "\"" + std::to_string(px.width) + " " + std::to_string(px.height) + " "
        + std::to_string(colours.size()) + " " + std::to_string(cpp) + "\",\n";
    for (std::size_t n = 0; n < colours.size(); ++n) {
        char value[16];
        // Transparent entries become None; others become #RRGGBB from the 24-bit key.
        if (colours[n] == kTransparent)
            std::snprintf(value, sizeof value, "None");
        else
            std::snprintf(value, sizeof value, "#%06X", colours[n]);
        out += "\"" + code(static_cast<std::uint32_t>(n)) + " c " + value + "\",\n";
    }
    std::vector<std::string> codes(colours.size());
    for (std::size_t n = 0; n < colours.size(); ++n)
        codes[n] = code(static_cast<std::uint32_t>(n));
    for (int y = 0; y < px.height; ++y) {
        const unsigned char* src = px.row(y);
        out += '"';
        for (int i = 0; i < px.width; ++i)
            out += codes[index[key(src + static_cast<std::size_t>(i) * px.bands)]];
        // The last row has no trailing comma.
        out += y + 1 < px.height ? "\",\n" : "\"\n";
    }
    out += "};\n";
    return writeBytes(path, out);
}

} // namespace

} // namespace kelbrin::engine::internal

namespace kelbrin::engine {

Status saveXpm(const Image& image, const std::string& path, const SaveOptions&)
{
    return internal::saveImage(
        image, path, [&](const std::string& tmp) { return internal::writeXpm(image, tmp); });
}

} // namespace kelbrin::engine
