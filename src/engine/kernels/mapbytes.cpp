#include "engine/kernels/mapbytes.h"

#include <memory>

namespace kelbrin::engine::kernels {

namespace {

struct Tables {
    std::vector<ByteTable> perBand;
};

void freeTables(VipsImage*, void* tables)
{
    delete static_cast<Tables*>(tables);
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

void mapRow(const std::uint8_t* in, std::uint8_t* out, int pixels, const Tables& t)
{
    const int bands = static_cast<int>(t.perBand.size());
    if (bands == 3) {
        const ByteTable& r = t.perBand[0];
        const ByteTable& g = t.perBand[1];
        const ByteTable& b = t.perBand[2];
        for (int p = 0; p < pixels; ++p, in += 3, out += 3) {
            out[0] = r[in[0]];
            out[1] = g[in[1]];
            out[2] = b[in[2]];
        }
        return;
    }
    for (int p = 0; p < pixels; ++p)
        for (int k = 0; k < bands; ++k, ++in, ++out)
            *out = t.perBand[static_cast<size_t>(k)][*in];
}

int generate(VipsRegion* out, void* seq, void*, void* tables, gboolean*)
{
    auto* input = static_cast<VipsRegion*>(seq);
    const VipsRect& r = out->valid;
    if (vips_region_prepare(input, &r) != 0)
        return -1;
    const auto& t = *static_cast<const Tables*>(tables);
    for (int y = 0; y < r.height; ++y)
        mapRow(reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(input, r.left, r.top + y)),
            reinterpret_cast<std::uint8_t*>(VIPS_REGION_ADDR(out, r.left, r.top + y)), r.width,
            t);
    return 0;
}

} // namespace

vips::VImage mapBytes(const vips::VImage& image, const std::vector<ByteTable>& tables)
{
    if (tables.empty())
        return image;
    const vips::VImage in
        = image.format() == VIPS_FORMAT_UCHAR ? image : image.cast(VIPS_FORMAT_UCHAR);
    auto owned = std::make_unique<Tables>();
    for (int b = 0; b < in.bands(); ++b)
        owned->perBand.push_back(tables[std::min(static_cast<size_t>(b), tables.size() - 1)]);

    VipsImage* source = in.get_image();
    VipsImage* out = vips_image_new();
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, source, nullptr) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    g_object_ref(source);
    vips_object_local(out, source);
    Tables* t = owned.release();
    g_signal_connect(out, "close", G_CALLBACK(freeTables), t);
    if (vips_image_generate(out, startSequence, generate, stopSequence, source, t) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

} // namespace kelbrin::engine::kernels
