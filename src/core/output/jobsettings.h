#pragma once
// JobSettings: a job's output and the run's own choices. One table
// (jobSettingsTable) is the only place that knows the project file: for each
// value its section and key (the name of the control that shows it), its
// encoding, its reset value and the field it sets. The project writer, the
// reader, the New command and the window's controls all go through it.
#include "core/output/outputspec.h"

#include <QList>
#include <QString>

#include <functional>
#include <span>
#include <variant>

namespace kelbrin {

struct JobSettings {
    OutputSpec output; // the first output, the one every job has
    // further outputs of the same photos, each saved from the same decoded
    // and filtered pixels
    QList<OutputSpec> moreOutputs;
    bool openFolderAfterRun = false;
    bool askBeforeReplacing = false; // otherwise an existing file is replaced
    bool notifyWhenDone = false; // a sound at the end of a run
    // an output made by an earlier run from the same source file with the same
    // settings, and not changed since, is not made again
    bool skipUpToDate = false;
    // The sizes the size boxes held in each unit, so that switching units
    // brings them back; not stored in project files.
    struct RememberedSizes {
        QString pixelWidth;
        QString pixelHeight;
        QString percentWidth;
        QString percentHeight;
        QString dpi;
        friend bool operator==(const RememberedSizes&, const RememberedSizes&) = default;
    } remembered;

    // The values of a new project (the New command), with the given default
    // output folder.
    static JobSettings newProjectDefaults(const QString& defaultOutputFolder);
    // The values at start-up: those of a new project, but the notify sound on.
    static JobSettings startupDefaults(const QString& defaultOutputFolder);

    int outputCount() const { return 1 + static_cast<int>(moreOutputs.size()); }
    const OutputSpec& outputAt(int index) const
    {
        return index == 0 ? output : moreOutputs.at(index - 1);
    }
    OutputSpec& outputAt(int index) { return index == 0 ? output : moreOutputs[index - 1]; }
    // every output, the first first
    QList<OutputSpec> outputs() const
    {
        QList<OutputSpec> all { output };
        all.append(moreOutputs);
        return all;
    }

    // Enabled states that follow from the values.
    bool resizeInputsEnabled() const { return output.size.resizes(); }
    bool tiffQualityEnabled() const
    {
        return output.options.tiff.compression == TiffCompression::Jpeg;
    }
    bool gifFrameIntervalEnabled() const
    {
        return output.options.gif.oneDocument || output.listDocument;
    }
    bool digitCountEnabled() const { return output.naming.counter.digits == CounterDigits::Custom; }
    bool browseEnabled() const { return !output.folder.besideSource; }
    bool customNameEnabled() const { return output.naming.mode == RenameMode::CustomName; }

    friend bool operator==(const JobSettings&, const JobSettings&) = default;
};

// How a value is written to and read from a project file.
enum class SettingEncoding {
    Radio, // "True" / "False"; selecting one clears the others of its group
           // (they share one field), clearing the selected one leaves none
    Check, // "0" / "1"
    Index, // a list's selected index, 0 .. count - 1
    Slider, // the slider's value, min .. max
    Text, // an edit box or a label, as typed
};

// How the table reaches a field: by value, so that enums, optional radio
// choices and converted values (a list index that stands for milliseconds)
// all read and write through the same few shapes.
struct FlagField { // check boxes and radio buttons
    bool (*get)(const JobSettings&);
    void (*set)(JobSettings&, bool);
};
struct NumberField { // list indexes and slider values
    int (*get)(const JobSettings&);
    void (*set)(JobSettings&, int);
};
struct TextField { // edit boxes and labels
    const QString& (*get)(const JobSettings&);
    QString& (*ref)(JobSettings&);
};
using SettingMember = std::variant<FlagField, NumberField, TextField>;

struct SettingSpec {
    const char* section; // null for values not stored in project files
    const char* key;
    SettingEncoding encoding;
    SettingMember member;
    const char* resetText; // the New command's value, encoded; null = the default output folder
    int min = 0; // Index: 0 .. max; Slider: min .. max
    int max = 0;
    // what a project written before the value existed means by its absence;
    // null: the New command's value
    const char* absentText = nullptr;
    // written only when it differs from absentText, so that projects that do
    // not use it keep their bytes (in the first output's sections)
    bool writtenWhenUsed = false;
};

// Every setting, in the order the project writer produces them.
std::span<const SettingSpec> jobSettingsTable();
// Visits every stored setting in the order a project is read (the Format
// section in an order of its own), telling the progress after each section.
// Stops, returning false, where the visitor does.
bool visitSettingsInReadingOrder(const std::function<bool(const SettingSpec&)>& visit,
    const std::function<void(int)>& progress = {});
// Whether the setting is one of an output's (the others are the run's own
// choices and values not stored): the settings a further output's section
// holds.
bool isOutputSetting(const SettingSpec& spec);
// What an output is called: its name, or "Output N" (from 1).
QString outputCaption(const OutputSpec& output, int index);
const SettingSpec* findSetting(const char* key);

// The value as the project file writes it.
QString encodeSetting(const JobSettings& settings, const SettingSpec& spec);
// A list's index or a slider's value (0 for a setting of another kind).
int settingNumber(const JobSettings& settings, const SettingSpec& spec);

// Sets one value the way a user's change of the control would, so that the
// control's own reactions follow (a resize preset fills the size boxes, a
// radio clears its group, the size boxes clamp, a slider updates its label).
// Returns false, changing nothing, when the text is empty or does not convert
// to the control's kind.
bool applySetting(JobSettings& settings, const SettingSpec& spec, const QString& text);

// The preset sizes of the resize list, width by height; an empty size for
// "Original Size" and "Custom Size".
struct PresetSize {
    int width = 0;
    int height = 0;
};
PresetSize resizePreset(ResizeChoice choice);

} // namespace kelbrin
