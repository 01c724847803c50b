#pragma once
// The captions of the output format list, which the Output page and the
// processing window show.
#include "core/output/outputspec.h"

#include <QString>

namespace kelbrin::gui {

// "JPG - Joint Photographic Expert Group" and so on.
QString formatCaption(OutputFormat format);

} // namespace kelbrin::gui
