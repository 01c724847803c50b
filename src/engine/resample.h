#pragma once
// Changing the size of an image.
//
// Enlarging interpolates bicubically; shrinking first averages whole blocks of
// pixels and then reduces the rest with a bicubic kernel, so that fine detail
// does not alias. Alpha is premultiplied while resampling (no dark fringes).
// Sizes must be at least 1 pixel and stay under the loaders' pixel limit.
#include "engine/boundary.h"
#include "engine/image.h"

namespace kelbrin::engine {

Result<Image> resize(const Image& image, int width, int height);

} // namespace kelbrin::engine
