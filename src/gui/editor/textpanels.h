#pragma once
// The two text panels: the date stamp (gbDate) and the watermark text
// (gbComment). Each has a font list and a size list, bold and italic toggles,
// a colour button, an anti-alias box and a group of nine position buttons.
// Their value strings carry the font name and size as texts for the appliers
// and the two lists' indexes for the editor, which selects the fonts again by
// index when an entry is edited.
#include "gui/editor/editorinputs.h"
#include "gui/editor/settingspanel.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace kelbrin::gui::editor {

// The style controls both panels share, laid out in rows 1 and 2 of the
// panel's grid, with the position group at its right.
struct TextStyle {
    QComboBox* font = nullptr;
    QComboBox* size = nullptr;
    QPushButton* bold = nullptr;
    QPushButton* italic = nullptr;
    ColourButton* colour = nullptr;
    QCheckBox* antiAlias = nullptr;
    PositionGroup* position = nullptr;
    int lgArial = 0;

    void fillLists(const FontNames& fonts);
    void reset();
};

class DatePanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit DatePanel(QWidget* parent);
    // The size and font lists, then the format and source lists.
    void fillLists(const FontNames& fonts);
    QString valueString() const override;
    void loadFields(const QStringList& fields) override;
    void reset() override;

    const TextStyle& style() const { return m_style; }

private:
    QComboBox* m_use;
    QComboBox* m_format;
    TextStyle m_style;
};

class PhotoWidthShare;

class CommentPanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit CommentPanel(QWidget* parent);
    // The size list, then the font list.
    void fillLists(const FontNames& fonts);
    QString valueString() const override;
    void loadFields(const QStringList& fields) override;
    void reset() override;

    QString text() const;
    const TextStyle& style() const { return m_style; }

Q_SIGNALS:
    // The watermark text changed; it is drawn once it has been still for a while.
    void textEdited();

private:
    QLineEdit* m_text;
    TextStyle m_style;
    PhotoWidthShare* m_photoWidth = nullptr; // "Size: N % of the photo's width"
};

} // namespace kelbrin::gui::editor
