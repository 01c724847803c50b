#pragma once
// Byte tables applied along a row of interleaved samples: the table pass and
// the sharpening (which applies the tables that follow it as it writes) share
// them.
#include "engine/boundary.h"
#include "engine/kernels/mapbytes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kelbrin::engine::kernels {

class RowTables {
public:
    RowTables() = default;
    // `tables` for an image of `bands` bands; one table serves every band.
    RowTables(const std::vector<ByteTable>& tables, int bands);

    bool empty() const { return m_perBand.empty(); }
    const std::vector<ByteTable>& perBand() const { return m_perBand; }

    // out[k] = the table of k's band at in[k], for `pixels` pixels; `in` may
    // be `out`.
    void apply(const std::uint8_t* in, std::uint8_t* out, int pixels) const;

    // These tables followed by `next` (same bands), as one.
    RowTables then(const RowTables& next) const;

private:
    std::vector<ByteTable> m_perBand;
    // When every table is clamp(i + shift) (a brightness or colour-balance
    // shift), the shift of each band: added with saturating byte arithmetic,
    // 32 samples per AVX2 instruction, instead of looked up one by one.
    std::vector<int> m_shifts;
    // the shifts over 96 bytes (a whole number of pixels): additions and
    // subtractions
    std::array<std::uint8_t, 96> m_up {};
    std::array<std::uint8_t, 96> m_down {};
};

} // namespace kelbrin::engine::kernels
