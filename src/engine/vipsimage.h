#pragma once
// The libvips image behind an Image. Only the engine's own sources include this
// header, and the engine's tests and benchmarks, which make their fixtures
// with libvips; the rest of the program sees an Image as an opaque value and
// never compiles against libvips.
#include "engine/boundary.h"
#include "engine/image.h"

#include <vips/vips8>

namespace kelbrin::engine {

// The libvips image of `image`; an empty VImage for a null Image.
inline const vips::VImage& vipsOf(const Image& image)
{
    return image.vips();
}

inline const vips::VImage& Image::vips() const
{
    static const vips::VImage none;
    return m_image ? *m_image : none;
}

} // namespace kelbrin::engine
