/*
 * Describes every job setting once, in kTable: its project section and key, its encoding,
 * accessors into JobSettings, its reset text, its range and the further fields some entries carry.
 * Defaults, encoding, decoding and the project reading order all walk this table. applySetting
 * parses text by the entry's encoding, stores it through setRaw and then runs react, which keeps
 * dependent fields in step with the changed one. The radio buttons of a group share one optional
 * field, so each button's flag is whether the field holds that button's value.
 */
#include "core/output/jobsettings.h"

#include "core/app/numbers.h"

#include <cstring>
#include <functional>
#include <type_traits>

namespace kelbrin {

namespace {

using E = SettingEncoding;
using J = JobSettings;
using Digits = CounterDigits;

// A field of the settings, for the table's accessors below.
#define FIELD(path)                                                                                \
    [](auto& s) -> auto&                                                                           \
    {                                                                                              \
        return s.path;                                                                             \
    }

// Ref is the type of a lambda made by FIELD that captures nothing, so it is default-constructed
// inside the getter and setter, and these capture nothing either.
template<class Ref> constexpr FlagField flag(Ref)
{
    return { [](const J& s) { return static_cast<bool>(Ref {}(s)); },
        [](J& s, bool on) { Ref {}(s) = on; } };
}

// One button of a radio group: the group is one optional field, the button
// one of its values. Selecting the button sets the value; clearing it leaves
// the group with no selection only when it was the selected one.
template<auto Value, class Ref> constexpr FlagField radio(Ref)
{
    // The getter compares the optional with Value, so a group with no selection reads false for
    // every one of its buttons.
    return { [](const J& s) { return Ref {}(s) == Value; },
        [](J& s, bool on) {
            // With the counter group holding Two, clearing rb1Digit leaves Two in place, while
            // clearing rb2Digit empties the group.
            if (on)
                Ref {}(s) = Value;
            else if (Ref {}(s) == Value)
                Ref {}(s).reset();
        } };
}

// A number or an enum, stored as its index.
template<class Ref> constexpr NumberField number(Ref)
{
    // The setter casts the int back to the field's own type, deduced from the accessor; ranges are
    // checked earlier, by applySetting against the entry's min and max.
    return { [](const J& s) { return static_cast<int>(Ref {}(s)); },
        [](J& s, int v) {
            using T = std::remove_cvref_t<decltype(Ref {}(s))>;
            Ref {}(s) = static_cast<T>(v);
        } };
}

template<class Ref> constexpr TextField text(Ref)
{
    // Text fields hand out a reference for writing instead of a setter, and setRaw assigns through
    // it.
    return { [](const J& s) -> const QString& { return Ref {}(s); },
        [](J& s) -> QString& { return Ref {}(s); } };
}

// The frame interval list holds 20, 40 .. 500 ms.
constexpr NumberField kFrameInterval {
    [](const J& s) { return s.output.options.gif.frameIntervalMs / 20 - 1; },
    [](J& s, int index) { s.output.options.gif.frameIntervalMs = (index + 1) * 20; },
};

// clang-format off
const SettingSpec kTable[] = {
    {"frmCounter", "rb1Digit", E::Radio, radio<Digits::One>(FIELD(output.naming.counter.digits)), "False"},
    {"frmCounter", "rb2Digit", E::Radio, radio<Digits::Two>(FIELD(output.naming.counter.digits)), "True"},
    {"frmCounter", "rb3Digit", E::Radio, radio<Digits::Three>(FIELD(output.naming.counter.digits)), "False"},
    {"frmCounter", "rbSpecify", E::Radio, radio<Digits::Custom>(FIELD(output.naming.counter.digits)), "False"},
    {"frmCounter", "txtSpecify", E::Text, text(FIELD(output.naming.counter.customDigits)), "4"},
    {"frmCounter", "txtCounterStart", E::Text, text(FIELD(output.naming.counter.start)), "1"},
    {"frmDate", "rbPhotoDate", E::Radio, radio<TimeSource::Photo>(FIELD(output.naming.dateSource)), "False"},
    {"frmDate", "rbCurrentDate", E::Radio, radio<TimeSource::Now>(FIELD(output.naming.dateSource)), "True"},
    {"frmDate", "cboFormat", E::Index, number(FIELD(output.naming.dateFormat)), "1", 0, 4},
    {"frmTime", "rbPhotoTime", E::Radio, radio<TimeSource::Photo>(FIELD(output.naming.timeSource)), "False"},
    {"frmTime", "rbCurrentTime", E::Radio, radio<TimeSource::Now>(FIELD(output.naming.timeSource)), "True"},
    {"Rename", "cboRename", E::Index, number(FIELD(output.naming.mode)), "0", 0, 1},
    {"Rename", "txtCustomName", E::Text, text(FIELD(output.naming.customName)), "[OriginalName]"},
    {"Rename", "chkCases", E::Check, flag(FIELD(output.naming.changeCase)), "0"},
    {"Rename", "cboCases", E::Index, number(FIELD(output.naming.letterCase)), "0", 0, 1},
    {"Resize", "cboResize", E::Index, number(FIELD(output.size.choice)), "0", 0, kResizeChoiceCount - 1},
    {"Resize", "rbPixel", E::Radio, radio<SizeUnit::Pixels>(FIELD(output.size.unit)), "True"},
    {"Resize", "rbPercent", E::Radio, radio<SizeUnit::Percent>(FIELD(output.size.unit)), "False"},
    {"Resize", "txtCustomWidth", E::Text, text(FIELD(output.size.width)), "640"},
    {"Resize", "txtCustomHeight", E::Text, text(FIELD(output.size.height)), "480"},
    {"Resize", "chkAspectRatio", E::Check, flag(FIELD(output.size.keepAspect)), "1"},
    {"Resize", "txtDPI", E::Text, text(FIELD(output.size.dpi)), "72"},
    {nullptr, "lastPixelWidth", E::Text, text(FIELD(remembered.pixelWidth)), "640"},
    {nullptr, "lastPixelHeight", E::Text, text(FIELD(remembered.pixelHeight)), "480"},
    {nullptr, "lastPercentWidth", E::Text, text(FIELD(remembered.percentWidth)), "100"},
    {nullptr, "lastPercentHeight", E::Text, text(FIELD(remembered.percentHeight)), "100"},
    {nullptr, "lastDpi", E::Text, text(FIELD(remembered.dpi)), "72"},
    {"Output", "chkOutputSourceFolder", E::Check, flag(FIELD(output.folder.besideSource)), "0"},
    {"Output", "txtOutputFolder", E::Text, text(FIELD(output.folder.path)), nullptr},
    {"Output", "chkOpenFolder", E::Check, flag(FIELD(openFolderAfterRun)), "1"},
    {"Output", "chkOverwrite", E::Check, flag(FIELD(askBeforeReplacing)), "1"},
    {"Output", "chkAttributes", E::Check, flag(FIELD(output.keepMetadata)), "0"},
    {"Output", "chkNotify", E::Check, flag(FIELD(notifyWhenDone)), "0"},
    {"Format", "cboPhotoFormat", E::Index, number(FIELD(output.format)), "4", 0, 17},
    {"Format", "cboTIFFCompression", E::Index, number(FIELD(output.options.tiff.compression)), "0", 0, 5},
    {"Format", "sldTIFFQuality", E::Slider, number(FIELD(output.options.tiff.jpegQuality)), "75", 1, 100},
    {"Format", "cboTIFFColorDepth", E::Index, number(FIELD(output.options.tiff.depth)), "2", 0, 3},
    {"Format", "chkTIFFSingle", E::Check, flag(FIELD(output.options.tiff.oneDocument)), "0"},
    {"Format", "lblTIFFQualityRate", E::Text, text(FIELD(output.options.tiff.jpegQualityText)), "75"},
    {"Format", "rbGIFNoInterlace", E::Radio, radio<GifInterlace::None>(FIELD(output.options.gif.interlace)), "True"},
    {"Format", "rbGIFInterlace", E::Radio, radio<GifInterlace::Interlaced>(FIELD(output.options.gif.interlace)), "False"},
    {"Format", "chkGIFSingle", E::Check, flag(FIELD(output.options.gif.oneDocument)), "0"},
    {"Format", "sldJPGQuality", E::Slider, number(FIELD(output.options.jpeg.quality)), "75", 1, 100},
    {"Format", "lblJPGValue", E::Text, text(FIELD(output.options.jpeg.qualityText)), "75"},
    {"Format", "rbJPG8bpp", E::Radio, radio<JpegColour::Grey8>(FIELD(output.options.jpeg.colour)), "False"},
    {"Format", "rbJPG24bpp", E::Radio, radio<JpegColour::Rgb24>(FIELD(output.options.jpeg.colour)), "True"},
    {"Format", "sldJPEG2000CompressRate", E::Slider, number(FIELD(output.options.jpeg2000.rate)), "16", 1, 512},
    {"Format", "lblJPEG2000Rate", E::Text, text(FIELD(output.options.jpeg2000.rateText)), "16"},
    {"Format", "cboEXRCompression", E::Index, number(FIELD(output.options.exr.compression)), "0", 0, 6},
    {"Format", "cboGIFFrameInterval", E::Index, kFrameInterval, "4", 0, 24},
    {"Format", "rbPNG24", E::Radio, radio<PngDepth::Rgb24>(FIELD(output.options.png.depth)), "True"},
    {"Format", "rbPNG32", E::Radio, radio<PngDepth::Argb32>(FIELD(output.options.png.depth)), "False"},
    {"Format", "sldPDFQuality", E::Slider, number(FIELD(output.options.pdf.quality)), "75", 1, 100},
    {"Format", "lblPDFQualityValue", E::Text, text(FIELD(output.options.pdf.qualityText)), "75"},
    {"Format", "chkPDFSingle", E::Check, flag(FIELD(output.options.pdf.oneDocument)), "0"},
    // New projects' qualities give JPEG q75's fidelity (bench/formatdefaults.sh);
    // projects from before them keep the earlier defaults.
    {"Extras", "sldWEBPQuality", E::Slider, number(FIELD(output.options.webp.quality)), "85", 1, 100, "80"},
    {"Extras", "chkWEBPLossless", E::Check, flag(FIELD(output.options.webp.lossless)), "0"},
    {"Extras", "sldAVIFQuality", E::Slider, number(FIELD(output.options.avif.quality)), "70", 1, 100, "60"},
    {"Extras", "sldHEICQuality", E::Slider, number(FIELD(output.options.heic.quality)), "45", 1, 100, "70"},
    {"Extras", "sldJXLQuality", E::Slider, number(FIELD(output.options.jxl.quality)), "85", 1, 100, "90"},
    {"Extras", "chkJXLLossless", E::Check, flag(FIELD(output.options.jxl.lossless)), "0"},
    {"Extras", "cboFitMode", E::Index, number(FIELD(output.size.fit)), "0", 0, 4},
    {"Extras", "chkShrinkOnly", E::Check, flag(FIELD(output.size.shrinkOnly)), "0"},
    {"Extras", "chkNameToLastDot", E::Check, flag(FIELD(output.naming.nameToLastDot)), "1", 0, 0, "0"},
    {"Extras", "cboSameName", E::Index, number(FIELD(output.naming.sameName)), "0", 0, 1, "1"},
    {"Extras", "chkOneDocument", E::Check, flag(FIELD(output.listDocument)), "0", 0, 0, "0", true},
    {"Extras", "chkProgressiveJPEG", E::Check, flag(FIELD(output.options.jpeg.progressive)), "1", 0, 0, "0"},
    {"Extras", "chkSkipUpToDate", E::Check, flag(FIELD(skipUpToDate)), "0", 0, 0, "0", true},
    {"Extras", "chkKeepFolders", E::Check, flag(FIELD(output.keepFolders)), "0", 0, 0, "0", true},
    {"Extras", "cboMetadata", E::Index, number(FIELD(output.metadata)), "1", -1, 3, "-1", true},
    {"Extras", "cboColourOut", E::Index, number(FIELD(output.colour)), "1", 0, 1, "0"},
    {"Extras", "txtMaxKB", E::Text, text(FIELD(output.maxKB)), "0", 0, 0, "0", true},
};
// clang-format on

#undef FIELD

// Indexed by ResizeChoice; the two zero entries carry no size, so react leaves the width and
// height alone for them, while index 9 gives 640 by 480.
const PresetSize kPresets[] = {
    { 0, 0 },
    { 0, 0 },
    { 1800, 1200 },
    { 2100, 1500 },
    { 2400, 1800 },
    { 3000, 2400 },
    { 100, 75 },
    { 150, 112 },
    { 320, 240 },
    { 640, 480 },
    { 800, 600 },
    { 1024, 768 },
    { 1280, 1024 },
    { 1600, 1200 },
};

// The whole-number part of a box's text, as its change handler compares it.
int wholeNumber(const QString& text)
{
    // Text that gives no number counts as 0, so it falls under the lower limits that react
    // applies.
    return truncatedNumber(text).value_or(0);
}

bool isKey(const SettingSpec& spec, const char* key)
{
    // Every entry of kTable has a key, so the comparison always has two strings.
    return std::strcmp(spec.key, key) == 0;
}

void setRaw(JobSettings& s, const SettingSpec& spec, bool b, int i, const QString& t)
{
    // Only one of b, i and t is used, chosen by the field's kind, so callers pass all three and
    // the other two are ignored.
    std::visit(
        [&](const auto& field) {
            using F = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<F, FlagField>)
                field.set(s, b);
            else if constexpr (std::is_same_v<F, NumberField>)
                field.set(s, i);
            else
                field.ref(s) = t;
        },
        spec.member);
}

// The reactions of the controls to a change of their value.
void react(JobSettings& s, const SettingSpec& spec)
{
    // Runs after a value has been stored; only the first branch that matches runs. A reaction may
    // itself call applySetting, as the cboResize branch does for rbPixel, which then reacts in
    // turn.
    OutputSize& size = s.output.size;
    NameScheme& naming = s.output.naming;
    FormatOptions& options = s.output.options;
    // The unit's remembered width and height come back only when the button was turned on;
    // clearing it changes nothing here.
    if (isKey(spec, "rbPixel") && size.unit == SizeUnit::Pixels) {
        size.width = s.remembered.pixelWidth;
        size.height = s.remembered.pixelHeight;
    } else if (isKey(spec, "rbPercent") && size.unit == SizeUnit::Percent) {
        size.width = s.remembered.percentWidth;
        size.height = s.remembered.percentHeight;
    } else if (isKey(spec, "cboResize") && resizePreset(size.choice).width > 0) {
        const PresetSize preset = resizePreset(size.choice);
        // Turning rbPixel on through applySetting runs its own reaction first, which restores the
        // remembered pixel size; the next two lines then overwrite it with the preset and remember
        // that. Choosing index 11 leaves 1024 by 768 both in the boxes and in
        // remembered.pixelWidth and pixelHeight.
        applySetting(s, *findSetting("rbPixel"), QStringLiteral("True"));
        size.width = s.remembered.pixelWidth = QString::number(preset.width);
        size.height = s.remembered.pixelHeight = QString::number(preset.height);
    } else if (isKey(spec, "cboRename") && naming.mode == RenameMode::OriginalName) {
        // Going back to the original name sets the custom name back to "[OriginalName]" and turns
        // the change of case off.
        naming.customName = QStringLiteral("[OriginalName]");
        naming.changeCase = false;
        naming.letterCase = LetterCase::Lower;
    } else if (isKey(spec, "txtCustomWidth") || isKey(spec, "txtCustomHeight")) {
        QString& box = isKey(spec, "txtCustomWidth") ? size.width : size.height;
        // The limit depends on the unit: in pixels "12000" becomes "9000" and "0" becomes "1"; in
        // percent anything above 100 becomes "100".
        const int limit = size.inPercent() ? 100 : 9000;
        if (wholeNumber(box) > limit)
            box = QString::number(limit);
        else if (wholeNumber(box) < 1) // "0", and also "00"
            box = QStringLiteral("1");
    } else if (isKey(spec, "txtDPI")) {
        // The DPI box is held to 1..9999 the same way, so "0" becomes "1".
        if (wholeNumber(size.dpi) > 9999)
            size.dpi = QStringLiteral("9999");
        else if (wholeNumber(size.dpi) < 1)
            size.dpi = QStringLiteral("1");
    } else if (isKey(spec, "txtSpecify")) {
        // Custom counter digits are held to 1..10: "12" becomes "10".
        QString& digits = naming.counter.customDigits;
        const int n = wholeNumber(digits);
        if (n > 10)
            digits = QStringLiteral("10");
        else if (n < 1)
            digits = QStringLiteral("1");
    } else if (isKey(spec, "sldTIFFQuality")) {
        // Each slider rewrites its label's text from the new number, so after a change through
        // applySetting the label follows its slider.
        options.tiff.jpegQualityText = QString::number(options.tiff.jpegQuality);
    } else if (isKey(spec, "sldJPGQuality")) {
        options.jpeg.qualityText = QString::number(options.jpeg.quality);
    } else if (isKey(spec, "sldJPEG2000CompressRate")) {
        options.jpeg2000.rateText = QString::number(options.jpeg2000.rate);
    } else if (isKey(spec, "sldPDFQuality")) {
        options.pdf.qualityText = QString::number(options.pdf.quality);
    }
}

// Each entry is set straight from its reset text through setRaw, without react, so no reaction
// overwrites another entry's reset value.
JobSettings resetValues(const QString& defaultOutputFolder)
{
    JobSettings s;
    for (const SettingSpec& spec : kTable) {
        // The one entry without reset text, the output folder, takes defaultOutputFolder.
        const QString text
            = spec.resetText ? QString::fromLatin1(spec.resetText) : defaultOutputFolder;
        // "True" or "1" turns a flag on; a "False" radio only clears its group when the group
        // holds its own value, so the one "True" button of each group keeps its selection whatever
        // the order. toInt gives Index and Slider values: cboGIFFrameInterval's "4" becomes (4 +
        // 1) * 20 = 100 ms.
        setRaw(s, spec, text == QLatin1String("True") || text == QLatin1String("1"), text.toInt(),
            text);
    }
    return s;
}


// The Format section is read in an order of its own.
const char* const kFormatReadOrder[] = {
    "cboPhotoFormat",
    "cboTIFFCompression",
    "sldTIFFQuality",
    "cboTIFFColorDepth",
    "chkTIFFSingle",
    "lblTIFFQualityRate",
    "cboEXRCompression",
    "rbGIFNoInterlace",
    "rbGIFInterlace",
    "chkGIFSingle",
    "sldJPGQuality",
    "lblJPGValue",
    "rbJPG8bpp",
    "rbJPG24bpp",
    "sldJPEG2000CompressRate",
    "lblJPEG2000Rate",
    "sldPDFQuality",
    "lblPDFQualityValue",
    "chkPDFSingle",
    "cboGIFFrameInterval",
    "rbPNG24",
    "rbPNG32",
};

} // namespace

