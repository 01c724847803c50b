#pragma once
// The size a photo is saved at: the resize group's unit, boxes, fit mode and
// "Only shrink, never enlarge", applied to the photo's own size.
#include "core/output/outputspec.h"

#include <QString>

namespace kelbrin {

struct SaveSizing {
    int width = 0; // the size of the saved photo
    int height = 0;
    bool resize = false; // false for "Original Size", and where only shrinking leaves it as it is
    // Fill and crop: the photo is first resized to scaledWidth x scaledHeight,
    // then its centre is cut to width x height. Both 0 when nothing is cut.
    int scaledWidth = 0;
    int scaledHeight = 0;
    bool crops() const { return scaledWidth > 0; }
};

// Whether the mode reads the Height box ("Width decides" only when the ratio
// is free).
bool heightBoxRead(const OutputSize& settings);

// The size a photo of width x height is saved at. A computed side rounds half
// to even from the photo's own size, and is at least 1.
SaveSizing outputSize(const OutputSize& settings, int width, int height);

} // namespace kelbrin
