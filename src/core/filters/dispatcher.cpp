#include "core/filters/dispatcher.h"

#include "core/filters/appliers.h"
#include "core/filters/catalogue.h"

#include <algorithm>

namespace kelbrin {

namespace {

constexpr std::int32_t kEmbossColour = 8421504; // mid grey: red, green and blue 128

void repeat(int n, const std::function<void(int, int)>& pass, const std::function<void()>& op)
{
    const int passes = std::min(n, kMaxRepeatCount);
    for (int k = 1; k <= passes; ++k) {
        op();
        if (pass)
            pass(k, passes);
    }
}

bool allZeroTexts(const FilterValue& v)
{
    return v.text(1) == QLatin1String("0") && v.text(2) == QLatin1String("0")
        && v.text(3) == QLatin1String("0");
}

} // namespace

bool applyFilterEntry(const QString& displayName, const QString& valueString, ImagingTarget& t,
    ImagingTarget& scratch, const FilterContext& context, const std::function<void(int, int)>& pass)
{
    const FilterKindInfo* info = findFilterByName(displayName);
    if (!info)
        return false;
    const std::optional<FilterValue> parsed = FilterValue::parse(info->layout, valueString);
    if (!parsed)
        return false;
    const FilterValue& v = *parsed;
    const int n = v.number(1);

    using K = FilterKind;
    switch (info->kind) {
    case K::Blur:
        repeat(n, pass, [&] { t.applyBlur(); });
        break;
    case K::Aqua:
        repeat(n, pass, [&] { t.applyAqua(); });
        break;
    case K::Sharpen:
        repeat(n, pass, [&] { t.applySharpen(); });
        break;
    case K::Smooth:
        repeat(n, pass, [&] { t.applySmooth(); });
        break;
    case K::Noise:
        repeat(n, pass, [&] { t.applyNoise(); });
        break;
    case K::MirrorRounded:
        repeat(n, pass, [&] { t.applyMirrorRounded(); });
        break;
    case K::Dilate:
        repeat(n, pass, [&] { t.applyDilate(); });
        break;
    case K::Erode:
        repeat(n, pass, [&] { t.applyErode(); });
        break;
    case K::Emboss:
        repeat(n, pass, [&] { t.applyEmboss(kEmbossColour); });
        break;
    case K::EdgeEnhance:
        repeat(n, pass, [&] { t.applyEdgeEnhance(); });
        break;
    case K::Fire:
        t.applyFire();
        break;
    case K::Sepia:
        t.applySepia();
        break;
    case K::Relief:
        t.applyRelief();
        break;
    case K::ScanLine:
        t.applyScanLine();
        break;
    case K::Grayscale:
        t.applyGrayscale();
        break;
    case K::Negative:
        t.applyNegative();
        break;
    case K::Diffuse:
        t.applyDiffuse();
        break;
    case K::Pixelize:
        t.applyPixelize();
        break;
    case K::RedEyeCorrection:
        t.applyRedEyeCorrection();
        break;
    case K::Despeckle:
        t.applyDespeckle();
        break;
    case K::Soften:
        if (n > 0)
            t.applySoften(v.clamped(1));
        break;
    case K::Swirl:
        if (n > 0)
            t.applySwirl(static_cast<float>(v.clamped(1)));
        break;
    case K::Twirl:
        if (n > 0)
            t.applyTwirl(static_cast<float>(v.clamped(1)));
        break;
    case K::BlackAndWhite:
        if (n >= 1 && n <= 3)
            t.convertToBlackAndWhite(static_cast<std::int16_t>(n));
        break;
    case K::Brightness:
        if (n != 0)
            t.adjustBrightness(v.clamped(1));
        break;
    case K::Contrast:
        if (n != 0)
            t.adjustContrast(v.clamped(1));
        break;
    case K::GammaCorrection:
        if (n != 0)
            t.adjustGamma(v.clamped(1));
        break;
    case K::ColorBalance:
        if (!allZeroTexts(v))
            t.adjustColorBalance(v.clamped(1), v.clamped(2), v.clamped(3));
        break;
    case K::HueSaturation:
        if (!allZeroTexts(v))
            t.adjustHueSaturation(static_cast<float>(v.clamped(1)),
                static_cast<float>(v.clamped(2)), static_cast<float>(v.clamped(3)));
        break;
    case K::Crop:
        CropFilter(t, v);
        break;
    case K::Rotate:
        setRotate(t, v);
        break;
    case K::Flip:
        setFlip(t, v);
        break;
    case K::AddBorder:
        ApplyBorder(t, v);
        break;
    case K::RemoveBorder:
        t.removeBorder();
        break;
    case K::HorizontalWave:
        SetWAVE(t, v, true);
        break;
    case K::VerticalWave:
        SetWAVE(t, v, false);
        break;
    case K::Date:
        DrawDate(t, v, context);
        break;
    case K::WatermarkText:
        DrawText(t, v);
        break;
    case K::WatermarkImage:
        SetWatermarkImage(t, scratch, v);
        break;
    }
    return true;
}

void ApplyFilterChain(const QList<FilterEntry>& chain, ImagingTarget& target,
    ImagingTarget& scratch, const FilterContext& context, const ChainCallbacks& callbacks,
    const std::atomic<bool>* cancel, const std::optional<QRect>& workingArea)
{
    if (workingArea)
        target.limitWorkingArea(
            workingArea->left(), workingArea->top(), workingArea->width(), workingArea->height());
    else
        target.clearWorkingArea();

    const qsizetype count = chain.size();
    for (qsizetype i = 0; i < count; ++i) {
        const FilterEntry& entry = chain[i];
        if (entry.ticked) {
            if (callbacks.applying)
                callbacks.applying(static_cast<int>(i), entry);
            applyFilterEntry(entry.displayName, entry.value, target, scratch, context);
        }
        if (callbacks.afterEntry)
            callbacks.afterEntry(static_cast<int>(i));
        if (cancel && cancel->load())
            break;
    }
}

} // namespace kelbrin
