#include "engine/kernels/mapbytes.h"

#include "engine/kernels/fusion.h"
#include "engine/kernels/rowtables.h"

#include <memory>

namespace kelbrin::engine::kernels {

namespace {

void freeTables(VipsImage*, void* tables)
{
    delete static_cast<RowTables*>(tables);
}

void* startSequence(VipsImage*, void* in, void*)
{
    return vips_region_new(static_cast<VipsImage*>(in));
}

int stopSequence(void* seq, void*, void*)
{
    g_object_unref(static_cast<VipsRegion*>(seq));
    return 0;
}

int generate(VipsRegion* out, void* seq, void*, void* tables, gboolean*)
{
    auto* input = static_cast<VipsRegion*>(seq);
    const VipsRect& r = out->valid;
    if (vips_region_prepare(input, &r) != 0)
        return -1;
    const auto& t = *static_cast<const RowTables*>(tables);
    for (int y = 0; y < r.height; ++y)
        t.apply(reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(input, r.left, r.top + y)),
            reinterpret_cast<std::uint8_t*>(VIPS_REGION_ADDR(out, r.left, r.top + y)), r.width);
    return 0;
}

} // namespace

vips::VImage mapBytes(const vips::VImage& image, const std::vector<ByteTable>& tables)
{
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
        return mapBytes(behind->source, behind->after.then(tables));
    }
    auto owned = std::make_unique<RowTables>(tables);
    VipsImage* source = in.get_image();
    VipsImage* out = vips_image_new();
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_FATSTRIP, source, nullptr) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    g_object_ref(source);
    vips_object_local(out, source);
    RowTables* t = owned.release();
    g_signal_connect(out, "close", G_CALLBACK(freeTables), t);
    if (vips_image_generate(out, startSequence, generate, stopSequence, source, t) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    rememberProducer(out, Producer { false, in, tables });
    return vips::VImage(out);
}

} // namespace kelbrin::engine::kernels
