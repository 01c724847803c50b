#include "engine/kernels/rowtables.h"

#include "engine/kernels/cpu.h"

#include <algorithm>
#include <immintrin.h>
#include <optional>

namespace kelbrin::engine::kernels {

namespace {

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
// whole number of 1-, 2-, 3- and 4-band pixels and of 32-byte vectors), with
// the shifts laid out over 96 bytes as additions `up` and subtractions
// `down`; returns the samples done.
__attribute__((target("avx2"))) int shiftRowAvx2(const std::uint8_t* in, std::uint8_t* out,
    int count, const std::uint8_t* up, const std::uint8_t* down)
{
    __m256i u[3];
    __m256i d[3];
    for (int j = 0; j < 3; ++j) {
        u[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + 32 * j));
        d[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(down + 32 * j));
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

} // namespace

RowTables::RowTables(const std::vector<ByteTable>& tables, int bands)
{
    if (tables.empty() || bands < 1)
        return;
    for (int b = 0; b < bands; ++b)
        m_perBand.push_back(tables[std::min(static_cast<size_t>(b), tables.size() - 1)]);
    for (const ByteTable& table : m_perBand) {
        const std::optional<int> s = shiftOf(table);
        if (!s) {
            m_shifts.clear();
            break;
        }
        m_shifts.push_back(*s);
    }
    if (!m_shifts.empty())
        for (int k = 0; k < 96; ++k) {
            const int s = m_shifts[static_cast<size_t>(k % bands)];
            m_up[static_cast<size_t>(k)] = static_cast<std::uint8_t>(std::max(s, 0));
            m_down[static_cast<size_t>(k)] = static_cast<std::uint8_t>(std::max(-s, 0));
        }
}

void RowTables::apply(const std::uint8_t* in, std::uint8_t* out, int pixels) const
{
    const int bands = static_cast<int>(m_perBand.size());
    if (bands == 0)
        return;
    // whole pixels done the fast way, the rest through the tables
    const int done = !m_shifts.empty() && useAvx2()
        ? shiftRowAvx2(in, out, pixels * bands, m_up.data(), m_down.data()) / bands
        : 0;
    in += done * bands;
    out += done * bands;
    if (bands == 3) {
        const ByteTable& r = m_perBand[0];
        const ByteTable& g = m_perBand[1];
        const ByteTable& b = m_perBand[2];
        for (int p = done; p < pixels; ++p, in += 3, out += 3) {
            out[0] = r[in[0]];
            out[1] = g[in[1]];
            out[2] = b[in[2]];
        }
        return;
    }
    for (int p = done; p < pixels; ++p)
        for (int k = 0; k < bands; ++k, ++in, ++out)
            *out = m_perBand[static_cast<size_t>(k)][*in];
}

RowTables RowTables::then(const RowTables& next) const
{
    if (empty())
        return next;
    if (next.empty())
        return *this;
    std::vector<ByteTable> both(m_perBand.size());
    for (size_t b = 0; b < both.size(); ++b)
        for (size_t i = 0; i < 256; ++i)
            both[b][i] = next.m_perBand[std::min(b, next.m_perBand.size() - 1)][m_perBand[b][i]];
    return RowTables(both, static_cast<int>(both.size()));
}

} // namespace kelbrin::engine::kernels
