#include "engine/jpegeighth.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

namespace kelbrin::engine::internal {

namespace {

// --- Huffman tables -----------------------------------------------------------

constexpr int kLook = 10; // bits of a code looked up at once

struct Huffman {
    // The next kLook bits: for a DC table, code length << 8 | symbol; for an
    // AC table, the bits the coefficient takes with its value (code length
    // plus the value's size) | how far it moves along the block << 8 (run
    // + 1; 16 for a run of sixteen zeros; 128 for the end of the block).
    // 0: a longer code.
    std::array<std::uint16_t, 1 << kLook> look {};
    // for an AC table, as for a DC table: code length << 8 | symbol
    std::array<std::uint16_t, 1 << kLook> plain {};
    std::array<std::int32_t, 17> maxCode {}; // largest code of each length; -1: none
    std::array<std::int32_t, 17> offset {}; // symbol index of a code = offset + code
    std::array<std::uint8_t, 256> symbols {};
    bool defined = false;
};

constexpr int kEndOfBlock = 128;

// Where the k-th coefficient of the zigzag order sits in the 8 x 8 block.
constexpr std::array<std::size_t, 64> kNaturalOrder
    = { 0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27,
          20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
          58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63 };

// What an AC symbol makes of the block: the bits it takes after its code,
// and how far it moves along the block.
inline int valueBits(int symbol)
{
    return symbol & 15;
}
inline int step(int symbol)
{
    if ((symbol & 15) != 0)
        return (symbol >> 4) + 1;
    return symbol == 0xF0 ? 16 : kEndOfBlock;
}

// The canonical codes of `counts` (codes of each length 1..16); false for a
// table libjpeg refuses (too many codes, or a code of all ones).
bool build(Huffman& h, bool ac, const std::uint8_t* counts, const std::uint8_t* symbols, int total)
{
    h = Huffman();
    std::copy(symbols, symbols + total, h.symbols.begin());
    int code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        const int n = counts[length - 1];
        h.maxCode[length] = -1;
        if (n > 0) {
            h.offset[length] = k - code;
            for (int i = 0; i < n; ++i, ++k, ++code) {
                // more codes than the length has: refused before any is
                // entered in the tables (their room is for real codes only)
                if (code >= (1 << length))
                    return false;
                if (length <= kLook) {
                    const int symbol = h.symbols[static_cast<std::size_t>(k)];
                    if (!ac && symbol > 15)
                        return false;
                    const int spare = kLook - length;
                    const auto entry = static_cast<std::uint16_t>(ac
                            ? (length + valueBits(symbol)) | step(symbol) << 8
                            : length << 8 | symbol);
                    std::fill_n(h.look.begin() + (code << spare), 1 << spare, entry);
                    std::fill_n(h.plain.begin() + (code << spare), 1 << spare,
                        static_cast<std::uint16_t>(length << 8 | symbol));
                }
            }
            if (code >= (1 << length))
                return false;
            h.maxCode[length] = code - 1;
        }
        code <<= 1;
    }
    h.defined = true;
    return true;
}

// The data is read through 64-bit big-endian loads; it is followed by
// kPadding zero bytes, more than a block can take.
constexpr std::size_t kPadding = 512;

// The scan's bits, read through a 64-bit buffer that holds the next bits at
// its top: a refill tops it up to at least 56 bits with one big-endian load.
class BitReader {
public:
    explicit BitReader(const std::uint8_t* data, std::uint64_t bit = 0)
        : m_data(data)
    {
        seek(bit);
    }

