/*
 * Converts presets, named filter chains or sets of output settings, between Preset values and the
 * INI text of .kbpreset files, loads the shipped and user presets, and writes them back. Parsing
 * checks each chain line against the filter catalogue and each output key against the job settings
 * table. Output values are applied to a scratch JobSettings, so only usable values are accepted.
 * outputPreset and applyOutputPreset go through the same table and scratch job, and the output's
 * folder and name are left as they were. Failures come back as Result values whose sentence names
 * the file.
 */
#include "core/presets/presets.h"

#include "core/filters/catalogue.h"
#include "core/ini/inidocument.h"
#include "core/ini/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>

namespace kelbrin {

namespace {

const QString kPresetSection = QStringLiteral("Preset");
const QString kOutputSection = QStringLiteral("Output");
const QString kExtension = QStringLiteral(".kbpreset");
// far more than any preset holds
constexpr qint64 kLargest = 256 * 1024;

// The same words are written by presetFileText and compared by parsePreset; any kind other than
// Chain maps to "output".
QString kindWord(PresetKind kind)
{
    return kind == PresetKind::Chain ? QStringLiteral("chain") : QStringLiteral("output");
}

// The output's settings a preset may hold: all of an output's but its folder.
bool presetSetting(const SettingSpec& spec)
{
    // Both folder keys are refused by parsePreset and skipped by outputPreset, which matches
    // applyOutputPreset keeping the output's folder.
    return isOutputSetting(spec) && std::strcmp(spec.key, "txtOutputFolder") != 0
        && std::strcmp(spec.key, "chkOutputSourceFolder") != 0;
}

// A scratch job whose remembered sizes are those of a new project, so that a
// unit switch finds sizes to bring back.
JobSettings scratchFor(const OutputSpec& output)
{
    // Only the output part is replaced; the rest of the scratch job keeps the defaults, and
    // callers use it only to test, encode or read back settings.
    JobSettings settings = JobSettings::newProjectDefaults(QString());
    settings.output = output;
    return settings;
}

// The presets that come with the program, as their files would read.
const char* const kShipped[] = {
    "[Preset]\nname=Web: 2048 px JPEG 85\nkind=output\n[Output]\ncboPhotoFormat=4\n"
    "sldJPGQuality=85\nrbJPG24bpp=True\ncboResize=1\nrbPixel=True\ntxtCustomWidth=2048\n"
    "txtCustomHeight=2048\ncboFitMode=2\nchkShrinkOnly=1\nchkProgressiveJPEG=1\n"
    "cboMetadata=1\ncboColourOut=1\n",
    "[Preset]\nname=Social: 1080 \xc3\x97 1350 fill\nkind=output\n[Output]\ncboResize=1\n"
    "rbPixel=True\ntxtCustomWidth=1080\ntxtCustomHeight=1350\ncboFitMode=4\nchkShrinkOnly=0\n",
    "[Preset]\nname=Thumbnail: 320 px\nkind=output\n[Output]\ncboResize=1\nrbPixel=True\n"
    "txtCustomWidth=320\ntxtCustomHeight=320\ncboFitMode=2\nchkShrinkOnly=1\n",
    "[Preset]\nname=Archive: JPEG XL lossless, all metadata\nkind=output\n[Output]\n"
    "cboPhotoFormat=17\nchkJXLLossless=1\ncboResize=0\nchkAttributes=1\n",
    "[Preset]\nname=Print: TIFF 300 dpi\nkind=output\n[Output]\ncboPhotoFormat=8\n"
    "cboTIFFCompression=0\ncboResize=1\nrbPercent=True\ntxtCustomWidth=100\n"
    "txtCustomHeight=100\nchkAspectRatio=1\ntxtDPI=300\ncboFitMode=0\n",
    "[Preset]\nname=Watermark bottom right\nkind=chain\n[Filters]\n"
    "0lstFilter=Watermark Text:True:\xc2\xa9 Your Name;DejaVu Sans;12;False;False;16777215;1;"
    "RightBottom;0;2;20\n1lstFilter=\n",
    "[Preset]\nname=Soft sharpen\nkind=chain\n[Filters]\n0lstFilter=Sharpen:True:1\n"
    "1lstFilter=\n",
};

} // namespace

QByteArray presetFileText(const Preset& preset)
{
    IniDocument doc;
    doc.setValue(kPresetSection, QStringLiteral("name"), preset.name);
    doc.setValue(kPresetSection, QStringLiteral("kind"), kindWord(preset.kind));
    if (preset.kind == PresetKind::Chain) {
        int i = 0;
        for (const FilterEntry& entry : preset.chain)
            doc.setValue(kFilterSection, filterLineKey(i++), toFilterLine(entry));
        // An empty entry at the key after the last filter ends the chain for parsePreset: a chain
        // of two writes keys 0 and 1 and an empty key 2.
        doc.setValue(kFilterSection, filterLineKey(i), QString());
    } else {
        // Output settings are written as held, without checking them against the table;
        // parsePreset does that when the file is read back.
        for (const auto& [key, value] : preset.settings)
            doc.setValue(kOutputSection, key, value);
    }
    return doc.serialize();
}

Result<Preset> parsePreset(const QByteArray& text, const QString& fileName)
{
    const auto refuse = [&](const QString& why) {
        return Result<Preset>::failure(QStringLiteral("The preset %1 %2.").arg(fileName, why));
    };
    // The size is checked before any parsing takes place.
    if (text.size() > kLargest)
        return refuse(QStringLiteral("is larger than any preset"));
    const IniDocument doc = IniDocument::parse(text);
    Preset preset;
    preset.name = doc.value(kPresetSection, QStringLiteral("name")).value_or(QString());
    const QString kind = doc.value(kPresetSection, QStringLiteral("kind")).value_or(QString());
    // A missing section or key reads as empty through value_or, so a file lacking [Preset], a name
    // or a recognised kind gets this one message.
    if (preset.name.isEmpty()
        || (kind != kindWord(PresetKind::Chain) && kind != kindWord(PresetKind::Output)))
        return refuse(QStringLiteral("is not a preset of this program (it needs a [Preset] "
                                     "section with a name and a kind, chain or output)"));
    if (kind == kindWord(PresetKind::Chain)) {
        preset.kind = PresetKind::Chain;
        // Filter lines are read from key 0 upward until the first missing or empty one; lines
        // after a gap are never read.
        for (int i = 0;; ++i) {
            const QString line = doc.value(kFilterSection, filterLineKey(i)).value_or(QString());
            if (line.isEmpty())
                break;
            const std::optional<FilterEntry> entry = parseFilterLine(line);
            // An entry must both parse and name a filter the catalogue knows, so one unknown
            // filter refuses the whole preset rather than dropping that entry.
            if (!entry || !findFilterByName(entry->displayName))
                return refuse(
                    QStringLiteral("has a damaged filter entry (%1)").arg(filterLineKey(i)));
            preset.chain << *entry;
        }
        if (preset.chain.isEmpty())
            return refuse(QStringLiteral("holds no filter"));
        return preset;
    }
    preset.kind = PresetKind::Output;
    JobSettings scratch = scratchFor(OutputSpec());
    // The loop runs over the table, not the file, so keys the table does not know are ignored,
    // while known keys outside presetSetting are refused. Settings are stored in table order, not
    // file order.
    for (const SettingSpec& spec : jobSettingsTable()) {
        if (!spec.section)
            continue;
        const std::optional<QString> value = doc.value(kOutputSection, QLatin1String(spec.key));
        if (!value)
            continue;
        if (!presetSetting(spec))
            return refuse(QStringLiteral("sets %1, which a preset does not hold").arg(spec.key));
        // applySetting on the scratch job only tests that the value is usable; the scratch is
        // discarded, and the raw text is what preset.settings keeps.
        if (!applySetting(scratch, spec, *value))
            return refuse(QStringLiteral("has a value that cannot be used: %1=%2")
                              .arg(QLatin1String(spec.key), *value));
        preset.settings.append({ QLatin1String(spec.key), *value });
    }
    if (preset.settings.isEmpty())
        return refuse(QStringLiteral("holds no output setting"));
    return preset;
}

Result<Preset> readPresetFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // A folder gets the message "it is a folder"; other failures to open use QFile's error string.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Result<Preset>::failure(
            QStringLiteral("The preset %1 cannot be read: %2.")
                .arg(name,
                    QFileInfo(path).isDir() ? QStringLiteral("it is a folder")
                                            : file.errorString()));
    // Reading one byte beyond kLargest lets parsePreset's size check see an over-long file instead
    // of a truncated one that might still parse.
    const Result<Preset> parsed = parsePreset(file.read(kLargest + 1), name);
    if (!parsed)
        return parsed;
    Preset preset = *parsed;
    // shippedPresets parses text directly, so only presets read here get a path.
    preset.path = path;
    return preset;
}

