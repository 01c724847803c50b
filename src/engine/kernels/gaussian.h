#pragma once
// A gaussian blur on 8-bit images whose weights sum exactly to one at every
// radius, so that a flat colour stays exactly that colour.
//
// libvips' integer gaussian requantises its mask for the vector path, and the
// requantised weights of many radii sum to a little more or less than one: a
// flat 200 came out 196 at sigma 1.25 and 202 at sigma 3. Here the weights
// are fixed-point numbers that sum to exactly 2^12 each way, so the blur of a
// flat area is the area, and the rounding of an edge is unbiased.
#include "engine/boundary.h"
#include <vips/vips8>

#include <cstdint>
#include <vector>

namespace kelbrin::engine::kernels {

// The weights of one direction, centre first (weight of offsets 0, 1, 2 …),
// in units of 1 / 4096, summing to exactly 4096 over the whole line
// (centre + 2 x each side). The mask has the extent libvips' gaussmat gives
// a gaussian of this sigma at its default minimum amplitude of 0.2 (so a blur
// keeps the strength it had), and its weights are the nearest fixed-point
// numbers to the exact gaussian's that sum to 4096. A sigma that is not
// positive (or not a number) gives the single weight 4096.
std::vector<std::uint16_t> gaussianWeights(double sigma);

// The blur of `colour` (8-bit bands, any number of them) with those weights
// across and down; beyond the edges the outermost pixels repeat. Computed in
// 32-bit integers without intermediate rounding: a flat area stays exactly
// flat. The result streams: each strip reads one strip of the input with the
// mask's radius of rows above and below.
vips::VImage gaussianBlur(const vips::VImage& colour, double sigma);

} // namespace kelbrin::engine::kernels
