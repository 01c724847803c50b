#include "core/output/jobsettings.h"

#include "core/app/numbers.h"

#include <cstring>

namespace kelbrin {

namespace {

using E = SettingEncoding;
using J = JobSettings;

enum RadioGroup {
    NoGroup,
    DigitGroup,
    DateGroup,
    TimeGroup,
    UnitGroup,
    GifGroup,
    JpgGroup,
    PngGroup
};

// clang-format off
const SettingSpec kTable[] = {
    {"frmCounter", "rb1Digit", E::Radio, &J::rb1Digit, "False", 0, 0, DigitGroup},
    {"frmCounter", "rb2Digit", E::Radio, &J::rb2Digit, "True", 0, 0, DigitGroup},
    {"frmCounter", "rb3Digit", E::Radio, &J::rb3Digit, "False", 0, 0, DigitGroup},
    {"frmCounter", "rbSpecify", E::Radio, &J::rbSpecify, "False", 0, 0, DigitGroup},
    {"frmCounter", "txtSpecify", E::Text, &J::txtSpecify, "4"},
    {"frmCounter", "txtCounterStart", E::Text, &J::txtCounterStart, "1"},
    {"frmDate", "rbPhotoDate", E::Radio, &J::rbPhotoDate, "False", 0, 0, DateGroup},
    {"frmDate", "rbCurrentDate", E::Radio, &J::rbCurrentDate, "True", 0, 0, DateGroup},
    {"frmDate", "cboFormat", E::Index, &J::cboFormat, "1", 0, 3},
    {"frmTime", "rbPhotoTime", E::Radio, &J::rbPhotoTime, "False", 0, 0, TimeGroup},
    {"frmTime", "rbCurrentTime", E::Radio, &J::rbCurrentTime, "True", 0, 0, TimeGroup},
    {"Rename", "cboRename", E::Index, &J::cboRename, "0", 0, 1},
    {"Rename", "txtCustomName", E::Text, &J::txtCustomName, "[OriginalName]"},
    {"Rename", "chkCases", E::Check, &J::chkCases, "0"},
    {"Rename", "cboCases", E::Index, &J::cboCases, "0", 0, 1},
    {"Resize", "cboResize", E::Index, &J::cboResize, "0", 0, 13},
    {"Resize", "rbPixel", E::Radio, &J::rbPixel, "True", 0, 0, UnitGroup},
    {"Resize", "rbPercent", E::Radio, &J::rbPercent, "False", 0, 0, UnitGroup},
    {"Resize", "txtCustomWidth", E::Text, &J::txtCustomWidth, "640"},
    {"Resize", "txtCustomHeight", E::Text, &J::txtCustomHeight, "480"},
    {"Resize", "chkAspectRatio", E::Check, &J::chkAspectRatio, "0"},
    {"Resize", "txtDPI", E::Text, &J::txtDPI, "72"},
    {nullptr, "lastPixelWidth", E::Text, &J::lastPixelWidth, "640"},
    {nullptr, "lastPixelHeight", E::Text, &J::lastPixelHeight, "480"},
    {nullptr, "lastPercentWidth", E::Text, &J::lastPercentWidth, "100"},
    {nullptr, "lastPercentHeight", E::Text, &J::lastPercentHeight, "100"},
    {nullptr, "lastDpi", E::Text, &J::lastDpi, "72"},
    {"Output", "chkOutputSourceFolder", E::Check, &J::chkOutputSourceFolder, "0"},
    {"Output", "txtOutputFolder", E::Text, &J::txtOutputFolder, nullptr},
    {"Output", "chkOpenFolder", E::Check, &J::chkOpenFolder, "1"},
    {"Output", "chkOverwrite", E::Check, &J::chkOverwrite, "1"},
    {"Output", "chkAttributes", E::Check, &J::chkAttributes, "0"},
    {"Output", "chkNotify", E::Check, &J::chkNotify, "0"},
    {"Format", "cboPhotoFormat", E::Index, &J::cboPhotoFormat, "4", 0, 17},
    {"Format", "cboTIFFCompression", E::Index, &J::cboTIFFCompression, "0", 0, 5},
    {"Format", "sldTIFFQuality", E::Slider, &J::sldTIFFQuality, "75", 1, 100},
    {"Format", "cboTIFFColorDepth", E::Index, &J::cboTIFFColorDepth, "2", 0, 3},
    {"Format", "chkTIFFSingle", E::Check, &J::chkTIFFSingle, "0"},
    {"Format", "lblTIFFQualityRate", E::Text, &J::lblTIFFQualityRate, "75"},
    {"Format", "rbGIFNoInterlace", E::Radio, &J::rbGIFNoInterlace, "True", 0, 0, GifGroup},
    {"Format", "rbGIFInterlace", E::Radio, &J::rbGIFInterlace, "False", 0, 0, GifGroup},
    {"Format", "chkGIFSingle", E::Check, &J::chkGIFSingle, "0"},
    {"Format", "sldJPGQuality", E::Slider, &J::sldJPGQuality, "75", 1, 100},
    {"Format", "lblJPGValue", E::Text, &J::lblJPGValue, "75"},
    {"Format", "rbJPG8bpp", E::Radio, &J::rbJPG8bpp, "False", 0, 0, JpgGroup},
    {"Format", "rbJPG24bpp", E::Radio, &J::rbJPG24bpp, "True", 0, 0, JpgGroup},
    {"Format", "sldJPEG2000CompressRate", E::Slider, &J::sldJPEG2000CompressRate, "16", 1, 512},
    {"Format", "lblJPEG2000Rate", E::Text, &J::lblJPEG2000Rate, "16"},
    {"Format", "cboEXRCompression", E::Index, &J::cboEXRCompression, "0", 0, 6},
    {"Format", "cboGIFFrameInterval", E::Index, &J::cboGIFFrameInterval, "4", 0, 24},
    {"Format", "rbPNG24", E::Radio, &J::rbPNG24, "True", 0, 0, PngGroup},
    {"Format", "rbPNG32", E::Radio, &J::rbPNG32, "False", 0, 0, PngGroup},
    {"Format", "sldPDFQuality", E::Slider, &J::sldPDFQuality, "75", 1, 100},
    {"Format", "lblPDFQualityValue", E::Text, &J::lblPDFQualityValue, "75"},
    {"Format", "chkPDFSingle", E::Check, &J::chkPDFSingle, "0"},
    {"Extras", "sldWEBPQuality", E::Slider, &J::sldWEBPQuality, "80", 1, 100},
    {"Extras", "chkWEBPLossless", E::Check, &J::chkWEBPLossless, "0"},
    {"Extras", "sldAVIFQuality", E::Slider, &J::sldAVIFQuality, "60", 1, 100},
    {"Extras", "sldHEICQuality", E::Slider, &J::sldHEICQuality, "70", 1, 100},
    {"Extras", "sldJXLQuality", E::Slider, &J::sldJXLQuality, "90", 1, 100},
    {"Extras", "chkJXLLossless", E::Check, &J::chkJXLLossless, "0"},
    {"Extras", "cboFitMode", E::Index, &J::cboFitMode, "0", 0, 4},
    {"Extras", "chkShrinkOnly", E::Check, &J::chkShrinkOnly, "0"},
    {"Extras", "chkNameToLastDot", E::Check, &J::chkNameToLastDot, "1", 0, 0, NoGroup, "0"},
    {"Extras", "cboSameName", E::Index, &J::cboSameName, "0", 0, 1, NoGroup, "1"},
};
// clang-format on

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
    return truncatedNumber(text).value_or(0);
}

bool isKey(const SettingSpec& spec, const char* key)
{
    return std::strcmp(spec.key, key) == 0;
}

void setRaw(JobSettings& s, const SettingSpec& spec, bool b, int i, const QString& t)
{
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, bool JobSettings::*>)
                s.*member = b;
            else if constexpr (std::is_same_v<M, int JobSettings::*>)
                s.*member = i;
            else
                s.*member = t;
        },
        spec.member);
}

