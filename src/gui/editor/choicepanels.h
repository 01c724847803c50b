#pragma once
// The panels of lists, check boxes and a colour: Black and White (gbBlackAndWhite),
// Flip (gbFlip), Add Border (gbBorder), and the panel of the filters without
// settings (gbNoSettings).
#include "gui/editor/settingspanel.h"

class QCheckBox;
class QComboBox;

namespace kelbrin::gui::editor {

class ColourButton;

// gbBlackAndWhite: the conversion mode; the value string is its index (0, the
// empty first item, converts nothing).
class BlackAndWhitePanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit BlackAndWhitePanel(QWidget* parent);
    void fillList();
    QString valueString() const override;
    void loadFields(const QStringList& fields) override;
    void reset() override;

private:
    QComboBox* m_mode;
};

// gbFlip: "vertical;horizontal" as 0 or 1.
class FlipPanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit FlipPanel(QWidget* parent);
    QString valueString() const override;
    void loadFields(const QStringList& fields) override;
    void reset() override;

private:
    QCheckBox* m_vertical;
    QCheckBox* m_horizontal;
};

// gbBorder: "width;colour", the width being the index of the list "0" to "50".
class BorderPanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit BorderPanel(QWidget* parent);
    void fillList();
    QString valueString() const override;
    void loadFields(const QStringList& fields) override;
    void reset() override;

private:
    QComboBox* m_width;
    ColourButton* m_colour;
};

// gbNoSettings: a caption only; the value string is "0".
class NoSettingsPanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit NoSettingsPanel(QWidget* parent);
    QString valueString() const override { return QStringLiteral("0"); }
    void loadFields(const QStringList&) override { }
    void reset() override { }
};

// Selects index `index` of a list when the list has it; otherwise the list
// keeps its selection (a hand-edited entry cannot empty it).
void selectIndex(QComboBox* list, std::optional<int> index);

} // namespace kelbrin::gui::editor
