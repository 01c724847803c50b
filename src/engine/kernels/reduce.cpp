#include "engine/kernels/reduce.h"

#include "engine/kernels/cpu.h"
#include "engine/kernels/generated.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <vector>

namespace kelbrin::engine::kernels {

namespace {

constexpr int kWeightBits = 14; // weights of each output sample sum to 1 << 14
constexpr int kMiddleBits = 6; // fraction bits kept between the two passes

// The weights of one output sample: taps from input index `first`.
struct Taps {
    int first = 0;
    std::vector<std::int16_t> weights;
};

double catmullRom(double x)
{
    x = std::abs(x);
    if (x < 1.0)
        return 1.5 * x * x * x - 2.5 * x * x + 1.0;
    if (x < 2.0)
        return -0.5 * x * x * x + 2.5 * x * x - 4.0 * x + 2.0;
    return 0.0;
}

// Taps for `out` samples taken from `in` (out <= in), centres aligned.
std::vector<Taps> tapsFor(int in, int out)
{
    const double scale = static_cast<double>(in) / out;
    const double support = 2.0 * scale;
    std::vector<Taps> all(static_cast<size_t>(out));
    for (int o = 0; o < out; ++o) {
        const double centre = (o + 0.5) * scale - 0.5;
        const int first = static_cast<int>(std::floor(centre - support)) + 1;
        const int last = static_cast<int>(std::ceil(centre + support)) - 1;
        std::vector<double> w;
        double sum = 0.0;
        for (int i = first; i <= last; ++i) {
            w.push_back(catmullRom((i - centre) / scale));
            sum += w.back();
        }
        // fold taps beyond the edges onto the outermost pixel
        Taps& t = all[static_cast<size_t>(o)];
        const int lo = std::max(first, 0);
        const int hi = std::min(last, in - 1);
        t.first = lo;
        std::vector<double> folded(static_cast<size_t>(hi - lo + 1), 0.0);
        for (int i = first; i <= last; ++i)
            folded[static_cast<size_t>(std::clamp(i, lo, hi) - lo)]
                += w[static_cast<size_t>(i - first)] / sum;
        // quantise so that the weights sum exactly to one
        int total = 0;
        size_t biggest = 0;
        for (size_t k = 0; k < folded.size(); ++k) {
            const auto q = static_cast<std::int16_t>(std::lround(folded[k] * (1 << kWeightBits)));
            t.weights.push_back(q);
            total += q;
            if (folded[k] > folded[biggest])
                biggest = k;
        }
        t.weights[biggest]
            = static_cast<std::int16_t>(t.weights[biggest] + (1 << kWeightBits) - total);
    }
    return all;
}

constexpr int kLanes = 16; // horizontal taps are padded to a multiple of this

struct Plan {
    // per output column: its first input column and its weights, all padded
    // with zeros to `acrossTaps` (a multiple of kLanes), one after another
    std::vector<int> acrossFirst;
    std::vector<std::int16_t> acrossWeights;
    int acrossTaps = 0;
    std::vector<Taps> down; // per output row
    int bands = 3;
    int mostDown = 0; // the most taps of any output row
};

// Per-thread state.
struct Sequence {
    std::vector<const std::uint8_t*> rows;
    std::vector<std::int16_t> planes; // one row reduced down, band by band
    // The last input rows of the previous strip, which the next strip reads
    // again: copied here instead of computed again upstream. Rows
    // [carryTop, carryBottom) of columns [carryLeft, carryRight).
    std::vector<std::uint8_t> carry;
    std::vector<std::uint8_t> nextCarry;
    int carryLeft = 0;
    int carryRight = 0;
    int carryTop = 0;
    int carryBottom = 0;
};

// Spreads 32 sums (kMiddleBits of fraction) into the band planes.
inline void spread(const std::int32_t* sums, int n, int bands, std::int16_t* planes, int stride,
    int& band, int& pixel)
{
    constexpr int shift = kWeightBits - kMiddleBits;
    if (bands == 3 && band == 0 && n == 96) {
        // the common case, 32 whole colour pixels: a fixed pattern
        std::int16_t* r = planes + pixel;
        std::int16_t* g = r + stride;
        std::int16_t* b = g + stride;
        for (int p = 0; p < 32; ++p) {
            r[p] = static_cast<std::int16_t>(sums[3 * p] >> shift);
            g[p] = static_cast<std::int16_t>(sums[3 * p + 1] >> shift);
            b[p] = static_cast<std::int16_t>(sums[3 * p + 2] >> shift);
        }
        pixel += 32;
        return;
    }
    for (int k = 0; k < n; ++k) {
        planes[band * stride + pixel] = static_cast<std::int16_t>(sums[k] >> shift);
        if (++band == bands) {
            band = 0;
            ++pixel;
        }
    }
}

// The weighted sum of `taps` input rows, for samples [k0, count) of the
// interleaved rows, one sample at a time.
void reduceDownPlain(const std::uint8_t* const* rows, const std::int16_t* weights, int taps, int k0,
    int count, int bands, std::int16_t* planes, int stride, int band, int pixel)
{
    constexpr int rounding = 1 << (kWeightBits - kMiddleBits - 1);
    std::int32_t sums[32];
    for (; k0 < count; k0 += 32) {
        const int n = std::min(32, count - k0);
        for (int k = 0; k < n; ++k) {
            std::int32_t sum = rounding;
            for (int t = 0; t < taps; ++t)
                sum += weights[t] * rows[t][k0 + k];
            sums[k] = sum;
        }
        spread(sums, n, bands, planes, stride, band, pixel);
    }
}

// The same with AVX2, 32 samples at a time, two taps per multiply-add; the
// samples past the last whole block go the plain way.
__attribute__((target("avx2"))) void reduceDownAvx2(const std::uint8_t* const* rows,
    const std::int16_t* weights, int taps, int count, int bands, std::int16_t* planes, int stride)
{
    const __m256i rounding = _mm256_set1_epi32(1 << (kWeightBits - kMiddleBits - 1));
    // three blocks of 32 sums are spread at once: 32 whole pixels of 3 bands
    alignas(32) std::int32_t sums[96];
    int filled = 0;
    int band = 0;
    int pixel = 0;
    int k0 = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (; k0 + 32 <= count; k0 += 32) {
        __m256i a0 = rounding, a1 = rounding, a2 = rounding, a3 = rounding;
        for (int t = 0; t < taps; t += 2) {
            // bytes of rows t and t + 1 paired up as 16-bit (x, y), times the
            // weight pair, summed: two taps per instruction (a last odd tap
            // pairs with itself at weight 0)
            const bool pair = t + 1 < taps;
            const std::int16_t second = pair ? weights[t + 1] : 0;
            const __m256i w = _mm256_set1_epi32(static_cast<std::int32_t>(
                (static_cast<std::uint32_t>(static_cast<std::uint16_t>(second)) << 16)
                | static_cast<std::uint16_t>(weights[t])));
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t] + k0));
            const __m256i y
                = pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t + 1] + k0)) : x;
            const __m256i lo = _mm256_unpacklo_epi8(x, y); // samples 0-7 | 16-23
            const __m256i hi = _mm256_unpackhi_epi8(x, y); // samples 8-15 | 24-31
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), w));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), w));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), w));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), w));
        }
        // a0 = samples 0-3 | 16-19, a1 = 4-7 | 20-23, a2 = 8-11 | 24-27,
        // a3 = 12-15 | 28-31: back into order
        std::int32_t* to = sums + filled;
        _mm256_store_si256(reinterpret_cast<__m256i*>(to), _mm256_permute2x128_si256(a0, a1, 0x20));
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(to + 8), _mm256_permute2x128_si256(a2, a3, 0x20));
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(to + 16), _mm256_permute2x128_si256(a0, a1, 0x31));
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(to + 24), _mm256_permute2x128_si256(a2, a3, 0x31));
        filled += 32;
        if (filled == 96) {
            spread(sums, 96, bands, planes, stride, band, pixel);
            filled = 0;
        }
    }
    spread(sums, filled, bands, planes, stride, band, pixel);
    reduceDownPlain(rows, weights, taps, k0, count, bands, planes, stride, band, pixel);
}

