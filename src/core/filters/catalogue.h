#pragma once
// The filter catalogue: every filter kind described once — display name, key,
// menu place, editor panel, the layout of its value string, the applier that
// does its work and the way it reads the photo's rows — for the menus, the
// editor panels, the dispatcher, the run and the project reader to read.
#include "core/app/rowaccess.h"

#include <QString>

#include <functional>
#include <span>

namespace kelbrin {

class ImagingTarget;
class FilterValue;
struct FilterContext;

enum class FilterKind {
    Date,
    WatermarkText,
    WatermarkImage,
    Brightness,
    ColorBalance,
    Contrast,
    GammaCorrection,
    HueSaturation,
    Crop,
    Flip,
    Rotate,
    Aqua,
    BlackAndWhite,
    Blur,
    AddBorder,
    RemoveBorder,
    Despeckle,
    Diffuse,
    Dilate,
    EdgeEnhance,
    Emboss,
    Erode,
    Fire,
    Grayscale,
    MirrorRounded,
    Negative,
    Noise,
    Pixelize,
    RedEyeCorrection,
    Relief,
    ScanLine,
    Sepia,
    Sharpen,
    Smooth,
    Soften,
    Swirl,
    Twirl,
    HorizontalWave,
    VerticalWave,
};

enum class MenuGroup { Annotate, AdjustColor, Transform, Effects };
enum class SubMenu { None, Border, Wave };

enum class ValueLayout {
    NoSettings,
    RepeatCount,
    Level,
    SignedLevel,
    Angle,
    BlackAndWhiteMode,
    WaveSize,
    ColourBalance,
    HueSaturation,
    FlipFlags,
    CropRectangle,
    Border,
    WatermarkImage,
    WatermarkText,
    DateStamp,
};

enum class FieldType {
    Number, // decimal integer
    Boolean, // "True" / "False", read ignoring case
    Check, // "0" / "1"
    Colour, // red + 256 * green + 65536 * blue
    Position, // "LeftTop" ... "RightBottom"
    Text,
};

struct FieldSpec {
    const char* name;
    FieldType type;
    int min;
    int max;
    const char* defaultText; // the editor's default for a new filter
    bool editorOnly; // kept for the editor; the appliers never read it
    // added after entries were first stored: it may be missing, which means
    // its default, and it is written only when it is used
    bool optional = false;
};

struct LayoutSpec {
    ValueLayout layout;
    std::span<const FieldSpec> fields;
    // fields an applier needs: a value string with fewer is skipped
    int requiredFields() const;
};

// What an applier works on besides its value.
struct ApplyCall {
    ImagingTarget& target; // the photo
    ImagingTarget& scratch; // holds a watermark image while it is drawn
    const FilterContext& context;
    const std::function<void(int pass, int passes)>& pass; // after each pass of a repeat count
};

// Applies one entry of the kind with its parsed value.
using Applier = void (*)(const FilterValue& value, const ApplyCall& call);

struct FilterKindInfo {
    FilterKind kind;
    const char* displayName; // shown in the chain list and stored with the entry
    const char* filterKey; // the display name in upper case
    MenuGroup group;
    SubMenu subMenu;
    const char* menuItem; // object name of the menu entry
    const char* menuCaption; // equals the display name but for "Red Eye Correction "
    const char* panel; // the editor's settings panel
    ValueLayout layout;
    Applier apply;
    RowAccess rows;
};

// The 39 kinds in the order of the filter menu.
std::span<const FilterKindInfo> filterCatalogue();
const FilterKindInfo& filterInfo(FilterKind kind);
// Looks a display name up by its key (the name upper-cased); null when unknown.
const FilterKindInfo* findFilterByName(const QString& displayName);

const LayoutSpec& layoutSpec(ValueLayout layout);

// The value string of a new filter with the editor's defaults (fonts "Arial",
// a crop of the design values 0;0;2;2 until a photo gives its size).
QString defaultValueString(FilterKind kind);

// The nine position words, horizontal part first.
std::span<const char* const> positionWords();

const char* menuGroupName(MenuGroup group); // mnuAnnotate, mnuFilter_Adjust_Color, ...
const char* menuGroupCaption(MenuGroup group); // "Annotate", "Adjust Color", ...
const char* subMenuName(SubMenu sub); // mnuFilter_Border, mnuFilter_Wave
const char* subMenuCaption(SubMenu sub); // "Border", "Wave"

} // namespace kelbrin
