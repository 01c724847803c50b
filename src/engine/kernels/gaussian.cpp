#include "engine/kernels/gaussian.h"

#include "engine/kernels/cpu.h"
#include "engine/kernels/generated.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kelbrin::engine::kernels {

namespace {

// The weights sum to 2^kShift each way, so a blurred sample is the sum of
// weight x weight x byte over 2^(2 kShift): at most 255 x 2^24, which with
// its rounding half still fits in 32 bits.
constexpr int kShift = 12;
constexpr std::uint32_t kOne = 1u << kShift;
// A sanity bound on the mask (libvips' gaussmat stops at 5000); the blurs of
// the effects stay far below it.
constexpr int kLargestRadius = 1000;

struct Mask {
    std::vector<std::uint32_t> weights; // centre first
    int radius() const { return static_cast<int>(weights.size()) - 1; }
};

// Per-thread rows: the vertical sums of the strip's columns with the mask's
// radius of context either side, and the horizontal sums of the row.
struct Sums {
    std::vector<std::uint32_t> down;
    std::vector<std::uint32_t> across;
};

// The two passes over one row, written for the compiler to vectorise; the
// AVX2 and plain instances below compute exactly the same.
__attribute__((always_inline)) inline void blurDown(const std::uint8_t* const* rows, int radius,
    const std::uint32_t* w, std::uint32_t* down, int count)
{
    const std::uint8_t* centre = rows[radius];
    for (int i = 0; i < count; ++i)
        down[i] = w[0] * centre[i];
    for (int k = 1; k <= radius; ++k) {
        const std::uint8_t* above = rows[radius - k];
        const std::uint8_t* below = rows[radius + k];
        const std::uint32_t wk = w[k];
        for (int i = 0; i < count; ++i)
            down[i] += wk * (static_cast<std::uint32_t>(above[i]) + below[i]);
    }
}

__attribute__((always_inline)) inline void blurAcross(const std::uint32_t* down, int radius,
    int bands, const std::uint32_t* w, std::uint32_t* across, std::uint8_t* out, int count)
{
    const std::uint32_t* centre = down + radius * bands;
    for (int i = 0; i < count; ++i)
        across[i] = w[0] * centre[i];
    for (int k = 1; k <= radius; ++k) {
        const std::uint32_t* left = centre - k * bands;
        const std::uint32_t* right = centre + k * bands;
        const std::uint32_t wk = w[k];
        for (int i = 0; i < count; ++i)
            across[i] += wk * (left[i] + right[i]);
    }
    constexpr std::uint32_t half = 1u << (2 * kShift - 1);
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>((across[i] + half) >> (2 * kShift));
}

// One output row: the columns blurred down, the image's outermost pixels
// repeated beyond its left and right edges, then the row blurred across.
// Written once and compiled for each target below.
__attribute__((always_inline)) inline void blurRow(const std::uint8_t* const* rows, int radius,
    int bands, const std::uint32_t* w, std::uint32_t* down, int downCount, std::uint32_t* across,
    std::uint8_t* out, int count, int leftPad, int rightPad)
{
    blurDown(rows, radius, w, down + leftPad * bands, downCount);
    for (int p = 0; p < leftPad; ++p)
        std::copy_n(down + leftPad * bands, bands, down + p * bands);
    std::uint32_t* last = down + leftPad * bands + downCount - bands;
    for (int p = 1; p <= rightPad; ++p)
        std::copy_n(last, bands, last + p * bands);
    blurAcross(down, radius, bands, w, across, out, count);
}

void rowPlain(const std::uint8_t* const* rows, int radius, int bands, const std::uint32_t* w,
    std::uint32_t* down, int downCount, std::uint32_t* across, std::uint8_t* out, int count,
    int leftPad, int rightPad)
{
    blurRow(rows, radius, bands, w, down, downCount, across, out, count, leftPad, rightPad);
}

__attribute__((target("avx2"))) void rowAvx2(const std::uint8_t* const* rows, int radius, int bands,
    const std::uint32_t* w, std::uint32_t* down, int downCount, std::uint32_t* across,
    std::uint8_t* out, int count, int leftPad, int rightPad)
{
    blurRow(rows, radius, bands, w, down, downCount, across, out, count, leftPad, rightPad);
}

int blurStrip(VipsRegion* out, VipsRegion* input, Sums& sums, const Mask& mask)
{
    const VipsRect& r = out->valid;
    const int width = out->im->Xsize;
    const int height = out->im->Ysize;
    const int bands = out->im->Bands;
    const int radius = mask.radius();
    // the strip and its context within the image
    const int x0 = std::max(r.left - radius, 0);
    const int x1 = std::min(r.left + r.width + radius, width);
    const int y0 = std::max(r.top - radius, 0);
    const int y1 = std::min(r.top + r.height + radius, height);
    VipsRect need { x0, y0, x1 - x0, y1 - y0 };
    if (vips_region_prepare(input, &need) != 0)
        return -1;
    // down[i] is the column of pixel r.left - radius + i / bands
    const int leftPad = x0 - (r.left - radius);
    const int rightPad = (r.left + r.width + radius) - x1;
    sums.down.resize(static_cast<size_t>(r.width + 2 * radius) * static_cast<size_t>(bands));
    sums.across.resize(static_cast<size_t>(r.width) * static_cast<size_t>(bands));
    std::vector<const std::uint8_t*> rows(static_cast<size_t>(2 * radius + 1));
    const bool avx2 = useAvx2();
    for (int y = r.top; y < r.top + r.height; ++y) {
        for (int k = -radius; k <= radius; ++k) {
            const int source = std::clamp(y + k, 0, height - 1);
            rows[static_cast<size_t>(k + radius)]
                = reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(input, x0, source));
        }
        auto* target = reinterpret_cast<std::uint8_t*>(VIPS_REGION_ADDR(out, r.left, y));
        (avx2 ? rowAvx2 : rowPlain)(rows.data(), radius, bands, mask.weights.data(),
            sums.down.data(), (x1 - x0) * bands, sums.across.data(), target, r.width * bands,
            leftPad, rightPad);
    }
    return 0;
}

} // namespace

