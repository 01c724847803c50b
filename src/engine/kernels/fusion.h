#pragma once
// What produced an image, where one kernel can take over the work of the next:
// a table pass right after a sharpening becomes part of the sharpening, and
// one right after another table pass joins it.
#include "engine/boundary.h"
#include "engine/kernels/rowtables.h"

#include <cstddef>
#include <optional>
#include <vips/vips8>

namespace kelbrin::engine::kernels {

struct Producer {
    bool sharpens = false; // a sharpening (else only tables)
    vips::VImage source; // its input
    RowTables after; // tables applied to the result as it is written
};

// The kernel `image` is the output of, while that output lives.
std::optional<Producer> producerOf(const vips::VImage& image);

// Records what produced `output`; the record goes when `output` closes.
void rememberProducer(VipsImage* output, const Producer& producer);

// The number of records, for the tests.
std::size_t producersRemembered();

// sharpen3x3 followed by the tables, in one pass.
vips::VImage sharpen3x3(const vips::VImage& colour, const RowTables& after);

// mapBytes with tables made already, for an 8-bit image.
vips::VImage mapBytes(const vips::VImage& image, const RowTables& tables);

} // namespace kelbrin::engine::kernels
