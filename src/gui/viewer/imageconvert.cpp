#include "gui/viewer/imageconvert.h"

#include <cstring>

namespace kelbrin::gui {

QImage toQImage(const imaging::DisplayPixels& pixels)
{
    const qsizetype rowBytes = qsizetype(pixels.width) * 3;
    if (pixels.isNull() || pixels.rgb.size() < rowBytes * pixels.height)
        return {};
    QImage image(pixels.width, pixels.height, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    const char* source = pixels.rgb.constData();
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(image.scanLine(y), source + rowBytes * y, size_t(rowBytes));
    return image;
}

} // namespace kelbrin::gui
