/*
 * Maps every 8-bit sample through its band's byte table, computed strip by strip by a generated
 * image that runs RowTables::apply over each row. The vector overload casts to 8-bit and builds
 * per-band tables; the RowTables overload first folds into the pass that produced its input, or
 * otherwise records its own pass for a later call to fold into.
 */
#include "engine/kernels/mapbytes.h"

#include "engine/kernels/fusion.h"
#include "engine/kernels/generated.h"
#include "engine/kernels/rowtables.h"

namespace kelbrin::engine::kernels {

namespace {

// Table lookups need no per-thread scratch.
struct NoState { };

int mapStrip(VipsRegion* out, VipsRegion* input, NoState&, const RowTables& tables)
{
    const VipsRect& r = out->valid;
    // Each output sample depends only on the input sample at the same place, so the output's own
    // rectangle is all that is read.
    if (vips_region_prepare(input, &r) != 0)
        return -1;
    for (int y = 0; y < r.height; ++y)
        tables.apply(
            reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(input, r.left, r.top + y)),
            reinterpret_cast<std::uint8_t*>(VIPS_REGION_ADDR(out, r.left, r.top + y)), r.width);
    return 0;
}

} // namespace

vips::VImage mapBytes(const vips::VImage& image, const std::vector<ByteTable>& tables)
{
    // No tables returns the image as is, even when it is not 8-bit.
    if (tables.empty())
        return image;
    const vips::VImage in
        = image.format() == VIPS_FORMAT_UCHAR ? image : image.cast(VIPS_FORMAT_UCHAR);
    return mapBytes(in, RowTables(tables, in.bands()));
}

vips::VImage mapBytes(const vips::VImage& in, const RowTables& tables)
{
    // right after a sharpening, the sharpening applies the tables as it
    // writes; right after tables, one pass applies both: one pass over the
    // pixels instead of two
    if (const std::optional<Producer> behind = producerOf(in)) {
        if (behind->sharpens)
            return sharpen3x3(behind->source, behind->after.then(tables));
        // The joined tables apply `tables` to the earlier result: sample 5 under an earlier +10
        // and a later doubling becomes 30 in one lookup.
        return mapBytes(behind->source, behind->after.then(tables));
    }
    vips::VImage out = generated<RowTables, NoState, mapStrip>(in, in.width(), in.height(), tables);
    // Recorded as a table pass (not a sharpening) so the next mapBytes on `out` can join it.
    rememberProducer(out.get_image(), Producer { false, in, tables });
    return out;
}

} // namespace kelbrin::engine::kernels
