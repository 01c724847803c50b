/*
 * Describes every filter kind in constant tables and ties each kind to the applier that runs it.
 * The field tables give each value layout its fields' types, ranges, defaults and flags, and
 * kLayouts binds them to a ValueLayout. Each kCatalogue row binds a kind to its names, menu place,
 * panel, layout, applier and row access. The appliers read the parsed value by 1-based field index
 * and either call ImagingTarget operations directly or hand off to the geometry and annotation
 * functions. The lookups scan these tables linearly, and the menu functions turn groups and
 * sub-menus into object names and translatable captions.
 */
#include "core/filters/catalogue.h"

#include "core/filters/appliers.h"
#include "core/filters/imagingtarget.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace kelbrin {

namespace {

// Upper bound for fields with no practical limit: the crop rectangle's four fields and the
// editor-only font index.
constexpr int kIntMax = std::numeric_limits<int>::max();
using F = FieldType;

// The one field is editor-only, so requiredFields() gives 0 and no value string has too few fields
// for these kinds, while defaultValueString() still writes "0".
constexpr FieldSpec kNoSettings[] = { { "constant", F::Text, 0, 0, "0", true } };
// The count's range is 0 to 10; repeated() and applyEmboss() also cap the passes at
// kMaxRepeatCount and run none for 0 or a negative count.
constexpr FieldSpec kRepeatCount[] = { { "count", F::Number, 0, 10, "0", false } };
constexpr FieldSpec kLevel[] = { { "level", F::Number, 0, 100, "0", false } };
// Shared by Brightness, Contrast and Gamma Correction; 0 is the value their appliers skip.
constexpr FieldSpec kSignedLevel[] = { { "level", F::Number, -100, 100, "0", false } };
// Read by setRotate() through applyRotate(); the range runs from minus to plus one full turn.
constexpr FieldSpec kAngle[] = { { "degrees", F::Number, -360, 360, "0", false } };
// Mode 0 leaves the photo alone; applyBlackAndWhite() passes only 1 to 3 on.
constexpr FieldSpec kBlackAndWhiteMode[] = { { "mode", F::Number, 0, 3, "0", false } };
// Both fields feed applyWave(), for the horizontal and the vertical kind alike.
constexpr FieldSpec kWaveSize[] = {
    { "width", F::Number, 0, 100, "0", false },
    { "height", F::Number, 0, 100, "0", false },
};
// Per-channel values; applyColorBalance() skips the call when all three read "0".
constexpr FieldSpec kColourBalance[] = {
    { "red", F::Number, -255, 255, "0", false },
    { "green", F::Number, -255, 255, "0", false },
    { "blue", F::Number, -255, 255, "0", false },
};
constexpr FieldSpec kHueSaturation[] = {
    { "hue", F::Number, 0, 100, "0", false },
    { "saturation", F::Number, 0, 100, "0", false },
    { "luminosity", F::Number, 0, 100, "0", false },
};
// Two Check fields, each "0" or "1", read by setFlip().
constexpr FieldSpec kFlipFlags[] = {
    { "vertical", F::Check, 0, 1, "0", false },
    { "horizontal", F::Check, 0, 1, "0", false },
};
// Width and height have a minimum and default of 2, so defaultValueString() gives 0;0;2;2 for
// Crop; cropRectangle() then corrects the fields against the image's size.
constexpr FieldSpec kCropRectangle[] = {
    { "left", F::Number, 0, kIntMax, "0", false },
    { "top", F::Number, 0, kIntMax, "0", false },
    { "width", F::Number, 2, kIntMax, "2", false },
    { "height", F::Number, 2, kIntMax, "2", false },
};
// The colour maximum 16777215 is 255 + 256 * 255 + 65536 * 255, all three channels at 255 in the
// Colour encoding.
constexpr FieldSpec kBorder[] = {
    { "width", F::Number, 0, 50, "0", false },
    { "colour", F::Colour, 0, 16777215, "0", false },
};
// The trailing field is optional, so requiredFields() gives 3 (file, scale, position) and
// defaultValueString() leaves that field out.
constexpr FieldSpec kWatermarkImage[] = {
    { "file", F::Text, 0, 0, "", false },
    { "scale", F::Number, 1, 100, "100", false },
    { "position", F::Position, 0, 0, "LeftTop", false },
    // when given, the mark's width in percent of the photo's width (scale unused)
    { "photo width percent", F::Number, 0, 100, "0", false, true },
};
// The ninth and tenth fields are editor-only and the eleventh optional, so requiredFields() gives
// 8, ending at position; defaultValueString() still writes the two editor-only defaults.
constexpr FieldSpec kWatermarkText[] = {
    { "text", F::Text, 0, 0, "", false },
    { "font name", F::Text, 0, 0, "Arial", false },
    { "font size", F::Number, 1, 999, "10", false },
    { "bold", F::Boolean, 0, 1, "False", false },
    { "italic", F::Boolean, 0, 1, "False", false },
    { "colour", F::Colour, 0, 16777215, "0", false },
    { "anti-alias", F::Check, 0, 1, "0", false },
    { "position", F::Position, 0, 0, "LeftTop", false },
    { "font index", F::Number, 0, kIntMax, "0", true },
    { "size index", F::Number, 0, 16, "2", true },
    // when given, the text's width in percent of the photo's width (font size unused)
    { "photo width percent", F::Number, 0, 100, "0", false, true },
};
// The same font fields as kWatermarkText follow two leading selectors; requiredFields() gives 9,
// and the default string is 3;1;Arial;10;False;False;0;0;LeftTop;0;2.
constexpr FieldSpec kDateStamp[] = {
    { "date source", F::Number, 0, 3, "3", false },
    { "date format", F::Number, 0, 3, "1", false },
    { "font name", F::Text, 0, 0, "Arial", false },
    { "font size", F::Number, 1, 999, "10", false },
    { "bold", F::Boolean, 0, 1, "False", false },
    { "italic", F::Boolean, 0, 1, "False", false },
    { "colour", F::Colour, 0, 16777215, "0", false },
    { "anti-alias", F::Check, 0, 1, "0", false },
    { "position", F::Position, 0, 0, "LeftTop", false },
    { "font index", F::Number, 0, kIntMax, "0", true },
    { "size index", F::Number, 0, 16, "2", true },
};

// --- the appliers: what each kind does with its parsed value ------------------

// Repeat counts: one pass per count, up to kMaxRepeatCount.
template<void (ImagingTarget::*Pass)()> void repeated(const FilterValue& v, const ApplyCall& c)
{
    // Fields are read by 1-based index, so number(1) is the count; for a count of 3, Pass runs
    // three times and the callback sees (1, 3), (2, 3) and (3, 3).
    const int passes = std::min(v.number(1), kMaxRepeatCount);
    for (int k = 1; k <= passes; ++k) {
        (c.target.*Pass)();
        // The callback may be empty, so it is tested before each call.
        if (c.pass)
            c.pass(k, passes);
    }
}

// For kinds whose value carries no setting: the value is ignored and Operation runs exactly once.
template<void (ImagingTarget::*Operation)()> void once(const FilterValue&, const ApplyCall& c)
{
    (c.target.*Operation)();
}

// 128 + 256 * 128 + 65536 * 128 = 8421504 in the Colour field encoding.
constexpr std::int32_t kEmbossColour = 8421504; // mid grey: red, green and blue 128

// Kept apart from repeated() because the emboss pass takes a colour argument, which the template's
// argument-less member pointer cannot carry; the capping and callback are the same.
void applyEmboss(const FilterValue& v, const ApplyCall& c)
{
    const int passes = std::min(v.number(1), kMaxRepeatCount);
    for (int k = 1; k <= passes; ++k) {
        c.target.applyEmboss(kEmbossColour);
        if (c.pass)
            c.pass(k, passes);
    }
}

// Levels: nothing to do at 0 (or below, for the unsigned ones).
void applySoften(const FilterValue& v, const ApplyCall& c)
{
    // The gate reads the raw number, while the call gets clamped(1).
    if (v.number(1) > 0)
        c.target.applySoften(v.clamped(1));
}
void applySwirl(const FilterValue& v, const ApplyCall& c)
{
    // Swirl and Twirl take a float strength, hence the cast of the clamped integer level.
    if (v.number(1) > 0)
        c.target.applySwirl(static_cast<float>(v.clamped(1)));
}
void applyTwirl(const FilterValue& v, const ApplyCall& c)
{
    if (v.number(1) > 0)
        c.target.applyTwirl(static_cast<float>(v.clamped(1)));
}
void applyBlackAndWhite(const FilterValue& v, const ApplyCall& c)
{
    // The mode is read raw; any value outside 1 to 3, 0 included, does nothing, and within that
    // range the cast to int16 keeps the value.
    const int mode = v.number(1);
    if (mode >= 1 && mode <= 3)
        c.target.convertToBlackAndWhite(static_cast<std::int16_t>(mode));
}
void applyBrightness(const FilterValue& v, const ApplyCall& c)
{
    // Any nonzero value, negative ones included, runs the adjustment.
    if (v.number(1) != 0)
        c.target.adjustBrightness(v.clamped(1));
}
void applyContrast(const FilterValue& v, const ApplyCall& c)
{
    if (v.number(1) != 0)
        c.target.adjustContrast(v.clamped(1));
}
void applyGamma(const FilterValue& v, const ApplyCall& c)
{
    if (v.number(1) != 0)
        c.target.adjustGamma(v.clamped(1));
}

// Three fields that all read "0" change nothing.
bool allZeroTexts(const FilterValue& v)
{
    // The test compares text, so a field written as "00" or "-0" still counts as a change and
    // reaches the adjust call.
    return v.text(1) == QLatin1String("0") && v.text(2) == QLatin1String("0")
        && v.text(3) == QLatin1String("0");
}
void applyColorBalance(const FilterValue& v, const ApplyCall& c)
{
    // One channel other than "0" is enough to run the adjustment with all three values.
    if (!allZeroTexts(v))
        c.target.adjustColorBalance(v.clamped(1), v.clamped(2), v.clamped(3));
}
void applyHueSaturation(const FilterValue& v, const ApplyCall& c)
{
    // The three levels go on as floats in the order hue, saturation, luminosity.
    if (!allZeroTexts(v))
        c.target.adjustHueSaturation(static_cast<float>(v.clamped(1)),
            static_cast<float>(v.clamped(2)), static_cast<float>(v.clamped(3)));
}

// Geometry and annotation (geometry.cpp, annotation.cpp).
void applyCrop(const FilterValue& v, const ApplyCall& c)
{
    // These wrappers only unwrap ApplyCall, handing each function the parts it needs: the target
    // for all of them, the context for the date, the scratch target for the watermark image.
    cropPhoto(c.target, v);
}
void applyRotate(const FilterValue& v, const ApplyCall& c)
{
    setRotate(c.target, v);
}
void applyFlip(const FilterValue& v, const ApplyCall& c)
{
    setFlip(c.target, v);
}
void applyAddBorder(const FilterValue& v, const ApplyCall& c)
{
    drawBorder(c.target, v);
}
void applyHorizontalWave(const FilterValue& v, const ApplyCall& c)
{
    // The flag picks the direction, so both wave kinds share one field layout and one function.
    applyWave(c.target, v, true);
}
void applyVerticalWave(const FilterValue& v, const ApplyCall& c)
{
    applyWave(c.target, v, false);
}
void applyDate(const FilterValue& v, const ApplyCall& c)
{
    // Only the date stamp receives the context, which buildDateText() reads for the file's date.
    drawDateStamp(c.target, v, c.context);
}
void applyWatermarkText(const FilterValue& v, const ApplyCall& c)
{
    drawTextStamp(c.target, v);
}
void applyWatermarkImage(const FilterValue& v, const ApplyCall& c)
{
    drawWatermarkImage(c.target, c.scratch, v);
}

// layoutSpec() searches this table, so every ValueLayout needs a row here; a layout without one
// would fall back to the first row, NoSettings.
const LayoutSpec kLayouts[] = {
    { ValueLayout::NoSettings, kNoSettings },
    { ValueLayout::RepeatCount, kRepeatCount },
    { ValueLayout::Level, kLevel },
    { ValueLayout::SignedLevel, kSignedLevel },
    { ValueLayout::Angle, kAngle },
    { ValueLayout::BlackAndWhiteMode, kBlackAndWhiteMode },
    { ValueLayout::WaveSize, kWaveSize },
    { ValueLayout::ColourBalance, kColourBalance },
    { ValueLayout::HueSaturation, kHueSaturation },
    { ValueLayout::FlipFlags, kFlipFlags },
    { ValueLayout::CropRectangle, kCropRectangle },
    { ValueLayout::Border, kBorder },
    { ValueLayout::WatermarkImage, kWatermarkImage },
    { ValueLayout::WatermarkText, kWatermarkText },
    { ValueLayout::DateStamp, kDateStamp },
};

using K = FilterKind;
using G = MenuGroup;
using S = SubMenu;
using L = ValueLayout;
using R = RowAccess;

// The display names and menu captions are marked for translation: the
// window shows them in its language (the entries keep the English names).
constexpr FilterKindInfo kCatalogue[] = {
    { K::Date, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Date"), "DATE", G::Annotate, S::None,
        "mnuFilter_Date", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Date"), "gbDate",
        L::DateStamp, applyDate, R::MostlyTopToBottom },
    { K::WatermarkText, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Watermark Text"),
        "WATERMARK TEXT", G::Annotate, S::None, "mnuFilter_WatermarkText",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Watermark Text"), "gbComment",
        L::WatermarkText, applyWatermarkText, R::MostlyTopToBottom },
    { K::WatermarkImage, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Watermark Image"),
        "WATERMARK IMAGE", G::Annotate, S::None, "mnuFilter_WatermarkImage",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Watermark Image"), "gbWatermarkImage",
        L::WatermarkImage, applyWatermarkImage, R::MostlyTopToBottom },
    { K::Brightness, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Brightness"), "BRIGHTNESS",
        G::AdjustColor, S::None, "mnuFilter_Brightness",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Brightness"), "gb100", L::SignedLevel,
        applyBrightness, R::TopToBottom },
    { K::ColorBalance, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Color Balance"),
        "COLOR BALANCE", G::AdjustColor, S::None, "mnuFilter_Color_Balance",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Color Balance"), "gbColorBalance",
        L::ColourBalance, applyColorBalance, R::TopToBottom },
    { K::Contrast, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Contrast"), "CONTRAST",
        G::AdjustColor, S::None, "mnuFilter_Contrast",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Contrast"), "gb100", L::SignedLevel,
        applyContrast, R::TopToBottom },
    { K::GammaCorrection, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Gamma Correction"),
        "GAMMA CORRECTION", G::AdjustColor, S::None, "mnuFilter_Gamma",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Gamma Correction"), "gb100", L::SignedLevel,
        applyGamma, R::TopToBottom },
    { K::HueSaturation, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Hue / Saturation"),
        "HUE / SATURATION", G::AdjustColor, S::None, "mnuFilter_HueSaturation",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Hue / Saturation"), "gbHueSaturation",
        L::HueSaturation, applyHueSaturation, R::TopToBottom },
    { K::Crop, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Crop"), "CROP", G::Transform, S::None,
        "mnuFilter_Crop", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Crop"), "gbCrop",
        L::CropRectangle, applyCrop, R::TopToBottom },
    { K::Flip, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Flip"), "FLIP", G::Transform, S::None,
        "mnuFilter_Flip", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Flip"), "gbFlip",
        L::FlipFlags, applyFlip, R::Any },
    { K::Rotate, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Rotate"), "ROTATE", G::Transform,
        S::None, "mnuFilter_Rotate", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Rotate"),
        "gbRotate", L::Angle, applyRotate, R::Any },
    { K::Aqua, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Aqua"), "AQUA", G::Effects, S::None,
        "mnuFilter_Aqua", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Aqua"), "gbGeneral",
        L::RepeatCount, repeated<&ImagingTarget::applyAqua>, R::Any },
    { K::BlackAndWhite, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Black and White"),
        "BLACK AND WHITE", G::Effects, S::None, "mnuFilter_BlackAndWhite",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Black and White"), "gbBlackAndWhite",
        L::BlackAndWhiteMode, applyBlackAndWhite, R::TopToBottom },
    { K::Blur, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Blur"), "BLUR", G::Effects, S::None,
        "mnuFilter_Blur", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Blur"), "gbGeneral",
        L::RepeatCount, repeated<&ImagingTarget::applyBlur>, R::TopToBottom },
    { K::AddBorder, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Add Border"), "ADD BORDER",
        G::Effects, S::Border, "mnuFilter_AddBorder",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Add Border"), "gbBorder", L::Border,
        applyAddBorder, R::Any },
    { K::RemoveBorder, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Remove Border"),
        "REMOVE BORDER", G::Effects, S::Border, "mnuFilter_RemoveBorder",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Remove Border"), "gbNoSettings",
        L::NoSettings, once<&ImagingTarget::removeBorder>, R::Any },
    { K::Despeckle, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Despeckle"), "DESPECKLE",
        G::Effects, S::None, "mnuFilter_Despeckle",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Despeckle"), "gbNoSettings", L::NoSettings,
        once<&ImagingTarget::applyDespeckle>, R::TopToBottom },
    { K::Diffuse, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Diffuse"), "DIFFUSE", G::Effects,
        S::None, "mnuFilter_Diffuse", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Diffuse"),
        "gbNoSettings", L::NoSettings, once<&ImagingTarget::applyDiffuse>, R::Any },
    { K::Dilate, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Dilate"), "DILATE", G::Effects,
        S::None, "mnuFilter_Dilate", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Dilate"),
        "gbGeneral", L::RepeatCount, repeated<&ImagingTarget::applyDilate>, R::TopToBottom },
    { K::EdgeEnhance, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Edge Enhance"), "EDGE ENHANCE",
        G::Effects, S::None, "mnuFilter_Edge",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Edge Enhance"), "gbGeneral", L::RepeatCount,
        repeated<&ImagingTarget::applyEdgeEnhance>, R::TopToBottom },
    { K::Emboss, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Emboss"), "EMBOSS", G::Effects,
        S::None, "mnuFilter_Emboss", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Emboss"),
        "gbGeneral", L::RepeatCount, applyEmboss, R::TopToBottom },
    { K::Erode, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Erode"), "ERODE", G::Effects,
        S::None, "mnuFilter_Erode", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Erode"),
        "gbGeneral", L::RepeatCount, repeated<&ImagingTarget::applyErode>, R::TopToBottom },
    { K::Fire, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Fire"), "FIRE", G::Effects, S::None,
        "mnuFilter_Fire", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Fire"), "gbNoSettings",
        L::NoSettings, once<&ImagingTarget::applyFire>, R::TopToBottom },
    { K::Grayscale, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Grayscale"), "GRAYSCALE",
        G::Effects, S::None, "mnuFilter_Grayscale",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Grayscale"), "gbNoSettings", L::NoSettings,
        once<&ImagingTarget::applyGrayscale>, R::TopToBottom },
    { K::MirrorRounded, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Mirror Rounded"),
        "MIRROR ROUNDED", G::Effects, S::None, "mnuFilter_Mirror",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Mirror Rounded"), "gbGeneral",
        L::RepeatCount, repeated<&ImagingTarget::applyMirrorRounded>, R::Any },
    { K::Negative, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Negative"), "NEGATIVE",
        G::Effects, S::None, "mnuFilter_Negative",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Negative"), "gbNoSettings", L::NoSettings,
        once<&ImagingTarget::applyNegative>, R::TopToBottom },
    { K::Noise, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Noise"), "NOISE", G::Effects,
        S::None, "mnuFilter_Noise", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Noise"),
        "gbGeneral", L::RepeatCount, repeated<&ImagingTarget::applyNoise>, R::TopToBottom },
    { K::Pixelize, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Pixelize"), "PIXELIZE",
        G::Effects, S::None, "mnuFilter_Pixelize",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Pixelize"), "gbNoSettings", L::NoSettings,
        once<&ImagingTarget::applyPixelize>, R::Any },
    { K::RedEyeCorrection, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Red Eye Correction"),
        "RED EYE CORRECTION", G::Effects, S::None, "mnuFilter_RedEye",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Red Eye Correction "), "gbNoSettings",
        L::NoSettings, once<&ImagingTarget::applyRedEyeCorrection>, R::Any },
    { K::Relief, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Relief"), "RELIEF", G::Effects,
        S::None, "mnuFilter_Relief", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Relief"),
        "gbNoSettings", L::NoSettings, once<&ImagingTarget::applyRelief>, R::TopToBottom },
    { K::ScanLine, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "ScanLine"), "SCANLINE",
        G::Effects, S::None, "mnuFilter_ScanLine",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "ScanLine"), "gbNoSettings", L::NoSettings,
        once<&ImagingTarget::applyScanLine>, R::Any },
    { K::Sepia, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Sepia"), "SEPIA", G::Effects,
        S::None, "mnuFilter_Sepia", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Sepia"),
        "gbNoSettings", L::NoSettings, once<&ImagingTarget::applySepia>, R::TopToBottom },
    { K::Sharpen, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Sharpen"), "SHARPEN", G::Effects,
        S::None, "mnuFilter_Sharpen", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Sharpen"),
        "gbGeneral", L::RepeatCount, repeated<&ImagingTarget::applySharpen>, R::TopToBottom },
    { K::Smooth, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Smooth"), "SMOOTH", G::Effects,
        S::None, "mnuFilter_Smooth", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Smooth"),
        "gbGeneral", L::RepeatCount, repeated<&ImagingTarget::applySmooth>, R::TopToBottom },
    { K::Soften, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Soften"), "SOFTEN", G::Effects,
        S::None, "mnuFilter_Soften", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Soften"),
        "gbSoften", L::Level, applySoften, R::TopToBottom },
    { K::Swirl, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Swirl"), "SWIRL", G::Effects,
        S::None, "mnuFilter_Swirl", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Swirl"),
        "gbSwirlTwirl", L::Level, applySwirl, R::Any },
    { K::Twirl, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Twirl"), "TWIRL", G::Effects,
        S::None, "mnuFilter_Twirl", QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Twirl"),
        "gbSwirlTwirl", L::Level, applyTwirl, R::Any },
    { K::HorizontalWave, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Horizontal Wave"),
        "HORIZONTAL WAVE", G::Effects, S::Wave, "mnuFilter_HorizontalWave",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Horizontal Wave"), "gbWave", L::WaveSize,
        applyHorizontalWave, R::Any },
    { K::VerticalWave, QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Vertical Wave"),
        "VERTICAL WAVE", G::Effects, S::Wave, "mnuFilter_VerticalWave",
        QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Vertical Wave"), "gbWave", L::WaveSize,
        applyVerticalWave, R::Any },
};