JobSettings JobSettings::newProjectDefaults(const QString& defaultOutputFolder)
{
    return resetValues(defaultOutputFolder);
}

JobSettings JobSettings::startupDefaults(const QString& defaultOutputFolder)
{
    JobSettings s = resetValues(defaultOutputFolder);
    // Start-up defaults differ from a new project's only in turning the notice when done on.
    s.notifyWhenDone = true;
    return s;
}

std::span<const SettingSpec> jobSettingsTable()
{
    return kTable;
}

bool isOutputSetting(const SettingSpec& spec)
{
    // Entries without a section, the remembered sizes and DPI, are not output settings, and
    // neither are the four keys listed below although they have one.
    if (!spec.section)
        return false;
    for (const char* runKey : { "chkOpenFolder", "chkOverwrite", "chkNotify", "chkSkipUpToDate" }) {
        if (isKey(spec, runKey))
            return false;
    }
    return true;
}

QString outputCaption(const OutputSpec& output, int index)
{
    // An unnamed output is captioned by its 1-based position: index 0 gives "Output 1".
    return output.name.isEmpty() ? QStringLiteral("Output %1").arg(index + 1) : output.name;
}

const SettingSpec* findSetting(const char* key)
{
    // A linear search that gives null for an unknown key; react and visitSettingsInReadingOrder
    // dereference the result, so they pass only keys that are in the table.
    for (const SettingSpec& spec : kTable) {
        if (isKey(spec, key))
            return &spec;
    }
    return nullptr;
}

