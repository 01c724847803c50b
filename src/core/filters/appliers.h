#pragma once
// The appliers of the geometry and annotation kinds, with the arithmetic
// that places and sizes what they draw.
#include "core/filters/dispatcher.h"
#include "core/filters/filtervalue.h"

namespace kelbrin {

// Geometry.
void cropPhoto(ImagingTarget& target, const FilterValue& value);
void setRotate(ImagingTarget& target, const FilterValue& value);
void setFlip(ImagingTarget& target, const FilterValue& value);
void drawBorder(ImagingTarget& target, const FilterValue& value);
void applyWave(ImagingTarget& target, const FilterValue& value, bool horizontal);

// The crop rectangle for an image of w x h, after the fields' own order of
// corrections; nothing when it is the whole image.
std::optional<QRect> cropRectangle(
    double left, double top, double width, double height, int w, int h);

// Annotation.
// "dd/mm/yyyy" patterns by format index, the file's date or today, with the
// current time of day for sources 0 and 2; empty for a missing file or an
// unknown index.
QString buildDateText(int sourceIndex, int formatIndex, const FilterContext& context);
void drawTextStamp(ImagingTarget& target, const FilterValue& value);
void drawDateStamp(ImagingTarget& target, const FilterValue& value, const FilterContext& context);
void drawWatermarkImage(ImagingTarget& target, ImagingTarget& scratch, const FilterValue& value);

// 3 bold and italic, 1 bold, 2 italic, 0 otherwise (fields compared in upper case).
int fontStyle(const QString& bold, const QString& italic);

// The top-left corner of a w x h text or image on a W x H photo for a
// position word; (0, 0) for any other word. Text keeps 5 pixels from the
// right edge.
QPoint placeText(const QString& position, int W, int H, int w, int h);
QPoint placeImage(const QString& position, int W, int H, int w, int h);

} // namespace kelbrin