Preset chainPreset(const QString& name, const QList<FilterEntry>& chain)
{
    Preset preset;
    preset.name = name;
    preset.kind = PresetKind::Chain;
    preset.chain = chain;
    return preset;
}

Preset outputPreset(const QString& name, const OutputSpec& output)
{
    Preset preset;
    preset.name = name;
    preset.kind = PresetKind::Output;
    const JobSettings scratch = scratchFor(output);
    for (const SettingSpec& spec : jobSettingsTable()) {
        // Every preset setting is written, encoded from the scratch job, so an output preset holds
        // a full set of values, not just those that differ from the defaults.
        if (presetSetting(spec))
            preset.settings.append({ QLatin1String(spec.key), encodeSetting(scratch, spec) });
    }
    return preset;
}

void applyOutputPreset(const Preset& preset, OutputSpec& output)
{
    // Starting from the current output means settings the preset lacks keep their present values.
    JobSettings scratch = scratchFor(output);
    // in the order a project is read, so that each control's reactions come
    // as they do there (a size list choice, then the sizes)
    visitSettingsInReadingOrder([&](const SettingSpec& spec) {
        // A key present twice in preset.settings is applied twice, so the later value wins.
        for (const auto& [key, value] : preset.settings) {
            if (key == QLatin1String(spec.key))
                applySetting(scratch, spec, value);
        }
        return true;
    });
    // The folder and name are saved and put back after the copy, so applying a preset changes
    // neither.
    const OutputFolder folder = output.folder;
    const QString name = output.name;
    output = scratch.output;
    output.folder = folder;
    output.name = name;
}

