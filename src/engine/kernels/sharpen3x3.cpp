/*
 * Sharpens an 8-bit image strip by strip, one output row at a time. For each row, the three input
 * rows around it are blurred down into the per-thread column buffer, which has one pixel of
 * context on each side. Each output sample then combines the centre row with three neighbouring
 * column values. The RowTables that follow are applied to the row in place. The AVX2 path is
 * chosen at run time, and plain loops finish whatever is left past a multiple of 16 samples.
 */
#include "engine/kernels/sharpen3x3.h"

#include "engine/kernels/cpu.h"
#include "engine/kernels/fusion.h"
#include "engine/kernels/generated.h"

#include <algorithm>
#include <cstdint>
#include <immintrin.h>
#include <vector>

namespace kelbrin::engine::kernels {

namespace {

// Weights of the blur across and down: 61, 134, 61 of 256 (sigma 0.8).
constexpr int kSide = 61;
// 61 + 134 + 61 = 256, so the blur keeps a flat area's level.
constexpr int kCentre = 134;

// Per-thread state: one row of vertically blurred samples (times 256), with a
// pixel of context either side.
struct Rows {
    // Holds (r.width + 2) * bands values; it is resized for each strip and reused between strips.
    std::vector<std::uint16_t> column;
};

// The arithmetic, in 16 bits throughout so that 16 samples go through one
// AVX2 instruction; the plain functions below are the definition, the AVX2
// ones do exactly the same.

std::uint16_t blurDown(int above, int row, int below)
{
    // At most 255 * 256 = 65280, which fits in 16 unsigned bits, so the column keeps the blur
    // times 256 exactly.
    return static_cast<std::uint16_t>(kSide * (above + below) + kCentre * row); // <= 65280
}

// Mirrors the saturation of _mm256_adds_epi16.
std::int16_t saturate(int v)
{
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

// From the colour c and the column blurs left, centre and right:
// 1.8 c - 0.8 blur, rounded and clipped.
std::uint8_t sharpened(int c, std::uint32_t left, std::uint32_t centre, std::uint32_t right)
{
    // Each term is truncated on its own, as _mm256_mulhi_epu16 does. Flat value 100: columns are
    // 25600, and 6100 + 6100 + 13400 gives 25600, the blur times 256.
    const std::uint32_t blur256 = ((left * (kSide * 256)) >> 16) + ((right * (kSide * 256)) >> 16)
        + ((centre * (kCentre * 256)) >> 16);
    // At most 32640, within int16.
    const int c128 = c << 7;
    const int d = c128 - static_cast<int>(blur256 >> 1); // colour minus blur, times 128
    // 26214 / 32768 is about 0.8; the +16384 rounding matches _mm256_mulhrs_epi16.
    const int e = (d * 26214 + 16384) >> 15; // 0.8 d
    // Adding 64 before the shift by 7 rounds to nearest. Flat 100: d = 0, so s = (12800 + 64) >> 7
    // = 100.
    const int s = saturate(saturate(c128 + e) + 64) >> 7;
    // The same clip to 0..255 that _mm_packus_epi16 applies.
    return static_cast<std::uint8_t>(std::clamp(s, 0, 255));
}

void blurDownPlain(const std::uint8_t* above, const std::uint8_t* row, const std::uint8_t* below,
    std::uint16_t* column, int from, int count)
{
    // `from` lets the AVX2 loop hand over its remainder.
    for (int k = from; k < count; ++k)
        column[k] = blurDown(above[k], row[k], below[k]);
}

void sharpenPlain(const std::uint8_t* row, const std::uint16_t* column, std::uint8_t* out, int from,
    int count, int bands)
{
    // The column starts one pixel to the left, so column[k], column[k + bands] and column[k + 2 *
    // bands] are the left, centre and right pixels of sample k.
    for (int k = from; k < count; ++k)
        out[k] = sharpened(row[k], column[k], column[k + bands], column[k + 2 * bands]);
}

// 16 bytes widened to 16 bits; 16 16-bit samples
__attribute__((target("avx2"))) inline __m256i load(const std::uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx2"))) inline __m256i load16(const std::uint16_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) void blurDownAvx2(const std::uint8_t* above,
    const std::uint8_t* row, const std::uint8_t* below, std::uint16_t* column, int count)
{
    const __m256i side = _mm256_set1_epi16(kSide);
    const __m256i centre = _mm256_set1_epi16(kCentre);
    int k = 0;
    for (; k + 16 <= count; k += 16) {
        // A 16-bit low multiply is exact here, because the sum never exceeds 65280.
        const __m256i v = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_add_epi16(load(above + k), load(below + k)), side),
            _mm256_mullo_epi16(load(row + k), centre));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + k), v);
    }
    blurDownPlain(above, row, below, column, k, count);
}