// Each word is a value a Position field accepts; the fields' default, LeftTop, is the first entry.
constexpr const char* kPositionWords[] = {
    "LeftTop",
    "LeftCenter",
    "LeftBottom",
    "CenterTop",
    "CenterCenter",
    "CenterBottom",
    "RightTop",
    "RightCenter",
    "RightBottom",
};

} // namespace

// Gives the length of the shortest leading run of fields that holds every field an applier reads,
// that is, one past the last field that is neither editor-only nor optional.
int LayoutSpec::requiredFields() const
{
    int required = 0;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        // Later fields may be required after skipped ones, so the last such index wins instead of
        // a plain count; for kWatermarkText the last required field is position at index 7, giving
        // 8.
        if (!fields[i].editorOnly && !fields[i].optional)
            required = i + 1;
    }
    return required;
}

// The span views the static table, so it stays valid for the whole run and keeps the rows in menu
// order.
std::span<const FilterKindInfo> filterCatalogue()
{
    return kCatalogue;
}

// Linear search by kind; the result is a reference into the static table, valid for the whole run.
const FilterKindInfo& filterInfo(FilterKind kind)
{
    for (const FilterKindInfo& info : kCatalogue) {
        if (info.kind == kind)
            return info;
    }
    return kCatalogue[0]; // unreachable: every kind has a row
}

