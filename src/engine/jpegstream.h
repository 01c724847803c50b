#pragma once
// A JPEG decoded row by row straight into the strips libvips asks for.
//
// libvips' own sequential JPEG reader decodes into a line cache and copies
// every row out of it again; with the header parsing, the cache's buffers and
// its locking that costs about a fifth of the decode itself. This reader
// decodes into the caller's strip and keeps only the last rows (the overlap
// of the next strip) aside.
#include "engine/boundary.h"
#include <vips/vips8>

#include <atomic>
#include <memory>
#include <string>

namespace kelbrin::engine::internal {

// Whether streamJpeg() can decode the pixels of the file `header` describes
// (8-bit grey, YCbCr or RGB), whatever its orientation: read in order from
// the top, or whole.
bool canDecodeJpeg(const vips::VImage& header);

// Whether streamJpeg() can decode the file `header` (a libvips JPEG header,
// nothing decoded) describes: 8-bit grey, YCbCr or RGB pixels, upright.
bool canStreamJpeg(const vips::VImage& header);

// The pixels of the JPEG at `path`, decoded at 1/`shrink` of its size as they
// are asked for, with the metadata of `header` (loaded with the same shrink).
// Rows are best read top to bottom; a request that starts further back than
// the rows kept aside decodes the file again from its start. A damaged or
// truncated file fails the computation that reads it, with libjpeg's message;
// one whose data has errors the decoder gets past sets `dataErrors` (when
// given) as the rows after them are decoded.
vips::VImage streamJpeg(const std::string& path, const vips::VImage& header, int shrink,
    std::shared_ptr<std::atomic<bool>> dataErrors = {});

} // namespace kelbrin::engine::internal
