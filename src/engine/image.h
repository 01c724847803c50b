#pragma once
// The engine works on Image values: an immutable handle on a libvips image.
//
// Rules common to every operation of the engine:
// - Pixels are 8-bit sRGB: 3 bands, or 4 with alpha last. Loaders bring every
//   source to that form; operations keep it (an operation that would produce
//   another form converts back before it returns).
// - Operations are free functions that take images and return a new Image; the
//   arguments are never changed. Images are lazy: pixels are computed when a
//   saver, a measurement or computedNow() asks for them.
// - A failure is a value: loaders, savers and the effects return Result /
//   Status with a message; no exception leaves the engine.
// - Each operation is thread-safe on distinct images; an Image may be shared
//   read-only between threads.
#include "common/result.h"
#include "engine/boundary.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vips {
class VImage;
} // namespace vips

namespace kelbrin::engine {

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// Outside the engine an Image is opaque: its size and bands, and nothing of
// libvips. Engine sources reach the libvips image through vipsOf()
// (engine/vipsimage.h). The size and bands are read once, when the Image is
// made: a libvips image never changes.
class Image {
public:
    Image() = default;
    explicit Image(vips::VImage image);

    bool isNull() const { return !m_image; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int bands() const { return m_bands; }
    bool hasAlpha() const { return m_bands == 4 || m_bands == 2; }

private:
    friend const vips::VImage& vipsOf(const Image& image);
    inline const vips::VImage& vips() const; // defined in engine/vipsimage.h

    std::shared_ptr<const vips::VImage> m_image;
    int m_width = 0;
    int m_height = 0;
    int m_bands = 0;
};

// The image with its pixels computed into memory now: the same pixels as
// computed lazily, but the work happens here (progress follows it, later
// readers do not repeat it). When that fails, the image as it was: the step
// that reads it next reports the error.
Image computedNow(const Image& image);

// Memory for computed images that one thread of work makes one after another
// (the pages of a run). An image computed into the store keeps its memory
// while it lives; the next image reuses that memory once the earlier one is
// gone, so a long run of large photos does not ask the system for fresh
// pages (and fault them in) for each photo.
class PixelStore {
public:
    PixelStore();
    ~PixelStore();
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

    struct Block; // opaque outside the engine's sources

private:
    friend Image computedInto(const Image& image, PixelStore& store);
    std::shared_ptr<Block> m_spare;
};

// computedNow() into the store's memory. An image computed earlier into the
// same store and still alive keeps its pixels: the store then takes new memory.
Image computedInto(const Image& image, PixelStore& store);

// The same image, whose computation fails ("stopped") as soon as `stop` says
// so: asked before each piece of it is computed, from the computing threads.
// For work that is no longer wanted, which would otherwise run to its end.
Image stoppable(const Image& image, std::function<bool()> stop);

// The outcome of an operation that can fail: a value (or, for Status, just
// success), or a failure with its kind and message (common/result.h).
template<class T> using Result = BasicResult<T, std::string>;
using Status = BasicResult<void, std::string>;

} // namespace kelbrin::engine
