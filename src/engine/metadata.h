#pragma once
// Resolution and the metadata a photo carries from its source.
#include "engine/boundary.h"
#include "engine/image.h"

namespace kelbrin::engine {

// Dots per inch (the loaders set 72 when the source declares none).
double horizontalResolution(const Image& image);
double verticalResolution(const Image& image);

// The same pixels at another resolution; values that are not positive and
// finite leave that direction unchanged.
Image withResolution(const Image& image, double horizontalDpi, double verticalDpi);

// The same pixels without the source's EXIF, XMP and IPTC metadata and the
// texts of a PNG source. The colour profile stays: removing it would shift the
// colours of any photo that is not plain sRGB.
Image withoutTags(const Image& image);

} // namespace kelbrin::engine
