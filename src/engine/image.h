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
// - A failure is a value: loaders and savers return Result / Status with a
//   message; no exception leaves the engine.
// - Each operation is thread-safe on distinct images; an Image may be shared
//   read-only between threads.
#include <vips/vips8>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kelbrin::engine {

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    friend bool operator==(const Colour&, const Colour&) = default;
};

class Image {
public:
    Image() = default;
    explicit Image(vips::VImage image)
        : m_image(std::move(image))
        , m_valid(true)
    {
    }

    bool isNull() const { return !m_valid; }
    int width() const { return m_valid ? m_image.width() : 0; }
    int height() const { return m_valid ? m_image.height() : 0; }
    int bands() const { return m_valid ? m_image.bands() : 0; }
    bool hasAlpha() const { return m_valid && (m_image.bands() == 4 || m_image.bands() == 2); }

    const vips::VImage& vips() const { return m_image; }

private:
    vips::VImage m_image;
    bool m_valid = false;
};

// The image with its pixels computed into memory now: the same pixels as
// computed lazily, but the work happens here (progress follows it, later
// readers do not repeat it). When that fails, the image as it was: the step
// that reads it next reports the error.
inline Image computedNow(const Image& image)
{
    if (image.isNull())
        return image;
    try {
        return Image(image.vips().copy_memory());
    } catch (const vips::VError&) {
        vips_error_clear();
        return image;
    }
}

// The outcome of an operation that can fail: a value, or an error message.
template<class T> class Result {
public:
    Result(T value) // NOLINT(google-explicit-constructor): a value is a success
        : m_value(std::move(value))
    {
    }
    static Result failure(std::string message)
    {
        Result r;
        r.m_error = std::move(message);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    const std::string& error() const { return m_error; }

private:
    Result() = default;
    std::optional<T> m_value;
    std::string m_error;
};

// The outcome of an operation that returns nothing: success, or a message.
class Status {
public:
    Status() = default;
    static Status failure(std::string message)
    {
        Status s;
        s.m_ok = false;
        s.m_error = std::move(message);
        return s;
    }
    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const std::string& error() const { return m_error; }

private:
    bool m_ok = true;
    std::string m_error;
};

} // namespace kelbrin::engine
