#include "engine/metadata.h"

#include "engine/internal.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kelbrin::engine {

namespace {

bool isTag(const char* field)
{
    return std::strncmp(field, "exif-", 5) == 0 || std::strcmp(field, "xmp-data") == 0
        || std::strcmp(field, "iptc-data") == 0 || std::strncmp(field, "jpeg-thumbnail", 14) == 0;
}

std::vector<std::string> tagFields(const vips::VImage& x)
{
    std::vector<std::string> names;
    gchar** fields = vips_image_get_fields(x.get_image());
    for (gchar** f = fields; f && *f; ++f)
        if (isTag(*f))
            names.emplace_back(*f);
    g_strfreev(fields);
    return names;
}

} // namespace

double horizontalResolution(const Image& image)
{
    return image.isNull() ? 72.0 : vipsOf(image).xres() * 25.4;
}

double verticalResolution(const Image& image)
{
    return image.isNull() ? 72.0 : vipsOf(image).yres() * 25.4;
}

Image withResolution(const Image& image, double horizontalDpi, double verticalDpi)
{
    if (image.isNull())
        return image;
    const vips::VImage& x = vipsOf(image);
    const double xres
        = std::isfinite(horizontalDpi) && horizontalDpi > 0 ? horizontalDpi / 25.4 : x.xres();
    const double yres
        = std::isfinite(verticalDpi) && verticalDpi > 0 ? verticalDpi / 25.4 : x.yres();
    return Image(x.copy(vips::VImage::option()->set("xres", xres)->set("yres", yres)));
}

Image withoutTags(const Image& image)
{
    if (image.isNull())
        return image;
    vips::VImage x = vipsOf(image).copy();
    for (const std::string& field : tagFields(x))
        x.remove(field.c_str());
    return Image(x);
}

bool hasTags(const Image& image)
{
    return !image.isNull() && !tagFields(vipsOf(image)).empty();
}

} // namespace kelbrin::engine
