/*
 * Fills a QMenu with the presets of one kind and rebuilds it each time it opens: the shipped
 * presets first, then those read from the user's folder in m_folder, then the save, import and
 * export commands. The two hooks tie it to the window: current() turns what the window holds into
 * a Preset under a given name, and apply() uses a chosen one. Files that userPresets puts in its
 * unusable list show as one disabled entry whose tooltip lists them. Every question and warning
 * goes through dialogs().
 */
#include "gui/presets/presetmenu.h"

#include "core/ini/inifile.h"
#include "gui/dialogs/dialogs.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace kelbrin::gui {

namespace {

// The one file-type filter shared by the import and export file dialogs.
QStringList presetFilter()
{
    return { PresetMenu::tr("Kelbrin presets (*.kbpreset)") };
}

} // namespace

PresetMenu::PresetMenu(PresetKind kind, const QString& what, Hooks hooks, QWidget* parent)
    : QMenu(parent)
    , m_kind(kind)
    , m_what(what)
    , m_hooks(std::move(hooks))
    , m_folder(userPresetFolder())
{
    // QMenu hides action tooltips by default; they carry each preset's summary and the list of
    // unusable files.
    setToolTipsVisible(true);
    // the list is read anew each time the menu opens: presets saved or
    // imported elsewhere show at once
    connect(this, &QMenu::aboutToShow, this, &PresetMenu::rebuild);
}

void PresetMenu::rebuild()
{
    // Drops the previous opening's actions, and with them their connections, so entries do not
    // pile up from one opening to the next.
    clear();
    QList<Preset> presets = shippedPresets(m_kind);
    QStringList unusable;
    presets << userPresets(m_folder, m_kind, &unusable);
    for (const Preset& preset : presets) {
        QAction* use = addAction(preset.name);
        use->setToolTip(presetSummary(preset));
        // The preset is captured by value, so the action still applies it after the local list is
        // gone at the end of rebuild.
        connect(use, &QAction::triggered, this, [this, preset] { m_hooks.apply(preset); });
    }
    if (!unusable.isEmpty()) {
        QAction* note = addAction(
            tr("%n preset file(s) cannot be used", nullptr, static_cast<int>(unusable.size())));
        note->setEnabled(false);
        note->setToolTip(unusable.join(QLatin1Char('\n')));
    }
    addSeparator();
    connect(addAction(tr("Save %1 as Preset...").arg(m_what)), &QAction::triggered, this,
        &PresetMenu::saveAsPreset);
    connect(
        addAction(tr("Import Preset...")), &QAction::triggered, this, &PresetMenu::importPreset);
    connect(addAction(tr("Export %1 as Preset File...").arg(m_what)), &QAction::triggered, this,
        &PresetMenu::exportPreset);
}

void PresetMenu::saveAsPreset()
{
    QWidget* owner = parentWidget();
    const std::optional<QString> name
        = dialogs().text(owner, tr("Save as Preset"), tr("Name of the preset:"), QString());
    // A cancelled dialog (no value) or a name of blanks only saves nothing; otherwise the name is
    // used trimmed, so "  Warm " becomes "Warm".
    if (!name || name->trimmed().isEmpty())
        return;
    const Result<QString> saved = savePreset(m_folder, m_hooks.current(name->trimmed()));
    if (!saved)
        dialogs().warning(owner, tr("Save as Preset"), saved.reason());
}

void PresetMenu::importPreset()
{
    QWidget* owner = parentWidget();
    const QString file
        = dialogs().openFileName(owner, tr("Import Preset"), QDir::homePath(), presetFilter());
    if (file.isEmpty())
        return;
    const Result<Preset> read = readPresetFile(file);
    if (!read) {
        dialogs().warning(owner, tr("Import Preset"), read.reason());
        return;
    }
    // A preset of another kind is refused before anything is written; the warning names the file
    // and m_what in lower case, such as "output".
    if (read->kind != m_kind) {
        dialogs().warning(owner, tr("Import Preset"),
            tr("The preset %1 is not a preset of this kind (%2).")
                .arg(QFileInfo(file).fileName(), m_what.toLower()));
        return;
    }
    // The imported preset is copied into the user's folder, so the next opening of the menu lists
    // it.
    if (const Result<QString> saved = savePreset(m_folder, *read); !saved)
        dialogs().warning(owner, tr("Import Preset"), saved.reason());
}

void PresetMenu::exportPreset()
{
    QWidget* owner = parentWidget();
    const QString file = dialogs().saveFileName(owner, tr("Export Preset"),
        QDir::home().filePath(m_what + QStringLiteral(".kbpreset")), presetFilter());
    if (file.isEmpty())
        return;
    // The preset takes its name from the chosen file: "Soft.kbpreset" gives "Soft", and
    // "a.b.kbpreset" gives "a.b", as only the last suffix is dropped.
    const Preset preset = m_hooks.current(QFileInfo(file).completeBaseName());
    if (const Outcome written = writeFileAtomically(file, presetFileText(preset)); !written)
        dialogs().warning(owner, tr("Export Preset"),
            tr("The preset could not be written to %1: %2").arg(file, written.reason()));
}

} // namespace kelbrin::gui
