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

// Which of a photo's metadata an output keeps. The colour profile stays with
// every choice: it describes the pixels.
enum class KeptMetadata {
    All,
    // all but where the photo was taken: EXIF's GPS directory, the location
    // fields of XMP (GPS copies, city, state, country, sublocation, shown and
    // created locations) and of IPTC, and the PNG texts that copy whole
    // metadata blocks
    AllButLocation,
    // the camera, lens and exposure, the dates, the author and the copyright;
    // serial numbers, owner names, maker notes, captions and keywords go
    CameraDateCopyright,
    None, // as withoutTags
};

// The image with only the metadata `kept` names; EXIF, XMP and IPTC are
// rewritten without the rest (not merely hidden), so no copy of a removed
// field stays in the file. XMP that cannot be read is removed whole under
// the two middle choices.
Image withMetadataKept(const Image& image, KeptMetadata kept);

// Whether the image carries metadata besides its colour profile and
// resolution: EXIF, XMP, IPTC or texts.
bool carriesTags(const Image& image);

} // namespace kelbrin::engine
