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

} // namespace kelbrin::engine
