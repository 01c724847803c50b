#pragma once
// The smaller copies of its photo a camera JPEG carries, found from the
// file's structure alone, nothing decoded: the previews its Multi-Picture
// Format index lists (an APP2 "MPF" segment; the pictures follow the photo's
// own end) and the EXIF thumbnail (the EXIF's second directory).
//
// The file is outside input: its segments are walked from the start up to
// the first scan, each checked to lie inside the file, and every offset,
// count and length the EXIF and MPF structures give is checked against the
// segment or the file before anything is read there. A picture that reaches
// outside is left out; nothing is ever read outside the file.
#include "engine/boundary.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kelbrin::engine::internal {

// A JPEG stored inside the file: `length` bytes from `offset`, and its size
// in pixels as its own frame header gives it.
struct StoredJpeg {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    int width = 0;
    int height = 0;
};

struct CameraJpeg {
    int width = 0; // the photo's, as stored (before its orientation)
    int height = 0;
    int orientation = 1; // the EXIF's, 1..8 (1 when it gives none)
    // The preview of most pixels among the MPF's large thumbnails and the
    // EXIF thumbnail whose bytes begin as a JPEG and whose frame header can
    // be read; nothing when there is none. The MPF's other pictures (other
    // views, depth and gain maps) are not copies of the photo and never
    // count.
    std::optional<StoredJpeg> preview;
};

// The photo's size and orientation and its largest preview, from the
// segments before the first scan of the JPEG at `path`; nothing when it is
// not a JPEG or they cannot be read (a segment outside the file, no frame
// header).
std::optional<CameraJpeg> readCameraJpeg(const std::string& path);

// The bytes of a preview readCameraJpeg() found; nothing when the file no
// longer holds them all.
std::optional<std::string> readStoredJpeg(const std::string& path, const StoredJpeg& jpeg);

} // namespace kelbrin::engine::internal