PresetSize resizePreset(ResizeChoice choice)
{
    const auto index = static_cast<std::size_t>(choice);
    // A choice past the end of kPresets gives a zero size, which react treats like the entries
    // that carry no size.
    return index < std::size(kPresets) ? kPresets[index] : PresetSize {};
}

QString encodeSetting(const JobSettings& settings, const SettingSpec& spec)
{
    return std::visit(
        [&](const auto& field) -> QString {
            using F = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<F, FlagField>) {
                const bool on = field.get(settings);
                // Radio buttons are written "True" or "False" and check boxes "1" or "0", the
                // forms applySetting reads back for each encoding.
                if (spec.encoding == SettingEncoding::Radio)
                    return on ? QStringLiteral("True") : QStringLiteral("False");
                return on ? QStringLiteral("1") : QStringLiteral("0");
            } else if constexpr (std::is_same_v<F, NumberField>) {
                // Numbers are written as the stored index, so the frame interval of 100 ms is
                // written as "4".
                return QString::number(field.get(settings));
            } else {
                return field.get(settings);
            }
        },
        spec.member);
}

int settingNumber(const JobSettings& settings, const SettingSpec& spec)
{
    const NumberField* field = std::get_if<NumberField>(&spec.member);
    // Only number fields give a value; flag and text fields give 0.
    return field ? field->get(settings) : 0;
}