const FilterKindInfo* findFilterByName(const QString& displayName)
{
    // Upper-casing makes the lookup ignore case: "hue / saturation" becomes "HUE / SATURATION" and
    // finds its row, while spacing and punctuation must still match exactly.
    const QString key = displayName.toUpper();
    for (const FilterKindInfo& info : kCatalogue) {
        if (key == QLatin1String(info.filterKey))
            return &info;
    }
    return nullptr;
}

const LayoutSpec& layoutSpec(ValueLayout layout)
{
    for (const LayoutSpec& spec : kLayouts) {
        if (spec.layout == layout)
            return spec;
    }
    // Falls back to the NoSettings row for a layout that has no row.
    return kLayouts[0];
}

QString defaultValueString(FilterKind kind)
{
    QStringList fields;
    for (const FieldSpec& field : layoutSpec(filterInfo(kind).layout).fields) {
        // Editor-only fields are written and optional ones left out; for Color Balance this gives
        // 0;0;0, which allZeroTexts() treats as no change.
        if (!field.optional)
            fields << QString::fromLatin1(field.defaultText);
    }
    return fields.join(QLatin1Char(';'));
}

// A span over the static array of nine words, valid for the whole run.
std::span<const char* const> positionWords()
{
    return kPositionWords;
}

// Object names of the top-level menus; a value outside the switch falls through to an empty
// string.
const char* menuGroupName(MenuGroup group)
{
    switch (group) {
    case MenuGroup::Annotate:
        return "mnuAnnotate";
    case MenuGroup::AdjustColor:
        return "mnuFilter_Adjust_Color";
    case MenuGroup::Transform:
        return "mnuFilter_Transform";
    case MenuGroup::Effects:
        return "mnuFilter_Effects";
    }
    return "";
}

// The captions are returned untranslated; marking them with the catalogue's context lets the
// caller translate them with that same context.
const char* menuGroupCaption(MenuGroup group)
{
    switch (group) {
    case MenuGroup::Annotate:
        return QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Annotate");
    case MenuGroup::AdjustColor:
        return QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Adjust Color");
    case MenuGroup::Transform:
        return QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Transform");
    case MenuGroup::Effects:
        return QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Effects");
    }
    return "";
}

// SubMenu::None gives an empty name, as does any value outside the switch.
const char* subMenuName(SubMenu sub)
{
    switch (sub) {
    case SubMenu::Border:
        return "mnuFilter_Border";
    case SubMenu::Wave:
        return "mnuFilter_Wave";
    case SubMenu::None:
        break;
    }
    return "";
}

// Same mapping as subMenuName(), but for the translatable caption, with an empty string for None.
const char* subMenuCaption(SubMenu sub)
{
    switch (sub) {
    case SubMenu::Border:
        return QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Border");
    case SubMenu::Wave:
        return QT_TRANSLATE_NOOP("kelbrin::FilterCatalogue", "Wave");
    case SubMenu::None:
        break;
    }
    return "";
}

} // namespace kelbrin