    void seek(std::uint64_t bit)
    {
        m_next = m_data + (bit >> 3);
        m_buffer = 0;
        m_count = 0;
        refill();
        consume(static_cast<int>(bit & 7));
    }
    // the bit the buffer's top bit comes from
    std::uint64_t position() const
    {
        return static_cast<std::uint64_t>(m_next - m_data) * 8
            - static_cast<std::uint64_t>(m_count);
    }
    void refill()
    {
        std::uint64_t v;
        std::memcpy(&v, m_next, sizeof v);
        m_buffer |= __builtin_bswap64(v) >> m_count;
        m_next += (63 - m_count) >> 3;
        m_count |= 56;
    }
    void ensure(int bits)
    {
        if (m_count < bits)
            refill();
    }
    std::uint64_t top() const { return m_buffer; }
    void consume(int bits)
    {
        m_buffer <<= bits;
        m_count -= bits;
    }

private:
    const std::uint8_t* m_data;
    const std::uint8_t* m_next = nullptr; // the next byte to load
    std::uint64_t m_buffer = 0;
    int m_count = 0; // bits in the buffer
};

// A code longer than kLook bits at the top of `v`: its length and symbol;
// length 0 for bits that are no code of the table.
inline std::pair<int, int> longCode(const Huffman& h, std::uint64_t v)
{
    for (int length = kLook + 1; length <= 16; ++length) {
        const auto code = static_cast<std::int32_t>(v >> (64 - length));
        if (code <= h.maxCode[length])
            return { length, h.symbols[static_cast<std::size_t>(h.offset[length] + code)] };
    }
    return { 0, 0 };
}

// The code at the top of `v`, through `table` (entries of code length << 8
// | symbol) or, longer, `h`'s code lengths: its length and symbol; length 0
// for bits that are no code of the table.
inline std::pair<int, int> codeAt(
    const Huffman& h, const std::array<std::uint16_t, 1 << kLook>& table, std::uint64_t v)
{
    if (const std::uint16_t e = table[v >> (64 - kLook)])
        return { e >> 8, e & 0xFF };
    return longCode(h, v);
}

// The signed value of the `size` bits that follow a code of `codeLength`
// bits at the top of `bits`.
inline int valueAfter(std::uint64_t bits, int codeLength, int size)
{
    const int raw = static_cast<int>((bits << codeLength) >> (64 - size));
    return raw < (1 << (size - 1)) ? raw - (1 << size) + 1 : raw;
}

// A block's DC difference: its code and its value. False for bits that are
// no code of the table, or a difference no 8-bit JPEG holds.
inline bool decodeDc(const Huffman& dc, BitReader& in, int& diff)
{
    in.ensure(27); // a DC code and its value
    const std::uint64_t v = in.top();
    const auto [length, size] = codeAt(dc, dc.look, v);
    if (length == 0 || size > 11)
        return false;
    diff = size > 0 ? valueAfter(v, length, size) : 0;
    in.consume(length + size);
    return true;
}

// One block: its DC difference, the AC coefficients only walked over. False
// when the bits are not a block of these tables, or a block libjpeg would
// read past its end.
inline bool decodeBlock(const Huffman& dc, const Huffman& ac, BitReader& in, int& diff)
{
    if (!decodeDc(dc, in, diff))
        return false;
    int k = 1;
    while (k < 64) {
        // an AC code (up to 16 bits) and its value (up to 15 bits in a table
        // libjpeg accepts, though 10 is the most an 8-bit JPEG needs)
        in.ensure(31);
        if (const std::uint16_t e = ac.look[in.top() >> (64 - kLook)]) {
            in.consume(e & 0xFF);
            k += e >> 8;
            continue;
        }
        const auto [codeLength, symbol] = longCode(ac, in.top());
        if (codeLength == 0)
            return false;
        in.consume(codeLength + valueBits(symbol));
        k += step(symbol);
    }
    // a block ends at its end marker or its last coefficient; a
    // coefficient past the end is damage
    return k == 64 || k >= kEndOfBlock;
}

// --- the file's layout --------------------------------------------------------

struct Component {
    int id = 0;
    int h = 1;
    int v = 1;
    int quant = 0;
    int dcTable = 0;
    int acTable = 0;
    int blocksWide = 0; // of the block grid the scan covers
    int blocksHigh = 0;
    // pixels per block side at 1/8, as libjpeg chooses: 2 for chroma
    // subsampled 2 x 2, which it decodes with a 2 x 2 inverse transform
    // instead of enlarging it afterwards; 1 otherwise
    int scaled = 1;
};

struct Layout {
    int width = 0;
    int height = 0;
    std::vector<Component> components;
    int hMax = 1;
    int vMax = 1;
    std::array<std::array<int, 64>, 4> quant {}; // steps, in natural order
    std::array<bool, 4> quantDefined {};
    std::array<Huffman, 4> dc;
    std::array<Huffman, 4> ac;
    std::size_t dataStart = 0; // the first byte after the scan's header
    int restartInterval = 0; // MCUs between restart markers; 0: none

    int mcusWide = 0;
    int mcusHigh = 0;
    int blocksPerMcu = 0;
    std::array<int, 10> componentOf {}; // of each block of an MCU
    std::array<int, 10> blockInComponent {}; // its place among that component's blocks
    std::array<bool, 10> transformed {}; // of a component with 2 x 2 pixels a block
    bool anyTransformed = false;
    std::uint64_t totalBlocks = 0;
};

int be16(const std::uint8_t* p)
{
    return p[0] << 8 | p[1];
}

bool readTables(Layout& l, const std::uint8_t* s, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        if (i + 17 > size)
            return false;
        const int kind = s[i] >> 4;
        const int slot = s[i] & 15;
        if (kind > 1 || slot > 3)
            return false;
        int total = 0;
        for (int k = 0; k < 16; ++k)
            total += s[i + 1 + static_cast<std::size_t>(k)];
        if (total > 256 || i + 17 + static_cast<std::size_t>(total) > size)
            return false;
        Huffman& table = kind == 0 ? l.dc[static_cast<std::size_t>(slot)]
                                   : l.ac[static_cast<std::size_t>(slot)];
        if (!build(table, kind == 1, s + i + 1, s + i + 17, total))
            return false;
        i += 17 + static_cast<std::size_t>(total);
    }
    return true;
}

bool readQuantisation(Layout& l, const std::uint8_t* s, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        const int precision = s[i] >> 4;
        const int slot = s[i] & 15;
        const std::size_t length = precision == 0 ? 64 : 128;
        if (precision > 1 || slot > 3 || i + 1 + length > size)
            return false;
        for (std::size_t k = 0; k < 64; ++k)
            l.quant[static_cast<std::size_t>(slot)][kNaturalOrder[k]]
                = precision == 0 ? s[i + 1 + k] : be16(s + i + 1 + 2 * k);
        l.quantDefined[static_cast<std::size_t>(slot)] = true;
        i += 1 + length;
    }
    return true;
}

