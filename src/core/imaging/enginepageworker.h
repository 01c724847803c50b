#pragma once
// The processing run's page workers and page counter over the imaging engine.
#include "core/imaging/pageworker.h"
#include "core/output/naming.h"

namespace kelbrin::imaging {

PageWorkerFactory enginePageWorkers();
PageCounter enginePageCounter();
// What a photo's header tells its name (its date taken, camera and size).
PhotoDetailsReader enginePhotoDetails();

// Whether the workers may decode a photo at a reduced size (JPEG's DCT
// scaling) that still covers the output size: only when the photo is resized
// and no chain entry is ticked.
bool mayDecodeReduced(const OutputSpec& output, const QList<FilterEntry>& chain);

} // namespace kelbrin::imaging