void reduceDown(const std::uint8_t* const* rows, const std::int16_t* weights, int taps, int count,
    int bands, std::int16_t* planes, int stride)
{
    if (useAvx2())
        reduceDownAvx2(rows, weights, taps, count, bands, planes, stride);
    else
        reduceDownPlain(rows, weights, taps, 0, count, bands, planes, stride, 0, 0);
}

// One output row of one band from its plane: a dot product of kLanes-long
// pieces per output sample. Built twice, plain and for AVX2 (the compiler
// vectorises the pieces), chosen at run time like the other loops.
// The columns of one output row: `first` and `weights` from the plan, from
// its column `x0` on.
struct Across {
    const int* first;
    const std::int16_t* weights;
    int taps;
};

[[gnu::always_inline]] inline void reduceAcrossBody(
    const std::int16_t* plane, Across a, int width, int firstColumn, std::uint8_t* out, int bands)
{
    constexpr int shift = kWeightBits + kMiddleBits;
    for (int x = 0; x < width; ++x) {
        const std::int16_t* from = plane + (a.first[x] - firstColumn);
        const std::int16_t* w = a.weights + static_cast<size_t>(x) * static_cast<size_t>(a.taps);
        std::int32_t sum = 1 << (shift - 1);
        for (int i0 = 0; i0 < a.taps; i0 += kLanes)
            for (int i = 0; i < kLanes; ++i)
                sum += w[i0 + i] * from[i0 + i];
        out[x * bands] = static_cast<std::uint8_t>(std::clamp(sum >> shift, 0, 255));
    }
}