// Reads the markers up to the scan. Nothing for a file outside what this
// decoder reads (see the header).
std::optional<Layout> readLayout(const std::vector<std::uint8_t>& file)
{
    const std::size_t n = file.size();
    const std::uint8_t* f = file.data();
    if (n < 4 || f[0] != 0xFF || f[1] != 0xD8)
        return std::nullopt;
    Layout l;
    bool frame = false;
    bool jfif = false;
    int adobeTransform = -1;
    std::size_t p = 2;
    for (;;) {
        if (p >= n || f[p] != 0xFF)
            return std::nullopt;
        while (p < n && f[p] == 0xFF)
            ++p;
        if (p + 3 > n)
            return std::nullopt;
        const int marker = f[p++];
        const auto length = static_cast<std::size_t>(be16(f + p));
        if (length < 2 || p + length > n)
            return std::nullopt;
        const std::uint8_t* s = f + p + 2;
        const std::size_t size = length - 2;
        switch (marker) {
        case 0xC0: // baseline
        case 0xC1: { // extended sequential, Huffman
            if (frame || size < 6 || s[0] != 8)
                return std::nullopt;
            l.height = be16(s + 1);
            l.width = be16(s + 3);
            const int count = s[5];
            if (l.width == 0 || l.height == 0 || (count != 1 && count != 3)
                || size < 6 + 3 * static_cast<std::size_t>(count))
                return std::nullopt;
            for (int c = 0; c < count; ++c) {
                const std::uint8_t* d = s + 6 + 3 * c;
                Component component;
                component.id = d[0];
                component.h = d[1] >> 4;
                component.v = d[1] & 15;
                component.quant = d[2];
                if (component.h < 1 || component.h > 2 || component.v < 1 || component.v > 2
                    || component.quant > 3)
                    return std::nullopt;
                l.hMax = std::max(l.hMax, component.h);
                l.vMax = std::max(l.vMax, component.v);
                l.components.push_back(component);
            }
            frame = true;
            break;
        }
        case 0xC4:
            if (!readTables(l, s, size))
                return std::nullopt;
            break;
        case 0xDB:
            if (!readQuantisation(l, s, size))
                return std::nullopt;
            break;
        case 0xDD:
            if (size < 2)
                return std::nullopt;
            l.restartInterval = be16(s);
            break;
        case 0xE0:
            jfif = jfif || (size >= 5 && std::memcmp(s, "JFIF", 5) == 0);
            break;
        case 0xEE:
            if (size >= 12 && std::memcmp(s, "Adobe", 5) == 0)
                adobeTransform = s[11];
            break;
        case 0xDA: {
            if (!frame || size < 1)
                return std::nullopt;
            const int count = s[0];
            if (count != static_cast<int>(l.components.size())
                || size != 4 + 2 * static_cast<std::size_t>(count))
                return std::nullopt;
            for (int c = 0; c < count; ++c) {
                Component& component = l.components[static_cast<std::size_t>(c)];
                const std::uint8_t* d = s + 1 + 2 * c;
                if (d[0] != component.id)
                    return std::nullopt;
                component.dcTable = d[1] >> 4;
                component.acTable = d[1] & 15;
                if (component.dcTable > 3 || component.acTable > 3
                    || !l.dc[static_cast<std::size_t>(component.dcTable)].defined
                    || !l.ac[static_cast<std::size_t>(component.acTable)].defined
                    || !l.quantDefined[static_cast<std::size_t>(component.quant)])
                    return std::nullopt;
            }
            const std::uint8_t* e = s + 1 + 2 * count;
            if (e[0] != 0 || e[1] != 63 || e[2] != 0)
                return std::nullopt;
            l.dataStart = p + length;
            // colours as libjpeg reads them: three components are YCbCr,
            // unless an Adobe marker or the components' names say RGB
            if (count == 3 && !jfif) {
                const bool rgbNames = l.components[0].id == 'R' && l.components[1].id == 'G'
                    && l.components[2].id == 'B';
                if (adobeTransform == 0 || (adobeTransform < 0 && rgbNames))
                    return std::nullopt;
            }
            // luma at full size, chroma as a whole fraction of it
            if (l.components[0].h != l.hMax || l.components[0].v != l.vMax)
                return std::nullopt;
            return l;
        }
        case 0xD8:
        case 0xD9:
        case 0xDC: // lines defined later
            return std::nullopt;
        default:
            if ((marker >= 0xC2 && marker <= 0xCF) || (marker >= 0xD0 && marker <= 0xD7))
                return std::nullopt; // progressive, lossless, arithmetic; a stray restart
            break;
        }
        p += length;
    }
}

