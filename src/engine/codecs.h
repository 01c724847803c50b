#pragma once
// Codec libraries the engine calls itself, loaded when a photo first needs
// them rather than with the program: LibRaw (camera raw), libheif (HEIC and
// AVIF output), libjxl (JPEG XL output) and ImageMagick (the formats only it
// reads). Linked at start, they and what they pull in (HEVC and AV1 encoders
// among them) cost every run, a one-photo JPEG run included, some 20 ms of
// CPU before its first pixel.
//
// Their functions are called as declared in their own headers; each call
// goes to the library's function, found the first time (codecs.cpp). Call
// loadCodec() before the first call of a library's functions: it says, as a
// failure a user can read, when the library cannot be loaded.
#include "engine/boundary.h"
#include "engine/engine.h"

namespace kelbrin::engine::internal {

enum class Codec {
    Raw,
    Heif,
    Jxl,
    Magick,
};

// Loads the codec's library once; later calls only report how that went.
Status loadCodec(Codec codec);

} // namespace kelbrin::engine::internal
