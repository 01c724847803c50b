#include "engine/kernels/sharpen3x3.h"

#include <algorithm>
#include <vector>

namespace kelbrin::engine::kernels {

namespace {

constexpr int kSide = 61;
constexpr int kCentre = 134; // kSide + kCentre + kSide = 256

// Per-thread state of the pipeline: the input region and one row of
// vertically blurred samples.
struct Sequence {
    VipsRegion* input = nullptr;
    std::vector<unsigned short> column;
};

void* startSequence(VipsImage*, void* in, void*)
{
    auto* sequence = new Sequence;
    sequence->input = vips_region_new(static_cast<VipsImage*>(in));
    return sequence;
}

int stopSequence(void* seq, void*, void*)
{
    auto* sequence = static_cast<Sequence*>(seq);
    g_object_unref(sequence->input);
    delete sequence;
    return 0;
}

// One output row of `count` samples from the three input rows around it, each
// `count + 2 * bands` samples long (one pixel of context on either side).
// Written for the compiler to vectorise; built for AVX2 as well, chosen at
// run time.
__attribute__((target_clones("avx2", "default"))) void sharpenRow(const unsigned char* above,
    const unsigned char* row, const unsigned char* below, unsigned short* column,
    unsigned char* out, int count, int bands)
{
    const int wide = count + 2 * bands;
    for (int k = 0; k < wide; ++k) // at most 255 * 256: fits 16 bits
        column[k] = static_cast<unsigned short>(kSide * (above[k] + below[k]) + kCentre * row[k]);
    for (int k = 0; k < count; ++k) {
        const int blurred = kSide * (column[k] + column[k + 2 * bands]) + kCentre * column[k + bands];
        float value = static_cast<float>(row[k + bands]) * 1.8F
            - static_cast<float>(blurred) * (0.8F / 65536.0F) + 0.5F;
        // written as the compare-and-select that maps onto min/max instructions
        value = value > 0.0F ? value : 0.0F;
        value = value < 255.0F ? value : 255.0F;
        out[k] = static_cast<unsigned char>(value);
    }
}

int generate(VipsRegion* out, void* seq, void*, void*, gboolean*)
{
    auto* sequence = static_cast<Sequence*>(seq);
    const VipsRect& r = out->valid;
    // the input is the image with a one-pixel frame: output (x, y) is input
    // (x + 1, y + 1)
    VipsRect need { r.left, r.top, r.width + 2, r.height + 2 };
    if (vips_region_prepare(sequence->input, &need) != 0)
        return -1;
    const int bands = out->im->Bands;
    sequence->column.resize(static_cast<size_t>(r.width + 2) * static_cast<size_t>(bands));
    for (int y = 0; y < r.height; ++y) {
        const auto* above = reinterpret_cast<const unsigned char*>(
            VIPS_REGION_ADDR(sequence->input, r.left, r.top + y));
        const auto* row = reinterpret_cast<const unsigned char*>(
            VIPS_REGION_ADDR(sequence->input, r.left, r.top + y + 1));
        const auto* below = reinterpret_cast<const unsigned char*>(
            VIPS_REGION_ADDR(sequence->input, r.left, r.top + y + 2));
        auto* target = reinterpret_cast<unsigned char*>(VIPS_REGION_ADDR(out, r.left, r.top + y));
        sharpenRow(above, row, below, sequence->column.data(), target, r.width * bands, bands);
    }
    return 0;
}

} // namespace

vips::VImage sharpen3x3(const vips::VImage& colour)
{
    vips::VImage in = colour.format() == VIPS_FORMAT_UCHAR ? colour : colour.cast(VIPS_FORMAT_UCHAR);
    const vips::VImage framed = in.embed(1, 1, in.width() + 2, in.height() + 2,
        vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
    VipsImage* source = framed.get_image();
    VipsImage* out = vips_image_new();
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_FATSTRIP, source, nullptr) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    out->Xsize = in.width();
    out->Ysize = in.height();
    // the output holds its input for as long as it lives
    g_object_ref(source);
    vips_object_local(out, source);
    if (vips_image_generate(out, startSequence, generate, stopSequence, source, nullptr) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

} // namespace kelbrin::engine::kernels
