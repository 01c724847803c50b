/*
 * Converts an engine image into a QImage. It first makes the image 24-bit RGB with 8-bit bands,
 * then copies the vips pixels out to memory and from there row by row into the QImage. Any
 * mismatch or vips error gives a null image.
 */
#include "gui/viewer/imageconvert.h"
#include "engine/vipsimage.h"

#include "engine/convert.h"

#include <vips/vips8>

#include <cstring>

namespace kelbrin::gui {

QImage toQImage(const engine::Image& image)
{
    try {
        const vips::VImage rgb = vipsOf(engine::toRgb24(image)).cast(VIPS_FORMAT_UCHAR);
        size_t size = 0;
        void* memory = rgb.write_to_memory(&size);
        const int width = rgb.width();
        const int height = rgb.height();
        // Rows are copied one at a time because QImage scan lines are padded to 4 bytes while the
        // vips buffer is packed: a 5-pixel row is 15 bytes in the buffer but 16 in the QImage.
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        QImage result(width, height, QImage::Format_RGB888);
        // A failed allocation, a band count other than 3 or a buffer too short for every row gives
        // a null image instead of a copy.
        if (!result.isNull() && rgb.bands() == 3
            && size >= rowBytes * static_cast<size_t>(height)) {
            const auto* source = static_cast<const uchar*>(memory);
            for (int y = 0; y < height; ++y)
                std::memcpy(
                    result.scanLine(y), source + rowBytes * static_cast<size_t>(y), rowBytes);
        } else {
            result = QImage();
        }
        g_free(memory);
        return result;
    } catch (const vips::VError&) {
        // The vips error buffer is cleared so this failure does not carry over into later
        // messages.
        vips_error_clear();
        return {};
    }
}

} // namespace kelbrin::gui
