#include "engine/vipsimage.h"

namespace kelbrin::engine {

Image::Image(vips::VImage image)
{
    // An empty VImage has no size to read: it makes a null Image.
    if (!image.get_image())
        return;
    m_width = image.width();
    m_height = image.height();
    m_bands = image.bands();
    m_image = std::make_shared<const vips::VImage>(std::move(image));
}

Image computedNow(const Image& image)
{
    if (image.isNull())
        return image;
    try {
        return Image(vipsOf(image).copy_memory());
    } catch (const vips::VError&) {
        vips_error_clear();
        return image;
    }
}

namespace {

// Passes the input's pixels through untouched, unless the check says stop.
int passOrStop(VipsRegion* out, void* sequence, void* /*input*/, void* check, gboolean*)
{
    if ((*static_cast<std::function<bool()>*>(check))()) {
        vips_error("kelbrin", "%s", "stopped");
        return -1;
    }
    auto* in = static_cast<VipsRegion*>(sequence);
    if (vips_region_prepare(in, &out->valid) != 0)
        return -1;
    return vips_region_region(out, in, &out->valid, out->valid.left, out->valid.top);
}

void freeCheck(VipsImage*, void* check)
{
    delete static_cast<std::function<bool()>*>(check);
}

} // namespace

Image stoppable(const Image& image, std::function<bool()> stop)
{
    if (image.isNull() || !stop)
        return image;
    VipsImage* in = vipsOf(image).get_image();
    VipsImage* out = vips_image_new();
    auto* check = new std::function<bool()>(std::move(stop));
    g_signal_connect(out, "close", G_CALLBACK(freeCheck), check);
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr) != 0
        || vips_image_generate(out, vips_start_one, passOrStop, vips_stop_one, in, check) != 0) {
        g_object_unref(out);
        vips_error_clear();
        return image;
    }
    // the output holds its input for as long as it lives
    g_object_ref(in);
    g_signal_connect_swapped(out, "close", G_CALLBACK(g_object_unref), in);
    return Image(vips::VImage(out));
}

} // namespace kelbrin::engine
