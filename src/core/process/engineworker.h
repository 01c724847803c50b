#pragma once
// The processing run's page workers and page counter over the imaging engine.
#include "core/process/processingrun.h"

namespace kelbrin {

PageWorkerFactory enginePageWorkers();
PageCounter enginePageCounter();

// The saving step on its own: resize, resolution, depth conversion and the
// format's saver, for an image that is not part of a single document.
// Exposed for the tests and for previews of the output.
struct SaveSizing {
    int width = 0;
    int height = 0;
    bool resize = false;
};
// The size the image is resized to (resize false for "Original Size").
SaveSizing outputSize(const JobSettings& settings, int width, int height);

// Whether the workers may decode a photo at a reduced size (JPEG's DCT
// scaling) that still covers the output size: only when the photo is resized
// and no chain entry is ticked.
bool mayDecodeReduced(const JobSettings& settings, const QList<FilterEntry>& chain);

} // namespace kelbrin
