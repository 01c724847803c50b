#pragma once
// A 3 x 3 sharpening kernel on 8-bit images, computed in one pass over the
// pixels instead of as a blur followed by two float operations.
#include "engine/boundary.h"
#include <vips/vips8>

namespace kelbrin::engine::kernels {

// The colour plus 0.8 times its difference from a gaussian blur of sigma
// 0.8 pixels (weights 61, 134, 61 of 256 across and down), rounded and
// clipped to 0..255, in 16-bit fixed point (within one level of the exact
// formula). `colour` holds 8-bit bands, any number of them; the
// edges repeat the outermost pixels. The result streams: each strip of it
// reads one strip of the input with a row of context above and below.
vips::VImage sharpen3x3(const vips::VImage& colour);

} // namespace kelbrin::engine::kernels