// The reactions of the controls to a change of their value.
void react(JobSettings& s, const SettingSpec& spec)
{
    if (isKey(spec, "rbPixel") && s.rbPixel) {
        s.txtCustomWidth = s.lastPixelWidth;
        s.txtCustomHeight = s.lastPixelHeight;
    } else if (isKey(spec, "rbPercent") && s.rbPercent) {
        s.txtCustomWidth = s.lastPercentWidth;
        s.txtCustomHeight = s.lastPercentHeight;
    } else if (isKey(spec, "cboResize") && s.cboResize >= 2) {
        const PresetSize preset = resizePreset(s.cboResize);
        applySetting(s, *findSetting("rbPixel"), QStringLiteral("True"));
        s.txtCustomWidth = s.lastPixelWidth = QString::number(preset.width);
        s.txtCustomHeight = s.lastPixelHeight = QString::number(preset.height);
    } else if (isKey(spec, "cboRename") && s.cboRename == 0) {
        s.txtCustomName = QStringLiteral("[OriginalName]");
        s.chkCases = false;
        s.cboCases = 0;
    } else if (isKey(spec, "txtCustomWidth") || isKey(spec, "txtCustomHeight")) {
        QString& box = isKey(spec, "txtCustomWidth") ? s.txtCustomWidth : s.txtCustomHeight;
        const int limit = s.rbPercent ? 100 : 9000;
        if (wholeNumber(box) > limit)
            box = QString::number(limit);
        else if (wholeNumber(box) < 1) // "0", and also "00"
            box = QStringLiteral("1");
    } else if (isKey(spec, "txtDPI")) {
        if (wholeNumber(s.txtDPI) > 9999)
            s.txtDPI = QStringLiteral("9999");
        else if (wholeNumber(s.txtDPI) < 1)
            s.txtDPI = QStringLiteral("1");
    } else if (isKey(spec, "txtSpecify")) {
        const int n = wholeNumber(s.txtSpecify);
        if (n > 10)
            s.txtSpecify = QStringLiteral("10");
        else if (n < 1)
            s.txtSpecify = QStringLiteral("1");
    } else if (isKey(spec, "sldTIFFQuality")) {
        s.lblTIFFQualityRate = QString::number(s.sldTIFFQuality);
    } else if (isKey(spec, "sldJPGQuality")) {
        s.lblJPGValue = QString::number(s.sldJPGQuality);
    } else if (isKey(spec, "sldJPEG2000CompressRate")) {
        s.lblJPEG2000Rate = QString::number(s.sldJPEG2000CompressRate);
    } else if (isKey(spec, "sldPDFQuality")) {
        s.lblPDFQualityValue = QString::number(s.sldPDFQuality);
    }
}

