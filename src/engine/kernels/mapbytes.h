#pragma once
// A lookup table applied to every 8-bit sample of an image.
#include "engine/boundary.h"
#include <vips/vips8>

#include <array>
#include <cstdint>
#include <vector>

namespace kelbrin::engine::kernels {

// One table of 256 output bytes per band (one table serves every band).
using ByteTable = std::array<std::uint8_t, 256>;

// Maps every sample of `image` (8-bit, any number of bands) through the table
// of its band. Does what libvips' maplut does for this case, in one tight
// loop over each row; the result streams strip by strip. Right after
// sharpen3x3 or another mapBytes, the tables join that pass instead of adding
// one.
vips::VImage mapBytes(const vips::VImage& image, const std::vector<ByteTable>& tables);

} // namespace kelbrin::engine::kernels
