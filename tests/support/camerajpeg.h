#pragma once
// Camera JPEGs made at test time: the photo written by libvips, with the
// smaller copies of it cameras add written here byte by byte, an EXIF
// thumbnail in the EXIF's second directory and Multi-Picture Format previews
// after the photo's end, listed in an APP2 "MPF" index. Also compiled into
// bench_preview, which makes its camera-like photo with it.
#include "engine/image.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

namespace kelbrin::test {

// The type an MPF index gives a picture (its class in the upper byte).
enum class MpType : quint32 {
    Undefined = 0x000000, // how a gain map or a depth map is listed
    LargeThumbnailVga = 0x010001,
    LargeThumbnailFullHd = 0x010002,
    Disparity = 0x020002, // the other view of a stereo pair
};

enum class PreviewPlace {
    Mpf, // after the photo's end, in the MPF index
    ExifThumbnail, // inside the EXIF segment, in its second directory
};

enum class PreviewDamage {
    None,
    // the coded data after its header overwritten with noise
    Garbled,
    // its offset points past the end of the file: an MPF preview's file
    // ends before it (a copy cut short), an EXIF thumbnail's offset is
    // near 4 GB
    PastTheEnd,
};

// A copy of the photo's picture resized to `size` (as stored, before the
// orientation), saved as a JPEG.
struct JpegPreview {
    PreviewPlace place = PreviewPlace::Mpf;
    QSize size;
    MpType type = MpType::LargeThumbnailFullHd;
    PreviewDamage damage = PreviewDamage::None;
};

struct CameraJpegOptions {
    int orientation = 1; // the photo's EXIF orientation, 1..8
    // At most one EXIF thumbnail; MPF previews follow the photo in this
    // order. An MPF preview has an EXIF orientation of its own that is
    // not the photo's (a reader takes the photo's).
    QList<JpegPreview> previews;
    bool bigEndian = false; // the EXIF and MPF structures' byte order
    int quality = 90; // the photo's
};

// A JPEG of `picture` (its pixels as stored) as a camera writes one; empty
// when it cannot be made (an EXIF thumbnail too large for its segment).
QByteArray cameraJpeg(const engine::Image& picture, const CameraJpegOptions& options);
bool writeCameraJpeg(
    const QString& path, const engine::Image& picture, const CameraJpegOptions& options);

} // namespace kelbrin::test
