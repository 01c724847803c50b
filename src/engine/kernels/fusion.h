#pragma once
// What produced an image, where one kernel can take over the work of the next:
// a table pass right after a sharpening becomes part of the sharpening.
#include "engine/kernels/rowtables.h"

#include <cstddef>
#include <optional>
#include <vips/vips8>

namespace kelbrin::engine::kernels {

struct Sharpening {
    vips::VImage source; // the image sharpened
    RowTables after; // tables applied to the result as it is written
};

// The sharpening `image` is the output of, while that output lives.
std::optional<Sharpening> sharpeningBehind(const vips::VImage& image);

// Records `output` as the sharpening of `source` followed by `after`; the
// record goes when `output` closes.
void rememberSharpening(VipsImage* output, const vips::VImage& source, const RowTables& after);

// The number of records, for the tests.
std::size_t sharpeningsRemembered();

// sharpen3x3 followed by the tables, in one pass.
vips::VImage sharpen3x3(const vips::VImage& colour, const RowTables& after);

} // namespace kelbrin::engine::kernels