bool applySetting(JobSettings& settings, const SettingSpec& spec, const QString& text)
{
    // An empty value is refused and the setting keeps its current value; react does not run.
    if (text.isEmpty())
        return false;
    switch (spec.encoding) {
    case SettingEncoding::Radio: {
        bool on = false;
        // Accepts True or False in any case, or a number, where any value other than 0 turns the
        // button on: "-1" turns it on.
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            on = true;
        else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            on = false;
        else if (const auto n = truncatedNumber(text))
            on = *n != 0;
        else
            return false;
        setRaw(settings, spec, on, 0, {});
        break;
    }
    case SettingEncoding::Check: {
        const auto n = truncatedNumber(text);
        // Check boxes accept only 0 or 1; "2" is refused and the box keeps its state.
        if (!n || *n < 0 || *n > 1)
            return false;
        setRaw(settings, spec, *n == 1, 0, {});
        break;
    }
    case SettingEncoding::Index:
    case SettingEncoding::Slider: {
        const auto n = truncatedNumber(text);
        // Values outside the entry's min..max are refused: cboPhotoFormat takes 0..17, so "18"
        // leaves the format unchanged, while cboMetadata's range starts at -1.
        if (!n || *n < spec.min || *n > spec.max)
            return false;
        setRaw(settings, spec, false, *n, {});
        break;
    }
    case SettingEncoding::Text:
        // Text is stored as given; the limits some boxes have are applied afterwards by react.
        setRaw(settings, spec, false, 0, text);
        break;
    }
    react(settings, spec);
    return true;
}