void plan(Layout& l)
{
    const auto count = l.components.size();
    if (count == 1) {
        // one component: blocks in rows, whatever its sampling factors say
        Component& c = l.components[0];
        c.blocksWide = (l.width + 7) / 8;
        c.blocksHigh = (l.height + 7) / 8;
        l.mcusWide = c.blocksWide;
        l.mcusHigh = c.blocksHigh;
        l.blocksPerMcu = 1;
        l.componentOf[0] = 0;
        l.blockInComponent[0] = 0;
    } else {
        l.mcusWide = (l.width + 8 * l.hMax - 1) / (8 * l.hMax);
        l.mcusHigh = (l.height + 8 * l.vMax - 1) / (8 * l.vMax);
        int k = 0;
        for (std::size_t ci = 0; ci < count; ++ci) {
            Component& c = l.components[ci];
            c.blocksWide = l.mcusWide * c.h;
            c.blocksHigh = l.mcusHigh * c.v;
            while (c.scaled < 2 && l.hMax % (c.h * c.scaled * 2) == 0
                && l.vMax % (c.v * c.scaled * 2) == 0)
                c.scaled *= 2;
            for (int b = 0; b < c.h * c.v; ++b, ++k) {
                l.componentOf[static_cast<std::size_t>(k)] = static_cast<int>(ci);
                l.blockInComponent[static_cast<std::size_t>(k)] = b;
                l.transformed[static_cast<std::size_t>(k)] = c.scaled == 2;
                l.anyTransformed = l.anyTransformed || c.scaled == 2;
            }
        }
        l.blocksPerMcu = k;
    }
    l.totalBlocks = static_cast<std::uint64_t>(l.mcusWide) * static_cast<std::uint64_t>(l.mcusHigh)
        * static_cast<std::uint64_t>(l.blocksPerMcu);
}

// The scan's bytes with the stuffed zeros and restart markers taken out,
// followed by kPadding zero bytes: its bits, and the bit each part between
// restart markers starts at. Nothing when no marker ends them (the file was
// cut) or the restart markers are out of order.
struct ScanData {
    std::vector<std::uint8_t> bytes;
    std::uint64_t bits = 0;
    std::vector<std::uint64_t> segments;
};

