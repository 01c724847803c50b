#pragma once
// Which instruction sets the pixel loops may use.
#include "engine/boundary.h"

namespace kelbrin::engine::kernels {

// True when the processor has AVX2 and it has not been switched off.
bool useAvx2();

// Switches the AVX2 loops off (false) or back on where the processor has
// them; the plain loops compute exactly the same. For tests and comparisons.
void allowAvx2(bool allowed);

} // namespace kelbrin::engine::kernels