void reduceAcrossPlain(
    const std::int16_t* plane, Across a, int width, int firstColumn, std::uint8_t* out, int bands)
{
    reduceAcrossBody(plane, a, width, firstColumn, out, bands);
}

// The same with AVX2: eight output samples at a time, their dot products
// summed across in one tree of horizontal additions, rounded, clipped and
// narrowed together.
__attribute__((target("avx2"))) void reduceAcrossAvx2(
    const std::int16_t* plane, Across a, int width, int firstColumn, std::uint8_t* out, int bands)
{
    constexpr int shift = kWeightBits + kMiddleBits;
    const __m256i rounding = _mm256_set1_epi32(1 << (shift - 1));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i dot[8];
        for (int j = 0; j < 8; ++j) {
            const std::int16_t* from = plane + (a.first[x + j] - firstColumn);
            const std::int16_t* w
                = a.weights + static_cast<size_t>(x + j) * static_cast<size_t>(a.taps);
            __m256i sum = _mm256_setzero_si256();
            for (int i = 0; i < a.taps; i += kLanes)
                sum = _mm256_add_epi32(sum,
                    _mm256_madd_epi16(
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i))));
            dot[j] = sum;
        }
        // pairwise sums: after two rounds each 128-bit half holds a partial
        // total of four outputs; the halves added give all eight in order
        const __m256i d01 = _mm256_hadd_epi32(dot[0], dot[1]);
        const __m256i d23 = _mm256_hadd_epi32(dot[2], dot[3]);
        const __m256i d45 = _mm256_hadd_epi32(dot[4], dot[5]);
        const __m256i d67 = _mm256_hadd_epi32(dot[6], dot[7]);
        const __m256i d0123 = _mm256_hadd_epi32(d01, d23);
        const __m256i d4567 = _mm256_hadd_epi32(d45, d67);
        __m256i sums = _mm256_add_epi32(_mm256_permute2x128_si256(d0123, d4567, 0x20),
            _mm256_permute2x128_si256(d0123, d4567, 0x31));
        sums = _mm256_srai_epi32(_mm256_add_epi32(sums, rounding), shift);
        const __m128i words
            = _mm_packs_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        alignas(16) std::uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(words, words));
        for (int j = 0; j < 8; ++j)
            out[(x + j) * bands] = bytes[j];
    }
    a.first += x;
    a.weights += static_cast<size_t>(x) * static_cast<size_t>(a.taps);
    reduceAcrossBody(plane, a, width - x, firstColumn, out + x * bands, bands);
}