std::vector<std::uint16_t> gaussianWeights(double sigma)
{
    if (!(sigma > 0))
        return { static_cast<std::uint16_t>(kOne) };
    // libvips' extent: every offset whose gaussian is at least 0.2 of the peak
    const double twoSigmaSquared = 2.0 * sigma * sigma;
    const auto shape = [&](int x) { return std::exp(-double(x) * x / twoSigmaSquared); };
    int radius = 0;
    while (radius < kLargestRadius && shape(radius + 1) >= 0.2)
        ++radius;
    double total = shape(0);
    for (int x = 1; x <= radius; ++x)
        total += 2 * shape(x);
    // Each weight rounded down, then the units still missing handed out in
    // pairs (a side weight is there twice) to the weights that lost the most,
    // and the odd unit left to the centre: the nearest fixed-point mask that
    // sums to exactly 4096.
    std::vector<double> exact(static_cast<size_t>(radius + 1));
    std::vector<std::uint16_t> weights(exact.size());
    long sum = 0;
    for (int x = 0; x <= radius; ++x) {
        exact[static_cast<size_t>(x)] = shape(x) * kOne / total;
        weights[static_cast<size_t>(x)]
            = static_cast<std::uint16_t>(std::floor(exact[static_cast<size_t>(x)]));
        sum += (x == 0 ? 1 : 2) * weights[static_cast<size_t>(x)];
    }
    std::vector<int> sides(static_cast<size_t>(radius));
    std::iota(sides.begin(), sides.end(), 1);
    std::stable_sort(sides.begin(), sides.end(), [&](int a, int b) {
        const auto lost = [&](int x) {
            return exact[static_cast<size_t>(x)] - weights[static_cast<size_t>(x)];
        };
        return lost(a) > lost(b);
    });
    for (size_t i = 0; i < sides.size() && sum + 2 <= static_cast<long>(kOne); ++i) {
        ++weights[static_cast<size_t>(sides[i])];
        sum += 2;
    }
    weights[0] = static_cast<std::uint16_t>(weights[0] + (static_cast<long>(kOne) - sum));
    return weights;
}

vips::VImage gaussianBlur(const vips::VImage& colour, double sigma)
{
    const vips::VImage in
        = colour.format() == VIPS_FORMAT_UCHAR ? colour : colour.cast(VIPS_FORMAT_UCHAR);
    const std::vector<std::uint16_t> weights = gaussianWeights(sigma);
    if (weights.size() == 1)
        return in;
    Mask mask;
    mask.weights.assign(weights.begin(), weights.end());
    return generated<Mask, Sums, blurStrip>(in, in.width(), in.height(), std::move(mask));
}

} // namespace kelbrin::engine::kernels
