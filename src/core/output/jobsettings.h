#pragma once
// JobSettings: the option values of the main window and the three token
// windows, named after their controls. One table (jobSettingsTable) says for
// each value its project-file section and key, its encoding and its reset
// value; the project writer, the reader and the New command all read it.
#include <QString>

#include <span>
#include <variant>

namespace kelbrin {

struct JobSettings {
    // frmCounter
    bool rb1Digit = false;
    bool rb2Digit = false;
    bool rb3Digit = false;
    bool rbSpecify = false;
    QString txtSpecify;
    QString txtCounterStart;
    // frmDate
    bool rbPhotoDate = false;
    bool rbCurrentDate = false;
    int cboFormat = 0;
    // frmTime
    bool rbPhotoTime = false;
    bool rbCurrentTime = false;
    // Rename
    int cboRename = 0;
    QString txtCustomName;
    bool chkCases = false;
    int cboCases = 0;
    // Resize
    int cboResize = 0;
    bool rbPixel = false;
    bool rbPercent = false;
    QString txtCustomWidth;
    QString txtCustomHeight;
    bool chkAspectRatio = false;
    QString txtDPI;
    // remembered sizes behind the size boxes (not stored in project files)
    QString lastPixelWidth;
    QString lastPixelHeight;
    QString lastPercentWidth;
    QString lastPercentHeight;
    QString lastDpi;
    // Output
    bool chkOutputSourceFolder = false;
    QString txtOutputFolder;
    bool chkOpenFolder = false;
    bool chkOverwrite = false;
    bool chkAttributes = false;
    bool chkNotify = false;
    // Format
    int cboPhotoFormat = 0;
    int cboTIFFCompression = 0;
    int sldTIFFQuality = 0;
    int cboTIFFColorDepth = 0;
    bool chkTIFFSingle = false;
    QString lblTIFFQualityRate;
    bool rbGIFNoInterlace = false;
    bool rbGIFInterlace = false;
    bool chkGIFSingle = false;
    int sldJPGQuality = 0;
    QString lblJPGValue;
    bool rbJPG8bpp = false;
    bool rbJPG24bpp = false;
    int sldJPEG2000CompressRate = 0;
    QString lblJPEG2000Rate;
    int cboEXRCompression = 0;
    int cboGIFFrameInterval = 0;
    bool rbPNG24 = false;
    bool rbPNG32 = false;
    int sldPDFQuality = 0;
    QString lblPDFQualityValue;
    bool chkPDFSingle = false;
    // Extras: the formats and options added after the first project format
    int sldWEBPQuality = 0;
    bool chkWEBPLossless = false;
    int sldAVIFQuality = 0;
    int sldHEICQuality = 0;
    int sldJXLQuality = 0;
    bool chkJXLLossless = false;
    int cboFitMode = 0; // FitMode (outputsize.h)
    bool chkShrinkOnly = false;
    // [OriginalName] and the original-name mode take the file name up to its
    // last dot ("IMG_0001.edit"), not its first ("IMG_0001")
    bool chkNameToLastDot = false;
    int cboSameName = 0; // SameNamePolicy (naming.h)

    // The values of a new project (the New command), with the given default
    // output folder.
    static JobSettings newProjectDefaults(const QString& defaultOutputFolder);
    // The values at start-up: those of a new project, but the notify sound on.
    static JobSettings startupDefaults(const QString& defaultOutputFolder);

    // Enabled states that follow from the values.
    bool resizeInputsEnabled() const { return cboResize != 0; }
    bool tiffQualityEnabled() const { return cboTIFFCompression == 2; }
    bool gifFrameIntervalEnabled() const { return chkGIFSingle; }
    bool digitCountEnabled() const { return rbSpecify; }
    bool browseEnabled() const { return !chkOutputSourceFolder; }
    bool customNameEnabled() const { return cboRename == 1; }

    friend bool operator==(const JobSettings&, const JobSettings&) = default;
};

// How a value is written to and read from a project file.
enum class SettingEncoding {
    Radio, // "True" / "False"; selecting one clears the others of its group
    Check, // "0" / "1"
    Index, // a list's selected index, 0 .. count - 1
    Slider, // the slider's value, min .. max
    Text, // an edit box or a label, as typed
};

using SettingMember = std::variant<bool JobSettings::*, int JobSettings::*, QString JobSettings::*>;

struct SettingSpec {
    const char* section; // null for values not stored in project files
    const char* key;
    SettingEncoding encoding;
    SettingMember member;
    const char* resetText; // the New command's value, encoded; null = the default output folder
    int min = 0; // Index: 0 .. max; Slider: min .. max
    int max = 0;
    int radioGroup = 0; // radios of one group share a number
    // what a project written before the value existed means by its absence;
    // null: the New command's value
    const char* absentText = nullptr;
};

// Every setting, in the order the project writer produces them.
std::span<const SettingSpec> jobSettingsTable();
const SettingSpec* findSetting(const char* key);

// The value as the project file writes it.
QString encodeSetting(const JobSettings& settings, const SettingSpec& spec);

// Sets one value the way a user's change of the control would, so that the
// control's own reactions follow (a resize preset fills the size boxes, a
// radio clears its group, the size boxes clamp, a slider updates its label).
// Returns false, changing nothing, when the text is empty or does not convert
// to the control's kind.
bool applySetting(JobSettings& settings, const SettingSpec& spec, const QString& text);

// The preset sizes of the resize list (index 2 .. 13), width by height; an
// empty size for "Original Size" and "Custom Size".
struct PresetSize {
    int width = 0;
    int height = 0;
};
PresetSize resizePreset(int index);

} // namespace kelbrin