JobSettings resetValues(const QString& defaultOutputFolder)
{
    JobSettings s;
    for (const SettingSpec& spec : kTable) {
        const QString text
            = spec.resetText ? QString::fromLatin1(spec.resetText) : defaultOutputFolder;
        setRaw(s, spec, text == QLatin1String("True") || text == QLatin1String("1"), text.toInt(),
            text);
    }
    return s;
}

} // namespace

JobSettings JobSettings::newProjectDefaults(const QString& defaultOutputFolder)
{
    return resetValues(defaultOutputFolder);
}

JobSettings JobSettings::startupDefaults(const QString& defaultOutputFolder)
{
    JobSettings s = resetValues(defaultOutputFolder);
    s.chkNotify = true;
    return s;
}

std::span<const SettingSpec> jobSettingsTable()
{
    return kTable;
}

const SettingSpec* findSetting(const char* key)
{
    for (const SettingSpec& spec : kTable) {
        if (isKey(spec, key))
            return &spec;
    }
    return nullptr;
}

PresetSize resizePreset(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kPresets)))
        return {};
    return kPresets[index];
}

QString encodeSetting(const JobSettings& settings, const SettingSpec& spec)
{
    return std::visit(
        [&](auto member) -> QString {
            using M = decltype(member);
            const auto& v = settings.*member;
            if constexpr (std::is_same_v<M, bool JobSettings::*>) {
                if (spec.encoding == SettingEncoding::Radio)
                    return v ? QStringLiteral("True") : QStringLiteral("False");
                return v ? QStringLiteral("1") : QStringLiteral("0");
            } else if constexpr (std::is_same_v<M, int JobSettings::*>) {
                return QString::number(v);
            } else {
                return v;
            }
        },
        spec.member);
}

bool applySetting(JobSettings& settings, const SettingSpec& spec, const QString& text)
{
    if (text.isEmpty())
        return false;
    switch (spec.encoding) {
    case SettingEncoding::Radio: {
        bool on = false;
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            on = true;
        else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            on = false;
        else if (const auto n = truncatedNumber(text))
            on = *n != 0;
        else
            return false;
        if (on && spec.radioGroup != 0) {
            for (const SettingSpec& other : kTable) {
                if (other.radioGroup == spec.radioGroup)
                    setRaw(settings, other, false, 0, {});
            }
        }
        setRaw(settings, spec, on, 0, {});
        break;
    }
    case SettingEncoding::Check: {
        const auto n = truncatedNumber(text);
        if (!n || *n < 0 || *n > 1)
            return false;
        setRaw(settings, spec, *n == 1, 0, {});
        break;
    }
    case SettingEncoding::Index:
    case SettingEncoding::Slider: {
        const auto n = truncatedNumber(text);
        if (!n || *n < spec.min || *n > spec.max)
            return false;
        setRaw(settings, spec, false, *n, {});
        break;
    }
    case SettingEncoding::Text:
        setRaw(settings, spec, false, 0, text);
        break;
    }
    react(settings, spec);
    return true;
}

} // namespace kelbrin
