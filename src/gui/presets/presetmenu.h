#pragma once
// The menu of a "Presets" button: the presets of one kind (those that come
// with the program, then the user's), each showing what it holds when the
// pointer rests on it; below them, saving what the window holds as a preset,
// and importing and exporting preset files. Everything it asks goes through
// the dialog seam.
#include "core/presets/presets.h"

#include <QMenu>

#include <functional>

namespace kelbrin::gui {

class PresetMenu : public QMenu {
    Q_OBJECT
public:
    struct Hooks {
        // the window's chain or shown output as a preset of that name
        std::function<Preset(const QString& name)> current;
        // uses the chosen preset
        std::function<void(const Preset&)> apply;
    };
    // `what` names what a preset holds, in the captions ("Chain", "Output").
    PresetMenu(PresetKind kind, const QString& what, Hooks hooks, QWidget* parent);

    // The folder of the user's presets (tests point it elsewhere).
    void setFolder(const QString& folder) { m_folder = folder; }

private:
    void rebuild();
    void saveAsPreset();
    void importPreset();
    void exportPreset();

    PresetKind m_kind;
    QString m_what;
    Hooks m_hooks;
    QString m_folder;
};

} // namespace kelbrin::gui
