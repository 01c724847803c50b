#pragma once
// Presets: a filter chain or an output kept under a name, to be used again
// in any job. Each is a small INI file in the user's preset folder; a few
// come with the program. A preset file:
//
//   [Preset]
//   name=Web: 2048 px JPEG 85
//   kind=output               (or "chain")
//   [Output]                  an output's keys, as a project stores them; only
//   cboPhotoFormat=4          the keys given are set (the folder is never
//   sldJPGQuality=85          part of a preset)
//   [Filters]                 a chain's entries, as a project stores them
//   0lstFilter=Sharpen:True:1
#include "core/app/result.h"
#include "core/filters/filterentry.h"
#include "core/output/jobsettings.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kelbrin {

enum class PresetKind { Chain, Output };

struct Preset {
    QString name;
    PresetKind kind = PresetKind::Chain;
    QList<FilterEntry> chain; // a chain's entries
    // an output's values: (key, value) as a project stores them
    QList<QPair<QString, QString>> settings;
    bool shipped = false; // comes with the program (not a file of the user's)
    QString path; // the file it was read from; empty for a shipped one
};

// The text of a preset file.
QByteArray presetFileText(const Preset& preset);

// Reads a preset file, or says in a sentence why it cannot be used: not
// readable, not a preset, a damaged entry or value, larger than a preset.
Result<Preset> readPresetFile(const QString& path);
Result<Preset> parsePreset(const QByteArray& text, const QString& fileName);

// The preset of the job's chain, or of one output (every key of it but the
// folder's).
Preset chainPreset(const QString& name, const QList<FilterEntry>& chain);
Preset outputPreset(const QString& name, const OutputSpec& output);

// Sets the preset's values on the output, as the output's controls would;
// the folder stays.
void applyOutputPreset(const Preset& preset, OutputSpec& output);

// What the preset holds, one line each ("Sharpen: 1", "sldJPGQuality = 85"):
// shown when the pointer rests on its name.
QString presetSummary(const Preset& preset);

// The presets that come with the program, of one kind.
QList<Preset> shippedPresets(PresetKind kind);

// The folder of the user's presets (~/.local/share/Kelbrin/presets).
QString userPresetFolder();

// The user's presets of one kind in `folder`, by name; files that cannot be
// used are left out and named in `unusable` (path: reason) when given.
QList<Preset> userPresets(const QString& folder, PresetKind kind, QStringList* unusable = nullptr);

// Stores the preset in the folder under a file name made from its name,
// replacing a preset of the same name. Returns the file written.
Result<QString> savePreset(const QString& folder, const Preset& preset);

} // namespace kelbrin