__attribute__((target("avx2"))) void sharpenAvx2(
    const std::uint8_t* row, const std::uint16_t* column, std::uint8_t* out, int count, int bands)
{
    const __m256i side = _mm256_set1_epi16(static_cast<short>(kSide * 256));
    // 34304 wraps as a short, but _mm256_mulhi_epu16 reads the bits as unsigned.
    const __m256i centre = _mm256_set1_epi16(static_cast<short>(kCentre * 256));
    const __m256i fourFifths = _mm256_set1_epi16(26214);
    const __m256i half = _mm256_set1_epi16(64);
    int k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m256i blur256
            = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(load16(column + k), side),
                                   _mm256_mulhi_epu16(load16(column + k + 2 * bands), side)),
                _mm256_mulhi_epu16(load16(column + k + bands), centre));
        const __m256i c128 = _mm256_slli_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k))), 7);
        // A logical shift, since blur256 is unsigned and may exceed 32767.
        const __m256i d = _mm256_sub_epi16(c128, _mm256_srli_epi16(blur256, 1));
        const __m256i e = _mm256_mulhrs_epi16(d, fourFifths);
        const __m256i s = _mm256_srai_epi16(_mm256_adds_epi16(_mm256_adds_epi16(c128, e), half), 7);
        const __m128i bytes
            = _mm_packus_epi16(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), bytes);
    }
    sharpenPlain(row, column, out, k, count, bands);
}

int sharpenStrip(VipsRegion* out, VipsRegion* input, Rows& rows, const RowTables& after)
{
    const VipsRect& r = out->valid;
    const int width = out->im->Xsize;
    const int height = out->im->Ysize;
    const int bands = out->im->Bands;
    // the strip and its neighbours within the image; beyond the edges the
    // outermost pixels repeat
    const int x0 = std::max(r.left - 1, 0);
    const int x1 = std::min(r.left + r.width + 1, width);
    const int y0 = std::max(r.top - 1, 0);
    const int y1 = std::min(r.top + r.height + 1, height);
    VipsRect need { x0, y0, x1 - x0, y1 - y0 };
    if (vips_region_prepare(input, &need) != 0)
        return -1;
    // column[i] is pixel r.left - 1 + i / bands
    std::vector<std::uint16_t>& column = rows.column;
    column.resize(static_cast<size_t>(r.width + 2) * static_cast<size_t>(bands));
    const int inside = (x1 - x0) * bands;
    // At the left image edge x0 is r.left, so writing starts one pixel in and leaves slot 0 for
    // the copy below.
    std::uint16_t* start = column.data() + (x0 - (r.left - 1)) * bands;
    const auto at = [&](int x, int y) {
        return reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(input, x, y));
    };
    const bool avx2 = useAvx2();
    for (int y = r.top; y < r.top + r.height; ++y) {
        // Rows are clamped at the top and bottom of the image, so edge rows reuse themselves as
        // neighbours.
        const std::uint8_t* above = at(x0, std::max(y - 1, 0));
        const std::uint8_t* row = at(x0, y);
        const std::uint8_t* below = at(x0, std::min(y + 1, height - 1));
        if (avx2)
            blurDownAvx2(above, row, below, start, inside);
        else
            blurDownPlain(above, row, below, start, 0, inside);
        // This must follow the blur, which has just filled the first pixel being copied.
        if (x0 == r.left) // left edge of the image: repeat its first pixel
            std::copy_n(start, bands, column.data());
        if (x1 == r.left + r.width) // right edge
            std::copy_n(start + inside - bands, bands, start + inside);
        auto* target = reinterpret_cast<std::uint8_t*>(VIPS_REGION_ADDR(out, r.left, y));
        const std::uint8_t* centre = at(r.left, y);
        if (avx2)
            sharpenAvx2(centre, column.data(), target, r.width * bands, bands);
        else
            sharpenPlain(centre, column.data(), target, 0, r.width * bands, bands);
        // Applied after the sharpened row is written, on its bytes in place.
        after.apply(target, target, r.width);
    }
    return 0;
}

} // namespace

vips::VImage sharpen3x3(const vips::VImage& colour, const RowTables& after)
{
    // Other formats are cast to 8 bits before the kernel sees them.
    const vips::VImage in
        = colour.format() == VIPS_FORMAT_UCHAR ? colour : colour.cast(VIPS_FORMAT_UCHAR);
    vips::VImage out = generated<RowTables, Rows, sharpenStrip>(in, in.width(), in.height(), after);
    rememberProducer(out.get_image(), Producer { true, in, after });
    return out;
}

vips::VImage sharpen3x3(const vips::VImage& colour)
{
    return sharpen3x3(colour, RowTables());
}

} // namespace kelbrin::engine::kernels
