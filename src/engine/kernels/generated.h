#pragma once
// An image whose pixels our own loop computes, strip by strip, as libvips asks
// for them: the loop streams like any libvips operation and runs on as many
// threads as the pipeline has.
#include "engine/boundary.h"
#include <vips/vips8>

#include <utility>

namespace kelbrin::engine::kernels {

// Computes the region `out->valid` of the output from the `input` region
// (prepared by the function itself), with the thread's own `state` and the
// image's `shared` data. Returns 0, or -1 when the input could not be read.
template<class Shared, class State>
using StripFunction
    = int (*)(VipsRegion* out, VipsRegion* input, State& state, const Shared& shared);

namespace detail {

template<class State> struct Sequence {
    VipsRegion* input = nullptr;
    State state;
};

template<class State> void* start(VipsImage*, void* in, void*)
{
    auto* sequence = new Sequence<State>;
    sequence->input = vips_region_new(static_cast<VipsImage*>(in));
    return sequence;
}

template<class State> int stop(void* seq, void*, void*)
{
    auto* sequence = static_cast<Sequence<State>*>(seq);
    g_object_unref(sequence->input);
    delete sequence;
    return 0;
}

template<class Shared> void release(VipsImage*, void* shared)
{
    delete static_cast<Shared*>(shared);
}

template<class Shared, class State, StripFunction<Shared, State> F>
int generate(VipsRegion* out, void* seq, void*, void* shared, gboolean*)
{
    auto* sequence = static_cast<Sequence<State>*>(seq);
    return F(out, sequence->input, sequence->state, *static_cast<const Shared*>(shared));
}

} // namespace detail

// A width x height image (bands and format those of `input`) computed by F
// from `input`; it holds `input` and `shared` for as long as it lives.
template<class Shared, class State, StripFunction<Shared, State> F>
vips::VImage generated(const vips::VImage& input, int width, int height, Shared shared)
{
    VipsImage* source = input.get_image();
    VipsImage* out = vips_image_new();
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_FATSTRIP, source, nullptr) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    out->Xsize = width;
    out->Ysize = height;
    // Whole-width strips even where an input asks for small tiles (the text
    // insertion does): the reduction carries rows from one strip to the next
    // and the sequential JPEG reader works in rows; measured 5 % less CPU on
    // the standard job.
    out->dhint = VIPS_DEMAND_STYLE_FATSTRIP;
    g_object_ref(source);
    vips_object_local(out, source);
    auto* owned = new Shared(std::move(shared));
    g_signal_connect(out, "close", G_CALLBACK(detail::release<Shared>), owned);
    if (vips_image_generate(out, detail::start<State>, detail::generate<Shared, State, F>,
            detail::stop<State>, source, owned)
        != 0) {
        g_object_unref(out); // closing it releases `owned`
        throw vips::VError();
    }
    return vips::VImage(out);
}

} // namespace kelbrin::engine::kernels