QString presetSummary(const Preset& preset)
{
    QStringList lines;
    if (preset.kind == PresetKind::Chain) {
        for (const FilterEntry& entry : preset.chain)
            lines << entry.displayName + QStringLiteral(": ") + entry.value;
    } else {
        for (const auto& [key, value] : preset.settings)
            lines << key + QStringLiteral(" = ") + value;
    }
    return lines.join(QLatin1Char('\n'));
}

QList<Preset> shippedPresets(PresetKind kind)
{
    QList<Preset> presets;
    for (const char* text : kShipped) {
        // Each shipped text is parsed again on every call, with an empty file name; one that fails
        // to parse is skipped without any message.
        const Result<Preset> parsed = parsePreset(QByteArray(text), QString());
        if (parsed && parsed->kind == kind) {
            Preset preset = *parsed;
            preset.shipped = true;
            presets << preset;
        }
    }
    return presets;
}

QString userPresetFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Kelbrin/presets");
}

QList<Preset> userPresets(const QString& folder, PresetKind kind, QStringList* unusable)
{
    QList<Preset> presets;
    // Only readable files ending in .kbpreset are read; the sort by localeAwareCompare on preset
    // names below decides the final order.
    const QFileInfoList files = QDir(folder).entryInfoList(
        { QLatin1Char('*') + kExtension }, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        const Result<Preset> preset = readPresetFile(file.filePath());
        // Damaged or unreadable files are skipped, and their reasons are collected only when the
        // caller passes a list; presets of the other kind are skipped silently.
        if (!preset) {
            if (unusable)
                *unusable << preset.reason();
            continue;
        }
        if (preset->kind == kind)
            presets << *preset;
    }
    std::sort(presets.begin(), presets.end(),
        [](const Preset& a, const Preset& b) { return a.name.localeAwareCompare(b.name) < 0; });
    return presets;
}

Result<QString> savePreset(const QString& folder, const Preset& preset)
{
    if (!QDir().mkpath(folder))
        return Result<QString>::failure(
            QStringLiteral("The preset folder %1 cannot be made.").arg(folder));
    // a file name of the preset's name, with what a file name cannot hold made "_"
    QString base;
    // Letters, digits, spaces, hyphens and dots are kept and anything else becomes "_", so "Web:
    // 2048/JPEG" gives "Web_ 2048_JPEG".
    for (const QChar c : preset.name.trimmed())
        base += c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'.' ? c : u'_';
    base = base.trimmed();
    // An empty base or one starting with a dot gets "preset" put in front, so ".x" becomes
    // "preset.x" and no hidden or nameless file is made.
    if (base.isEmpty() || base.startsWith(u'.'))
        base.prepend(QStringLiteral("preset"));
    // The base is cut to 120 characters, and two names that map to the same base get the same file
    // path.
    const QString path = QDir(folder).filePath(base.left(120) + kExtension);
    if (const Outcome written = writeFileAtomically(path, presetFileText(preset)); !written)
        return Result<QString>::failure(QStringLiteral("The preset could not be written to %1: %2")
                                            .arg(path, written.reason()));
    return path;
}

} // namespace kelbrin
