// The working area: an operation limited to a rectangle of the image.
#include "engine/effects/effects.h"
#include "engine/effects/pixels.h"

#include <algorithm>

namespace kelbrin::engine {

Result<Image> withinArea(const Image& image, const std::optional<Area>& area,
    const std::function<Result<Image>(const Image&)>& operation)
{
    // With no area, or a null image, the operation gets the image exactly as it came in.
    if (!area || image.isNull())
        return operation(image);
    // Clip in 64 bits: left + width may overflow an int.
    const long long left = std::max<long long>(area->left, 0);
    const long long top = std::max<long long>(area->top, 0);
    const long long right
        = std::min<long long>(static_cast<long long>(area->left) + area->width, image.width());
    const long long bottom
        = std::min<long long>(static_cast<long long>(area->top) + area->height, image.height());
    // This also catches zero or negative sizes and areas lying wholly outside the image.
    if (right <= left || bottom <= top)
        return image;
    const int x = static_cast<int>(left), y = static_cast<int>(top);
    const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
    // An area that covers the whole image skips the extract and insert.
    if (w == image.width() && h == image.height())
        return operation(image);
    return pixels::guarded("working area", image, [&]() -> Result<Image> {
        const Result<Image> done = operation(Image(vipsOf(image).extract_area(x, y, w, h)));
        if (!done)
            return done;
        // A part whose size or band count changed makes the operation run a second time, on the
        // whole image.
        if (done->isNull() || done->width() != w || done->height() != h
            || done->bands() != image.bands())
            return operation(image);
        // Pastes the result at the part's origin over the original, so pixels outside the part
        // stay the input's.
        return Image(vipsOf(image).insert(vipsOf(*done), x, y));
    });
}

} // namespace kelbrin::engine
