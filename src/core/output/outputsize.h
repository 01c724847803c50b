#pragma once
// The size a photo is saved at: the resize group's unit, boxes, fit mode and
// "Only shrink, never enlarge", applied to the photo's own size.
#include "core/output/jobsettings.h"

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

// The fit modes of cboFitMode.
enum class FitMode {
    WidthDecides = 0, // the width box, and the height box unless the ratio is kept
    FitInside = 1, // the whole photo inside width x height
    LongEdge = 2, // the long side becomes the width value
    ShortEdge = 3, // the short side becomes the width value
    FillAndCrop = 4, // width x height filled, the centre kept
};

// Whether the mode reads the Height box ("Width decides" only when the ratio
// is free).
bool heightBoxRead(const JobSettings& settings);

// The size a photo of width x height is saved at. A computed side rounds half
// to even from the photo's own size, and is at least 1.
SaveSizing outputSize(const JobSettings& settings, int width, int height);

} // namespace kelbrin
