#include "engine/vipsimage.h"

#include <cstring>
#include <memory>
#include <vector>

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

struct PixelStore::Block {
    std::vector<unsigned char> bytes;
};

PixelStore::PixelStore() = default;
PixelStore::~PixelStore() = default;

namespace {

// What keeps a block alive for as long as the image made on it.
void releaseBlock(void* holder)
{
    delete static_cast<std::shared_ptr<PixelStore::Block>*>(holder);
}

} // namespace

Image computedInto(const Image& image, PixelStore& store)
{
    if (image.isNull())
        return image;
    VipsImage* in = vipsOf(image).get_image();
    const auto lineBytes = static_cast<std::size_t>(VIPS_IMAGE_SIZEOF_LINE(in));
    const auto height = static_cast<std::size_t>(in->Ysize);
    // the spare block, unless an image still uses it
    std::shared_ptr<PixelStore::Block> block = store.m_spare;
    if (!block || block.use_count() > 2)
        block = std::make_shared<PixelStore::Block>();
    store.m_spare = block;
    if (block->bytes.size() < lineBytes * height)
        block->bytes.resize(lineBytes * height);

    // the pixels are computed by the engine's threads straight into the block
    VipsImage* out = vips_image_new_from_memory(
        block->bytes.data(), lineBytes * height, in->Xsize, in->Ysize, in->Bands, in->BandFmt);
    if (!out || vips_image_write(in, out) != 0) {
        if (out)
            g_object_unref(out);
        vips_error_clear();
        return image;
    }
    g_object_set_data_full(G_OBJECT(out), "kelbrin-pixels",
        new std::shared_ptr<PixelStore::Block>(block), releaseBlock);
    return Image(vips::VImage(out));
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
