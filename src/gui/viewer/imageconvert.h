#pragma once
// Turning an engine image into a QImage for the viewers.
#include "engine/image.h"

#include <QImage>

namespace kelbrin::gui {

// The image as 24-bit RGB (alpha composed on white); a null QImage when it
// cannot be rendered. Renders the whole image: call it on a display-sized one.
QImage toQImage(const engine::Image& image);

} // namespace kelbrin::gui