int reduceStrip(VipsRegion* out, VipsRegion* input, Sequence& sequence, const Plan& plan)
{
    const VipsRect& r = out->valid;
    const int bands = plan.bands;
    const int inWidth = input->im->Xsize;
    const bool avx2 = useAvx2();
    const Taps& top = plan.down[static_cast<size_t>(r.top)];
    const Taps& bottom = plan.down[static_cast<size_t>(r.top + r.height - 1)];
    // the input columns the strip reads: the last output's padded taps may
    // reach past the input (zero weights on zeroed samples)
    const int x0 = plan.acrossFirst[static_cast<size_t>(r.left)];
    const int reach = plan.acrossFirst[static_cast<size_t>(r.left + r.width - 1)] + plan.acrossTaps;
    const int x1 = std::min(inWidth, reach);
    const int y0 = top.first;
    const int y1 = bottom.first + static_cast<int>(bottom.weights.size());
    // Strips come top to bottom: rows the previous strip read come from the
    // carry, only the rest from upstream.
    const size_t rowBytes = static_cast<size_t>(x1 - x0) * static_cast<size_t>(bands);
    int fresh = y0; // the first row read from upstream
    if (sequence.carryLeft == x0 && sequence.carryRight == x1 && sequence.carryTop <= y0
        && y0 < sequence.carryBottom && sequence.carryBottom <= y1)
        fresh = sequence.carryBottom;
    else
        sequence.carryTop = sequence.carryBottom = 0;
    if (fresh < y1) {
        VipsRect need { x0, fresh, x1 - x0, y1 - fresh };
        if (vips_region_prepare(input, &need) != 0)
            return -1;
    }
    const auto rowAt = [&](int y) {
        return y < fresh
            ? sequence.carry.data() + static_cast<size_t>(y - sequence.carryTop) * rowBytes
            : reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(input, x0, y));
    };
    const int stride = reach - x0;
    sequence.planes.assign(static_cast<size_t>(stride) * static_cast<size_t>(bands), 0);
    for (int y = 0; y < r.height; ++y) {
        const Taps& down = plan.down[static_cast<size_t>(r.top + y)];
        sequence.rows.resize(down.weights.size());
        for (size_t t = 0; t < down.weights.size(); ++t)
            sequence.rows[t] = rowAt(down.first + static_cast<int>(t));
        reduceDown(sequence.rows.data(), down.weights.data(), static_cast<int>(down.weights.size()),
            (x1 - x0) * bands, bands, sequence.planes.data(), stride);
        auto* target = reinterpret_cast<std::uint8_t*>(VIPS_REGION_ADDR(out, r.left, r.top + y));
        for (int b = 0; b < bands; ++b)
            (avx2 ? reduceAcrossAvx2 : reduceAcrossPlain)(
                sequence.planes.data() + static_cast<size_t>(b) * static_cast<size_t>(stride),
                Across { plan.acrossFirst.data() + r.left,
                    plan.acrossWeights.data()
                        + static_cast<size_t>(r.left) * static_cast<size_t>(plan.acrossTaps),
                    plan.acrossTaps },
                r.width, x0, target + b, bands);
    }
    const int keep = std::max(y0, y1 - plan.mostDown);
    sequence.nextCarry.resize(static_cast<size_t>(y1 - keep) * rowBytes);
    for (int y = keep; y < y1; ++y)
        std::memcpy(sequence.nextCarry.data() + static_cast<size_t>(y - keep) * rowBytes, rowAt(y),
            rowBytes);
    std::swap(sequence.carry, sequence.nextCarry);
    sequence.carryLeft = x0;
    sequence.carryRight = x1;
    sequence.carryTop = keep;
    sequence.carryBottom = y1;
    return 0;
}

} // namespace

vips::VImage reduce(const vips::VImage& image, int width, int height)
{
    const vips::VImage in
        = image.format() == VIPS_FORMAT_UCHAR ? image : image.cast(VIPS_FORMAT_UCHAR);
    if (width < 1 || height < 1 || width > in.width() || height > in.height())
        throw vips::VError("reduce: the new size must be between 1 x 1 and the image's size");
    Plan plan;
    const std::vector<Taps> across = tapsFor(in.width(), width);
    for (const Taps& t : across)
        plan.acrossTaps = std::max(plan.acrossTaps, static_cast<int>(t.weights.size()));
    plan.acrossTaps = (plan.acrossTaps + kLanes - 1) / kLanes * kLanes;
    plan.acrossWeights.assign(static_cast<size_t>(width) * static_cast<size_t>(plan.acrossTaps), 0);
    for (size_t x = 0; x < across.size(); ++x) {
        plan.acrossFirst.push_back(across[x].first);
        std::copy(across[x].weights.begin(), across[x].weights.end(),
            plan.acrossWeights.begin()
                + static_cast<std::ptrdiff_t>(x * static_cast<size_t>(plan.acrossTaps)));
    }
    plan.down = tapsFor(in.height(), height);
    for (const Taps& t : plan.down)
        plan.mostDown = std::max(plan.mostDown, static_cast<int>(t.weights.size()));
    plan.bands = in.bands();

    return generated<Plan, Sequence, reduceStrip>(in, width, height, std::move(plan));
}

} // namespace kelbrin::engine::kernels