std::optional<ScanData> scanData(const std::vector<std::uint8_t>& file, const Layout& l)
{
    ScanData scan;
    std::vector<std::uint8_t>& out = scan.bytes;
    out.reserve(file.size() - l.dataStart + kPadding);
    scan.segments.push_back(0);
    const std::uint8_t* p = file.data() + l.dataStart;
    const std::uint8_t* const end = file.data() + file.size();
    for (;;) {
        const auto* ff = static_cast<const std::uint8_t*>(
            std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
        if (!ff || ff + 1 >= end)
            return std::nullopt;
        out.insert(out.end(), p, ff);
        const std::uint8_t next = ff[1];
        if (next == 0x00) {
            out.push_back(0xFF);
            p = ff + 2;
        } else if (next == 0xFF) {
            p = ff + 1; // fill before a marker
        } else if (next >= 0xD0 && next <= 0xD7 && l.restartInterval > 0) {
            if (next - 0xD0 != static_cast<int>((scan.segments.size() - 1) % 8))
                return std::nullopt;
            scan.segments.push_back(static_cast<std::uint64_t>(out.size()) * 8);
            p = ff + 2;
        } else {
            break; // a marker: the scan ends
        }
    }
    scan.bits = static_cast<std::uint64_t>(out.size()) * 8;
    out.resize(out.size() + kPadding, 0);
    return scan;
}

// --- decoding -------------------------------------------------------------------

// What libjpeg's 2 x 2 inverse transform (the accurate integer one, with
// 13-bit constants) makes of a block's AC coefficients: for each of the two
// rows, column 0's part after the first pass, and the odd part of the second
// pass. The DC coefficient adds to column 0 only, exactly, so it comes in
// once the decoder coming from the start has summed it (finishTransform).
using Partial = std::array<std::int64_t, 4>;

constexpr std::int64_t kC7 = -5906; // sqrt(2) * ( c7 - c5 + c3 - c1)
constexpr std::int64_t kC5 = 6967; // sqrt(2) * (-c1 + c3 + c5 + c7)
constexpr std::int64_t kC3 = -10426; // sqrt(2) * (-c1 + c3 - c5 - c7)
constexpr std::int64_t kC1 = 29692; // sqrt(2) * ( c1 + c3 + c5 + c7)

// Whether a value of libjpeg's 2 x 2 transform (a dequantized coefficient,
// or what its first pass hands to its second) is one its plain C code and
// its vector code (used where the processor has it) compute alike: the
// vector code holds them in 16 bits. Values beyond, which no encoder makes
// from a picture, come out of libjpeg otherwise: such a block is left to it.
inline bool withinLibjpegRange(std::int64_t value)
{
    return value >= -32768 && value <= 32767;
}

// Whether a result of that transform, before its range limit, is one both
// codes limit alike: the C code wraps values beyond [-512, 511] (a table
// indexed modulo 1024), the vector code saturates them.
inline bool limitedAlike(std::int64_t descaled)
{
    return descaled >= -512 && descaled <= 511;
}

std::optional<Partial> partialTransform(
    const std::array<int, 64>& coef, const std::array<int, 64>& quant)
{
    const auto at = [&](std::size_t i) { return std::int64_t(coef[i]) * quant[i]; };
    std::array<std::array<std::int64_t, 8>, 2> rows {};
    for (const std::size_t column : { 0, 1, 3, 5, 7 }) {
        // column 0 without its DC: coef[0] is left 0
        const std::int64_t even = at(column) * (std::int64_t(1) << 15);
        const std::int64_t odd = at(56 + column) * kC7 + at(40 + column) * kC5
            + at(24 + column) * kC3 + at(8 + column) * kC1;
        rows[0][column] = static_cast<std::int32_t>((even + odd + 4096) >> 13);
        rows[1][column] = static_cast<std::int32_t>((even - odd + 4096) >> 13);
        if (!withinLibjpegRange(rows[0][column]) || !withinLibjpegRange(rows[1][column]))
            return std::nullopt;
    }
    Partial partial;
    for (std::size_t r = 0; r < 2; ++r) {
        partial[r] = rows[r][0];
        partial[2 + r] = rows[r][7] * kC7 + rows[r][5] * kC5 + rows[r][3] * kC3 + rows[r][1] * kC1;
    }
    return partial;
}

// A transformed block: its DC difference and its AC coefficients' part of
// the transform. False as decodeBlock() says, and for coefficients beyond
// libjpeg's range (withinLibjpegRange).
inline bool decodeTransformed(const Huffman& dc, const Huffman& ac,
    const std::array<int, 64>& quant, BitReader& in, int& diff, Partial& partial)
{
    if (!decodeDc(dc, in, diff))
        return false;
    std::array<int, 64> coef {};
    int k = 1;
    while (k < 64) {
        in.ensure(26);
        const std::uint64_t v = in.top();
        const auto [length, symbol] = codeAt(ac, ac.plain, v);
        if (length == 0)
            return false;
        const int run = symbol >> 4;
        const int size = symbol & 15;
        if (size > 0) {
            k += run;
            if (k > 63 || size > 10)
                return false;
            const std::size_t at = kNaturalOrder[static_cast<std::size_t>(k)];
            coef[at] = valueAfter(v, length, size);
            if (!withinLibjpegRange(std::int64_t(coef[at]) * quant[at]))
                return false;
            in.consume(length + size);
            ++k;
        } else {
            in.consume(length);
            k += run == 15 ? 16 : kEndOfBlock;
        }
    }
    if (k != 64 && k < kEndOfBlock)
        return false;
    const std::optional<Partial> transformed = partialTransform(coef, quant);
    if (!transformed)
        return false;
    partial = *transformed;
    return true;
}

// Where a block's transform part is kept: transformed blocks are counted
// in order, two (Cb, Cr) an MCU.
struct Counting {
    std::array<int, 10> ordinal {}; // of each place of the MCU among the transformed
    int perMcu = 0;
};

// One block at its place of the MCU.
inline bool decodeAt(const Layout& l, int phase, BitReader& in, int& diff, Partial& partial)
{
    const auto place = static_cast<std::size_t>(phase);
    const Component& c = l.components[static_cast<std::size_t>(l.componentOf[place])];
    const Huffman& dc = l.dc[static_cast<std::size_t>(c.dcTable)];
    const Huffman& ac = l.ac[static_cast<std::size_t>(c.acTable)];
    if (l.transformed[place])
        return decodeTransformed(
            dc, ac, l.quant[static_cast<std::size_t>(c.quant)], in, diff, partial);
    return decodeBlock(dc, ac, in, diff);
}

// Every block's DC difference, and the transform parts of the transformed
// ones (by their count, see Counting).
struct Blocks {
    std::vector<std::int16_t> diffs;
    std::vector<Partial> partials;
    Counting counting;

    void put(const Layout& l, std::uint64_t n, int phase, int diff, const Partial& partial)
    {
        diffs[n] = static_cast<std::int16_t>(diff);
        if (l.transformed[static_cast<std::size_t>(phase)])
            partials[n / static_cast<std::uint64_t>(l.blocksPerMcu)
                    * static_cast<std::uint64_t>(counting.perMcu)
                + static_cast<std::uint64_t>(counting.ordinal[static_cast<std::size_t>(phase)])]
                = partial;
    }
};

// A block decoded by a decoder that started on a guess. Blocks of one chain
// were decoded one after the other; a chain ends where the guess turned out
// wrong (bits that are no block), and the decoder starts a new chain a bit on.
struct Record {
    std::uint64_t bit; // where the block starts
    std::uint32_t chain;
    std::uint32_t partial; // a transformed block's part, in Guess::partials
    std::int16_t diff; // its DC difference
    std::uint8_t phase; // its place in the MCU
};

struct Guess {
    std::vector<Record> records;
    std::vector<Partial> partials;
    std::vector<std::uint64_t> chainEnds; // the bit after each chain's last block
};

struct Scan {
    const Layout& layout;
    const std::uint8_t* data;
    std::uint64_t bits; // of data, without the padding
};

// Decodes the blocks starting before bit `to`, from bit `from` on, guessing
// that a block of the MCU's first place starts there.
void guess(const Scan& scan, std::uint64_t from, std::uint64_t to, Guess& out)
{
    const Layout& l = scan.layout;
    BitReader in(scan.data, from);
    int phase = 0;
    // room for the blocks a part of this size holds, and a little more
    out.records.reserve(
        static_cast<std::size_t>(static_cast<double>(l.totalBlocks) * static_cast<double>(to - from)
            / static_cast<double>(std::max<std::uint64_t>(1, scan.bits)) * 1.125)
        + 64);
    out.chainEnds.push_back(from);
    auto chain = static_cast<std::uint32_t>(out.chainEnds.size() - 1);
    Partial partial {};
    for (std::uint64_t start = from; start < to && start < scan.bits; start = in.position()) {
        int diff = 0;
        if (decodeAt(l, phase, in, diff, partial)) {
            const auto index = static_cast<std::uint32_t>(out.partials.size());
            if (l.transformed[static_cast<std::size_t>(phase)])
                out.partials.push_back(partial);
            out.records.push_back({ start, chain, index, static_cast<std::int16_t>(diff),
                static_cast<std::uint8_t>(phase) });
            out.chainEnds.back() = in.position();
            phase = phase + 1 == l.blocksPerMcu ? 0 : phase + 1;
        } else {
            in.seek(start + 1);
            phase = 0;
            out.chainEnds.push_back(start + 1);
            chain = static_cast<std::uint32_t>(out.chainEnds.size() - 1);
        }
    }
}

// The decoder that knows where it is: block `next` starts at `bit`.
struct Exact {
    std::uint64_t bit = 0;
    std::uint64_t next = 0;
    std::uint64_t taken = 0; // blocks taken over from guesses
};

// Decodes blocks into `blocks` until block `next` starts at or after bit
// `stop` or all blocks are decoded. Where a guessing decoder started a block
// at the same bit as the same place of the MCU, its chain is taken over.
// False when the data is damaged or ends early.
bool decodeExactly(
    const Scan& scan, Exact& at, std::uint64_t stop, const Guess* guessed, Blocks& blocks)
{
    const Layout& l = scan.layout;
    std::size_t r = 0;
    const std::size_t records = guessed ? guessed->records.size() : 0;
    auto phase = static_cast<int>(at.next % static_cast<std::uint64_t>(l.blocksPerMcu));
    BitReader in(scan.data, at.bit);
    Partial partial {};
    while (at.next < l.totalBlocks && at.bit < stop) {
        if (records > 0) {
            const std::vector<Record>& rec = guessed->records;
            while (r < records && rec[r].bit < at.bit)
                ++r;
            if (r < records && rec[r].bit == at.bit && rec[r].phase == phase) {
                const std::uint32_t chain = rec[r].chain;
                for (; r < records && rec[r].chain == chain && at.next < l.totalBlocks;
                     ++r, ++at.taken) {
                    const Record& taken = rec[r];
                    blocks.put(l, at.next++, taken.phase, taken.diff,
                        l.transformed[taken.phase] ? guessed->partials[taken.partial] : partial);
                }
                at.bit
                    = r < records && rec[r].chain == chain ? rec[r].bit : guessed->chainEnds[chain];
                in.seek(at.bit);
                phase = static_cast<int>(at.next % static_cast<std::uint64_t>(l.blocksPerMcu));
                continue;
            }
        }
        if (at.bit > scan.bits)
            return false;
        int diff = 0;
        if (!decodeAt(l, phase, in, diff, partial))
            return false;
        at.bit = in.position();
        blocks.put(l, at.next++, phase, diff, partial);
        phase = phase + 1 == l.blocksPerMcu ? 0 : phase + 1;
    }
    return true;
}

// Decodes the parts between restart markers [first, last): each starts at
// a known bit with the MCU's first block and may not reach into the next.
bool decodeSegments(const Scan& scan, const std::vector<std::uint64_t>& starts, std::uint64_t first,
    std::uint64_t last, Blocks& blocks)
{
    const Layout& l = scan.layout;
    const std::uint64_t perPart = static_cast<std::uint64_t>(l.restartInterval)
        * static_cast<std::uint64_t>(l.blocksPerMcu);
    Partial partial {};
    for (std::uint64_t part = first; part < last; ++part) {
        const std::uint64_t end = part + 1 < starts.size() ? starts[part + 1] : scan.bits;
        BitReader in(scan.data, starts[part]);
        int phase = 0;
        for (std::uint64_t n = part * perPart; n < std::min(l.totalBlocks, (part + 1) * perPart);
             ++n) {
            if (in.position() > end)
                return false;
            int diff = 0;
            if (!decodeAt(l, phase, in, diff, partial))
                return false;
            blocks.put(l, n, phase, diff, partial);
            phase = phase + 1 == l.blocksPerMcu ? 0 : phase + 1;
        }
        if (in.position() > end)
            return false;
    }
    return true;
}

// A sample as libjpeg's inverse transforms limit it: centred, and wrapped
// into its range table's 1024 entries.
inline std::uint8_t rangeLimited(std::int64_t descaled)
{
    const auto t = static_cast<int>(descaled & 1023);
    if (t < 128)
        return static_cast<std::uint8_t>(t + 128);
    if (t < 512)
        return 255;
    if (t < 896)
        return 0;
    return static_cast<std::uint8_t>(t - 896);
}

inline std::uint8_t clamp255(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// The blocks' DC coefficients summed from their differences, one sample
// per block (its average: the 1 x 1 transform) or 2 x 2 for a transformed
// block, then converted to RGB as libjpeg converts YCbCr.
std::optional<EighthPixels> assemble(const Layout& l, const Blocks& blocks)
{
    const std::size_t count = l.components.size();
    std::vector<std::vector<std::uint8_t>> planes(count);
    std::vector<std::size_t> planeWidths(count);
    for (std::size_t ci = 0; ci < count; ++ci) {
        const Component& c = l.components[ci];
        planeWidths[ci] = static_cast<std::size_t>(c.blocksWide * c.scaled);
        planes[ci].resize(planeWidths[ci] * static_cast<std::size_t>(c.blocksHigh * c.scaled));
    }
    // summed as libjpeg sums them: in int, wrapping; the coefficient is 16 bits
    std::array<std::uint32_t, 3> predictor {};
    std::uint64_t n = 0;
    std::uint64_t mcu = 0;
    for (int my = 0; my < l.mcusHigh; ++my)
        for (int mx = 0; mx < l.mcusWide; ++mx, ++mcu) {
            if (l.restartInterval > 0 && mcu % static_cast<std::uint64_t>(l.restartInterval) == 0)
                predictor = {};
            for (int k = 0; k < l.blocksPerMcu; ++k, ++n) {
                const auto place = static_cast<std::size_t>(k);
                const auto ci = static_cast<std::size_t>(l.componentOf[place]);
                const Component& c = l.components[ci];
                const int b = l.blockInComponent[place];
                predictor[ci] += static_cast<std::uint32_t>(blocks.diffs[n]);
                const std::int64_t dc = std::int64_t(static_cast<std::int16_t>(predictor[ci]))
                    * l.quant[static_cast<std::size_t>(c.quant)][0];
                const auto bx = static_cast<std::size_t>(mx * (count == 1 ? 1 : c.h) + b % c.h);
                const auto by = static_cast<std::size_t>(my * (count == 1 ? 1 : c.v) + b / c.h);
                std::uint8_t* plane = planes[ci].data();
                const std::size_t w = planeWidths[ci];
                if (!l.transformed[place]) {
                    plane[by * w + bx] = rangeLimited((dc + 4) >> 3);
                    continue;
                }
                if (!withinLibjpegRange(dc))
                    return std::nullopt;
                const Partial& p
                    = blocks.partials[mcu * static_cast<std::uint64_t>(blocks.counting.perMcu)
                        + static_cast<std::uint64_t>(blocks.counting.ordinal[place])];
                for (std::size_t r = 0; r < 2; ++r) {
                    // column 0 after the first pass, with the DC: exact, as
                    // the DC's part is a multiple of the divisor
                    const auto first = static_cast<std::int32_t>(dc * 4 + p[r]);
                    const std::int64_t even = std::int64_t(first) * (std::int64_t(1) << 15);
                    const std::int64_t left = (even + p[2 + r] + (1 << 19)) >> 20;
                    const std::int64_t right = (even - p[2 + r] + (1 << 19)) >> 20;
                    if (!withinLibjpegRange(first) || !limitedAlike(left) || !limitedAlike(right))
                        return std::nullopt;
                    std::uint8_t* out = plane + (2 * by + r) * w + 2 * bx;
                    out[0] = rangeLimited(left);
                    out[1] = rangeLimited(right);
                }
            }
        }

    EighthPixels out;
    out.width = (l.width + 7) / 8;
    out.height = (l.height + 7) / 8;
    out.bands = count == 1 ? 1 : 3;
    out.bytes.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height)
        * static_cast<std::size_t>(out.bands));
    const std::size_t luma = planeWidths[0];
    if (count == 1) {
        for (int y = 0; y < out.height; ++y)
            std::memcpy(out.bytes.data()
                    + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width),
                planes[0].data() + static_cast<std::size_t>(y) * luma,
                static_cast<std::size_t>(out.width));
        return out;
    }
    // libjpeg's YCbCr to RGB tables (16-bit fixed point)
    constexpr int kOneHalf = 1 << 15;
    const auto fix = [](double x) { return static_cast<int>(x * 65536.0 + 0.5); };
    std::array<int, 256> crR {}, cbB {}, crG {}, cbG {};
    for (int i = 0; i < 256; ++i) {
        const int x = i - 128;
        crR[static_cast<std::size_t>(i)] = (fix(1.40200) * x + kOneHalf) >> 16;
        cbB[static_cast<std::size_t>(i)] = (fix(1.77200) * x + kOneHalf) >> 16;
        crG[static_cast<std::size_t>(i)] = -fix(0.71414) * x;
        cbG[static_cast<std::size_t>(i)] = -fix(0.34414) * x + kOneHalf;
    }
    const Component& cb = l.components[1];
    const Component& cr = l.components[2];
    std::vector<std::size_t> cbColumn(static_cast<std::size_t>(out.width));
    std::vector<std::size_t> crColumn(static_cast<std::size_t>(out.width));
    for (int x = 0; x < out.width; ++x) {
        cbColumn[static_cast<std::size_t>(x)]
            = static_cast<std::size_t>(x * cb.h * cb.scaled / l.hMax);
        crColumn[static_cast<std::size_t>(x)]
            = static_cast<std::size_t>(x * cr.h * cr.scaled / l.hMax);
    }
    std::uint8_t* o = out.bytes.data();
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* yRow = planes[0].data() + static_cast<std::size_t>(y) * luma;
        const std::uint8_t* cbRow = planes[1].data()
            + static_cast<std::size_t>(y * cb.v * cb.scaled / l.vMax) * planeWidths[1];
        const std::uint8_t* crRow = planes[2].data()
            + static_cast<std::size_t>(y * cr.v * cr.scaled / l.vMax) * planeWidths[2];
        for (int x = 0; x < out.width; ++x, o += 3) {
            const int lum = yRow[x];
            const std::size_t u = cbRow[cbColumn[static_cast<std::size_t>(x)]];
            const std::size_t v = crRow[crColumn[static_cast<std::size_t>(x)]];
            o[0] = clamp255(lum + crR[v]);
            o[1] = clamp255(lum + ((cbG[u] + crG[v]) >> 16));
            o[2] = clamp255(lum + cbB[u]);
        }
    }
    return out;
}

} // namespace

