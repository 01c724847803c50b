#pragma once
// Turning display pixels of the imaging boundary into a QImage for the viewers.
#include "core/imaging/render.h"

#include <QImage>

namespace kelbrin::gui {

// A 24-bit RGB QImage of the pixels; null when there are none.
QImage toQImage(const imaging::DisplayPixels& pixels);

} // namespace kelbrin::gui
