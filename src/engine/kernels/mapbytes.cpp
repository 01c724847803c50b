#include "engine/kernels/mapbytes.h"

#include "engine/kernels/cpu.h"

#include <algorithm>
#include <immintrin.h>
#include <optional>

#include <memory>

namespace kelbrin::engine::kernels {

namespace {

struct Tables {
    std::vector<ByteTable> perBand;
    // When every table is clamp(i + shift) (a brightness or colour-balance
    // shift), the shift of each band: added with saturating byte arithmetic,
    // 32 samples per AVX2 instruction, instead of looked up one by one.
    std::vector<int> shifts;
};

// The shift s of a table that holds clamp(i + s, 0, 255) for every i.
std::optional<int> shiftOf(const ByteTable& table)
{
    // a shift leaves some entry inside 1..254 unless it is +-255 or more
    int s = 0;
    bool found = false;
    for (int i = 0; i < 256 && !found; ++i)
        if (table[static_cast<size_t>(i)] > 0 && table[static_cast<size_t>(i)] < 255) {
            s = table[static_cast<size_t>(i)] - i;
            found = true;
        }
    if (!found)
        return std::nullopt;
    for (int i = 0; i < 256; ++i)
        if (table[static_cast<size_t>(i)] != std::clamp(i + s, 0, 255))
            return std::nullopt;
    return s;
}

// out = clamp(in + shift of its band) for whole 96-byte rounds (96 holds a
// whole number of 1-, 2-, 3- and 4-band pixels and of 32-byte vectors);
// returns the samples done.
__attribute__((target("avx2"))) int shiftRowAvx2(
    const std::uint8_t* in, std::uint8_t* out, int count, const std::vector<int>& shifts)
{
    const int bands = static_cast<int>(shifts.size());
    alignas(32) std::uint8_t up[96];
    alignas(32) std::uint8_t down[96];
    for (int k = 0; k < 96; ++k) {
        const int s = shifts[static_cast<size_t>(k % bands)];
        up[k] = static_cast<std::uint8_t>(std::max(s, 0));
        down[k] = static_cast<std::uint8_t>(std::max(-s, 0));
    }
    __m256i u[3];
    __m256i d[3];
    for (int j = 0; j < 3; ++j) {
        u[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(up + 32 * j));
        d[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(down + 32 * j));
    }
    int k = 0;
    for (; k + 96 <= count; k += 96)
        for (int j = 0; j < 3; ++j) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k + 32 * j));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 32 * j),
                _mm256_subs_epu8(_mm256_adds_epu8(x, u[j]), d[j]));
        }
    return k;
}

void freeTables(VipsImage*, void* tables)
{
    delete static_cast<Tables*>(tables);
}

void* startSequence(VipsImage*, void* in, void*)
{
    return vips_region_new(static_cast<VipsImage*>(in));
}

int stopSequence(void* seq, void*, void*)
{
    g_object_unref(static_cast<VipsRegion*>(seq));
    return 0;
}

void mapRow(const std::uint8_t* in, std::uint8_t* out, int pixels, const Tables& t)
{
    const int bands = static_cast<int>(t.perBand.size());
    if (bands == 3) {
        const ByteTable& r = t.perBand[0];
        const ByteTable& g = t.perBand[1];
        const ByteTable& b = t.perBand[2];
        for (int p = 0; p < pixels; ++p, in += 3, out += 3) {
            out[0] = r[in[0]];
            out[1] = g[in[1]];
            out[2] = b[in[2]];
        }
        return;
    }
    for (int p = 0; p < pixels; ++p)
        for (int k = 0; k < bands; ++k, ++in, ++out)
            *out = t.perBand[static_cast<size_t>(k)][*in];
}

int generate(VipsRegion* out, void* seq, void*, void* tables, gboolean*)
{
    auto* input = static_cast<VipsRegion*>(seq);
    const VipsRect& r = out->valid;
    if (vips_region_prepare(input, &r) != 0)
        return -1;
    const auto& t = *static_cast<const Tables*>(tables);
    const int bands = static_cast<int>(t.perBand.size());
    const bool shift = !t.shifts.empty() && useAvx2();
    for (int y = 0; y < r.height; ++y) {
        const auto* from
            = reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(input, r.left, r.top + y));
        auto* to = reinterpret_cast<std::uint8_t*>(VIPS_REGION_ADDR(out, r.left, r.top + y));
        // whole pixels done the fast way, the rest through the tables
        const int done = shift ? shiftRowAvx2(from, to, r.width * bands, t.shifts) / bands : 0;
        mapRow(from + done * bands, to + done * bands, r.width - done, t);
    }
    return 0;
}

} // namespace

vips::VImage mapBytes(const vips::VImage& image, const std::vector<ByteTable>& tables)
{
    if (tables.empty())
        return image;
    const vips::VImage in
        = image.format() == VIPS_FORMAT_UCHAR ? image : image.cast(VIPS_FORMAT_UCHAR);
    auto owned = std::make_unique<Tables>();
    for (int b = 0; b < in.bands(); ++b)
        owned->perBand.push_back(tables[std::min(static_cast<size_t>(b), tables.size() - 1)]);
    for (const ByteTable& table : owned->perBand) {
        const std::optional<int> s = shiftOf(table);
        if (!s) {
            owned->shifts.clear();
            break;
        }
        owned->shifts.push_back(*s);
    }

    VipsImage* source = in.get_image();
    VipsImage* out = vips_image_new();
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_FATSTRIP, source, nullptr) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    g_object_ref(source);
    vips_object_local(out, source);
    Tables* t = owned.release();
    g_signal_connect(out, "close", G_CALLBACK(freeTables), t);
    if (vips_image_generate(out, startSequence, generate, stopSequence, source, t) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

} // namespace kelbrin::engine::kernels
