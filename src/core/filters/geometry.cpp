// Appliers of the kinds that move pixels or change the image's size.
#include "core/filters/appliers.h"

#include "core/app/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelbrin {

std::optional<QRect> cropRectangle(
    double leftField, double topField, double widthField, double heightField, int W, int H)
{
    // 64-bit so that sums of hand-edited values cannot overflow; a value
    // beyond int (1e19) counts as the largest int, and so reaches past the
    // photo like any value larger than it
    long long left = roundedInt(leftField, Ties::ToEven);
    long long top = roundedInt(topField, Ties::ToEven);
    long long width = roundedInt(widthField, Ties::ToEven);
    long long height = roundedInt(heightField, Ties::ToEven);
    if (left + width > W)
        left = 0;
    if (top + height > H)
        top = 0;
    if (width < 2)
        width = 2;
    if (width + left > W)
        width = W;
    if (height < 2)
        height = 2;
    if (height + top > H)
        height = H;
    if (left == 0 && top == 0 && width == W && height == H)
        return std::nullopt;
    // a rectangle still reaching past an edge (a negative corner, or a 2-pixel
    // minimum on a smaller image) is held to the image
    left = std::clamp<long long>(left, 0, std::max(0, W - 1));
    top = std::clamp<long long>(top, 0, std::max(0, H - 1));
    width = std::clamp<long long>(width, 1, W - left);
    height = std::clamp<long long>(height, 1, H - top);
    return QRect(int(left), int(top), int(width), int(height));
}

void cropPhoto(ImagingTarget& target, const FilterValue& value)
{
    const int W = target.imageWidth();
    const int H = target.imageHeight();
    if (W <= 0 || H <= 0)
        return;
    const std::optional<QRect> r
        = cropRectangle(value.real(1), value.real(2), value.real(3), value.real(4), W, H);
    if (r && *r != QRect(0, 0, W, H))
        target.cropImage(r->left(), r->top(), r->width(), r->height());
}

void setRotate(ImagingTarget& target, const FilterValue& value)
{
    const int n = value.number(1);
    if (n == 0)
        return;
    // angles beyond a full turn (hand-edited files) are taken modulo 360
    const int degrees = (n > 360 || n < -360) ? n % 360 : n;
    if (degrees != 0)
        target.rotateByAngle(static_cast<float>(degrees));
}

void setFlip(ImagingTarget& target, const FilterValue& value)
{
    const QString vertical = value.text(1);
    const QString horizontal = value.text(2);
    if (vertical == QLatin1String("0") && horizontal == QLatin1String("0"))
        return;
    if (vertical == QLatin1String("1"))
        target.rotateFlip(6);
    if (horizontal == QLatin1String("1"))
        target.rotateFlip(4);
}

void drawBorder(ImagingTarget& target, const FilterValue& value)
{
    if (value.text(1) == QLatin1String("0"))
        return;
    const RgbComponents c = value.colour(2);
    const int width = value.clamped(1);
    if (width <= 0)
        return;
    target.addBorder(width, ImagingTarget::makeARGB(255, c.red, c.green, c.blue));
}

void applyWave(ImagingTarget& target, const FilterValue& value, bool horizontal)
{
    if (value.text(1) == QLatin1String("0") && value.text(2) == QLatin1String("0"))
        return;
    const int width = value.clamped(1);
    const int height = value.clamped(2);
    if (horizontal)
        target.applyHorizontalWave(width, height);
    else
        target.applyVerticalWave(width, height);
}

} // namespace kelbrin
