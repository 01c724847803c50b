#pragma once
// Colour-depth conversions that come before saving.
//
// The result still follows the rules of image.h (3 bands, or 4 with alpha), so
// every filter keeps working on it; the pixels are reduced as asked (grey
// levels, at most 256 colours, black and white) and the image remembers the
// depth, so that a saver that can hold it writes that depth: a palette TIFF is
// a palette TIFF, a 1-bit TIFF is bilevel, a grey JPEG has one channel. Any
// later operation that makes a new image keeps the mark; savers reduce again
// where they must, so a stale mark never produces wrong pixels.
#include "engine/boundary.h"
#include "engine/image.h"

namespace kelbrin::engine {

enum class PixelDepth {
    Rgb24, // colour, no alpha
    Argb32, // colour with alpha
    Gray8, // 256 grey levels
    Palette8, // at most 256 colours
    Bilevel, // black and white
};

// The depth a saver should write: the last conversion's, otherwise Rgb24 or
// Argb32 by whether the image has alpha.
PixelDepth pixelDepth(const Image& image);

// Pixels in sRGB, for whatever cannot carry a colour profile (the screen, and
// the formats that store none): an image whose embedded profile describes
// another RGB space (Adobe RGB, Display P3, ProPhoto) is converted from it,
// and the profile goes. An sRGB profile, or none, leaves the pixels as they
// are (the profile still goes); a profile the colour engine rejects is taken
// to be sRGB. Alpha and the depth mark are kept.
Result<Image> toSrgb(const Image& image);

// Whether the image carries a colour profile of a space other than sRGB.
bool hasForeignProfile(const Image& image);

// Drops alpha by composing the image on white.
Image toRgb24(const Image& image);
// Adds an opaque alpha channel when the image has none.
Image toArgb32(const Image& image);
// Grey levels by luminance (alpha composed on white first).
Image toGray8(const Image& image);
// A palette of at most 256 colours chosen for the image, with error-diffusion
// dithering (alpha composed on white first).
Result<Image> toPalette8(const Image& image);
// Black and white by Floyd-Steinberg error diffusion of the grey levels.
Result<Image> toBilevel(const Image& image);

} // namespace kelbrin::engine
