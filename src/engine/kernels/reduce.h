#pragma once
// Downsizing of 8-bit images with a cubic (Catmull-Rom) filter, in fixed-point
// arithmetic.
#include "engine/boundary.h"
#include <vips/vips8>

namespace kelbrin::engine::kernels {

// `image` (8-bit, any number of bands) reduced to width x height, neither
// larger than the image's own. Each output pixel is the weighted sum of the
// input pixels under the cubic kernel stretched by the reduction factor
// (which filters out detail too fine for the new size), down first, then
// across; pixels beyond the edges repeat the outermost ones. The result streams
// from a sequentially read input: each strip reads the input rows below the
// previous strip's, with the kernel's overlap.
// Meant for reductions up to about 16 times: the weights are 14-bit
// fixed-point numbers, too coarse for the hundreds of taps of larger ones.
vips::VImage reduce(const vips::VImage& image, int width, int height);

} // namespace kelbrin::engine::kernels
