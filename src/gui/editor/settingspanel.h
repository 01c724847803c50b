#pragma once
// The base of the filter editor's settings panels. A panel owns the controls
// of one family of filter kinds: it turns them into the kind's value string
// (OK), puts an entry's value string back into them (editing), returns them to
// their defaults (Reset), and says when a setting has changed so that the
// editor recomputes its preview. Only the panel shown acts on the preview; a
// hidden panel may change (Reset changes them all) without any effect.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace kelbrin::gui::editor {

class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    SettingsPanel(const char* objectName, QWidget* parent);

    // The value string OK stores, in the layout of the kinds of the panel.
    virtual QString valueString() const = 0;
    // Puts the fields of an entry's value string (field 1 first) into the
    // controls, without a preview of its own.
    virtual void loadFields(const QStringList& fields) = 0;
    // The defaults of a new filter.
    virtual void reset() = 0;
    // True when the preview of the current settings applies the operation
    // repeatedly and shows its passes on the progress bar.
    virtual bool showsPasses() const { return false; }

Q_SIGNALS:
    // A setting changed through a control: the preview is to be computed again.
    void changed();
};

// The floor of a field read as a decimal number ("45.7" gives 45, "-2.5" gives
// -3); nothing for a missing field or one that is not a number.
std::optional<int> fieldFloor(const QStringList& fields, int field);
// The text of a field numbered from 1; empty when missing.
QString fieldText(const QStringList& fields, int field);

} // namespace kelbrin::gui::editor