// Visits every stored setting in the order a project is read (the Format
// section in an order of its own), telling the progress after each section.
// Stops, returning false, where the visitor does.
bool visitSettingsInReadingOrder(
    const std::function<bool(const SettingSpec&)>& visit, const std::function<void(int)>& progress)
{
    struct Step {
        const char* section;
        int progressAfter;
    };
    // The progress value is reported after each section's settings; Format and Extras report none.
    const Step steps[] = { { "frmCounter", 40 }, { "frmDate", 50 }, { "frmTime", 60 },
        { "Rename", 70 }, { "Resize", 80 }, { "Output", 90 }, { "Format", -1 }, { "Extras", -1 } };
    for (const Step& step : steps) {
        if (std::strcmp(step.section, "Format") == 0) {
            for (const char* key : kFormatReadOrder) {
                // Format keys come in kFormatReadOrder rather than table order, and each must be
                // in the table because findSetting's result is dereferenced.
                if (!visit(*findSetting(key)))
                    return false;
            }
        } else {
            for (const SettingSpec& spec : jobSettingsTable()) {
                // Other sections follow table order; entries without a section are never visited.
                if (spec.section && std::strcmp(spec.section, step.section) == 0 && !visit(spec))
                    return false;
            }
        }
        // A progress callback is optional; without one the visit still runs in full.
        if (step.progressAfter >= 0 && progress)
            progress(step.progressAfter);
    }
    return true;
}

} // namespace kelbrin