std::optional<EighthPixels> decodeJpegEighth(const std::vector<std::uint8_t>& file, int threads,
    std::uint64_t* taken, std::size_t smallestPart)
{
    std::optional<Layout> layout = readLayout(file);
    if (!layout)
        return std::nullopt;
    plan(*layout);
    // the blocks' differences and the guesses' records take up to 18 bytes
    // a block: beyond 2^24 blocks (some 350 to 700 megapixels) libjpeg's
    // own decode, which needs far less, answers
    if (layout->totalBlocks > (std::uint64_t(1) << 24))
        return std::nullopt;
    const std::optional<ScanData> data = scanData(file, *layout);
    if (!data)
        return std::nullopt;
    const Scan scan { *layout, data->bytes.data(), data->bits };
    Blocks blocks;
    blocks.diffs.resize(layout->totalBlocks);
    for (int k = 0; k < layout->blocksPerMcu; ++k)
        if (layout->transformed[static_cast<std::size_t>(k)])
            blocks.counting.ordinal[static_cast<std::size_t>(k)] = blocks.counting.perMcu++;
    blocks.partials.resize(layout->totalBlocks / static_cast<std::uint64_t>(layout->blocksPerMcu)
        * static_cast<std::uint64_t>(blocks.counting.perMcu));
    // a part per thread, none smaller than `smallestPart`
    const std::uint64_t smallestBits = std::max<std::uint64_t>(1, smallestPart) * 8;
    const auto parts = static_cast<std::size_t>(std::clamp<std::uint64_t>(
        scan.bits / smallestBits, 1, static_cast<std::uint64_t>(std::clamp(threads, 1, 8))));
    const auto inParallel = [parts](const std::function<bool(std::size_t part)>& work) {
        std::vector<char> done(parts, 0);
        // a part that runs out of memory fails the decode (libjpeg's, which
        // needs less, answers instead)
        const auto perform = [&work, &done](std::size_t i) {
            try {
                done[i] = work(i) ? 1 : 0;
            } catch (const std::bad_alloc&) {
                done[i] = 0;
            }
        };
        std::vector<std::thread> workers;
        for (std::size_t i = 1; i < parts; ++i) {
            try {
                workers.emplace_back(perform, i);
            } catch (const std::system_error&) {
                perform(i); // no thread to spare: here, then
            }
        }
        perform(0);
        for (std::thread& w : workers)
            w.join();
        return std::all_of(done.begin(), done.end(), [](char d) { return d != 0; });
    };

    if (layout->restartInterval > 0) {
        // the parts between restart markers start afresh: each thread takes
        // its share of them
        const std::uint64_t mcus = static_cast<std::uint64_t>(layout->mcusWide)
            * static_cast<std::uint64_t>(layout->mcusHigh);
        const auto interval = static_cast<std::uint64_t>(layout->restartInterval);
        const std::uint64_t segments = (mcus + interval - 1) / interval;
        if (data->segments.size() < segments)
            return std::nullopt;
        const bool ok = inParallel([&](std::size_t part) {
            return decodeSegments(scan, data->segments, segments * part / parts,
                segments * (part + 1) / parts, blocks);
        });
        if (!ok)
            return std::nullopt;
        return assemble(*layout, blocks);
    }

    // one run of data: the first part decoded from its start, the others
    // from a guess (see the header)
    std::vector<std::uint64_t> starts;
    for (std::size_t i = 0; i < parts; ++i)
        starts.push_back(scan.bits * i / parts / 8 * 8);
    starts.push_back(scan.bits);
    Exact at;
    std::vector<Guess> guesses(parts);
    const bool first = inParallel([&](std::size_t part) {
        if (part == 0)
            return decodeExactly(scan, at, starts[1], nullptr, blocks);
        guess(scan, starts[part], starts[part + 1], guesses[part]);
        return true;
    });
    if (!first)
        return std::nullopt;
    for (std::size_t part = 1; part < parts; ++part) {
        const std::uint64_t stop = part + 1 < parts ? starts[part + 1] : UINT64_MAX;
        if (!decodeExactly(scan, at, stop, &guesses[part], blocks))
            return std::nullopt;
    }
    if (at.next != layout->totalBlocks || at.bit > scan.bits)
        return std::nullopt;
    if (taken)
        *taken = at.taken;
    return assemble(*layout, blocks);
}

std::optional<EighthPixels> decodeJpegFileEighth(const std::string& path, int threads)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return std::nullopt;
    const long size = std::ftell(file.get());
    if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return std::nullopt;
    return decodeJpegEighth(bytes, threads);
}

} // namespace kelbrin::engine::internal
