#include "core/output/outputsize.h"

#include "core/app/numbers.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kelbrin {

namespace {

// A side no saver can take: larger sizes are held at this and refused later
// by the pixel limit, never overflowed.
constexpr double kLargestSide = 1 << 30;

// side * num / den, rounded half to even, at least 1.
int scaled(int side, double num, double den)
{
    const double exact = static_cast<double>(side) * num / den;
    if (!(exact < kLargestSide))
        return static_cast<int>(kLargestSide);
    return std::max(1, roundedInt(exact, Ties::ToEven));
}

// A box value as typed, at least 1 (an emptied box, "00").
int boxValue(const QString& text)
{
    return std::max(1, truncatedNumber(text).value_or(0));
}

} // namespace

bool heightBoxRead(const OutputSize& s)
{
    switch (s.fit) {
    case FitMode::WidthDecides:
        return !s.keepAspect;
    case FitMode::FitInside:
    case FitMode::FillAndCrop:
        return true;
    case FitMode::LongEdge:
    case FitMode::ShortEdge:
        return false;
    }
    return true;
}

SaveSizing outputSize(const OutputSize& s, int W, int H)
{
    SaveSizing size { W, H, false, 0, 0 };
    if (s.choice == ResizeChoice::OriginalSize || W <= 0 || H <= 0)
        return size;
    size.resize = true;
    const int boxW = boxValue(s.width);
    const int boxH = boxValue(s.height);
    const bool percent = s.unit == SizeUnit::Percent;
    const auto mode = s.fit;

    if (mode == FitMode::WidthDecides) {
        int w = percent ? scaled(W, boxW, 100) : boxW;
        int h = percent ? scaled(H, boxH, 100) : boxH;
        if (s.keepAspect) {
            // the width decides; the height follows from the photo's own
            // proportions in one step
            if (s.shrinkOnly && w > W)
                w = W;
            h = scaled(H, w, W);
        } else if (s.shrinkOnly) {
            w = std::min(w, W);
            h = std::min(h, H);
        }
        size.width = w;
        size.height = h;
        return size;
    }

    // The other modes keep the proportions: one scale num / den for both
    // sides, the side that decides landing exactly on its value.
    double num = 1;
    double den = 1;
    const auto take = [&](double n, double d) {
        num = n;
        den = d;
    };
    // in percent, a box is a share of the photo's own side
    const double shareW = percent ? boxW / 100.0 : static_cast<double>(boxW) / W;
    const double shareH = percent ? boxH / 100.0 : static_cast<double>(boxH) / H;
    switch (mode) {
    case FitMode::FitInside:
    case FitMode::FillAndCrop: {
        const bool widthDecides = (mode == FitMode::FitInside) == (shareW <= shareH);
        if (percent)
            take(widthDecides ? boxW : boxH, 100);
        else
            take(widthDecides ? boxW : boxH, widthDecides ? W : H);
        break;
    }
    case FitMode::LongEdge:
        percent ? take(boxW, 100) : take(boxW, std::max(W, H));
        break;
    case FitMode::ShortEdge:
        percent ? take(boxW, 100) : take(boxW, std::min(W, H));
        break;
    case FitMode::WidthDecides:
        break;
    }
    if (s.shrinkOnly && num > den)
        num = den = 1;
    const int w = num == den ? W : scaled(W, num, den);
    const int h = num == den ? H : scaled(H, num, den);
    size.width = w;
    size.height = h;
    if (mode == FitMode::FillAndCrop) {
        // the box, where the photo covers it
        const int cutW = std::min(w, percent ? scaled(W, boxW, 100) : boxW);
        const int cutH = std::min(h, percent ? scaled(H, boxH, 100) : boxH);
        if (cutW != w || cutH != h) {
            size.scaledWidth = w;
            size.scaledHeight = h;
            size.width = cutW;
            size.height = cutH;
        }
    }
    return size;
}

} // namespace kelbrin
