#pragma once
// The inputs shared by the editor's panels: the group of nine position
// buttons, the bold and italic toggles, the colour buttons, and the font and
// size lists of the two text panels.
#include <QGroupBox>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace kelbrin::gui::editor {

// A "Position" group of nine push buttons in a 3 x 3 grid, named after the
// panel's prefix and the position word (cmdDateLeftTop, ...): the column is
// the first part of the word, the row the second. Pressing a button presses
// it, releases the other eight and reports a change, also when it was already
// pressed.
class PositionGroup : public QGroupBox {
    Q_OBJECT
public:
    PositionGroup(const QString& prefix, QWidget* parent);

    // The word of the pressed button, or "" when none is pressed.
    QString selectedPosition() const;
    // Releases all nine, then presses the button whose word equals `word`
    // exactly (case matters); an unknown word leaves all nine released.
    void setPosition(const QString& word);
    QPushButton* button(const QString& word) const;

Q_SIGNALS:
    // A button was pressed by the user.
    void positionPressed();

private:
    std::array<QPushButton*, 9> m_buttons {};
};

// A push button whose pressed state is a style flag (bold, italic): a press
// flips it.
QPushButton* makeStyleToggle(const char* name, bool bold, QWidget* parent);

// A button whose face shows a colour, 24-bit red + 256 * green + 65536 * blue
// (black at first). A press asks for a colour through the dialog seam; a
// cancelled dialog keeps the colour and reports nothing.
class ColourButton : public QPushButton {
    Q_OBJECT
public:
    ColourButton(const char* name, QWidget* parent);

    qint64 colour() const { return m_colour; }
    void setColour(qint64 colour);

Q_SIGNALS:
    // The user chose a colour.
    void colourChosen();

private:
    void choose();

    qint64 m_colour = 0;
};

// "Size: N % of the photo's width": a check box that chooses it and the
// percentage (1 .. 100), which is enabled while the box is ticked. A mark
// sized so keeps its proportion on photos of any size. `replaced` is the
// input of the other way of sizing, disabled while the box is ticked.
class PhotoWidthShare : public QWidget {
    Q_OBJECT
public:
    PhotoWidthShare(
        const char* checkName, const char* percentName, QWidget* replaced, QWidget* parent);
    // 0 when not chosen
    int percent() const;
    // 0 unticks the box (its percentage stays as it was)
    void setPercent(int percent);

Q_SIGNALS:
    void changed();

private:
    void follow();
    QCheckBox* m_use = nullptr;
    QSpinBox* m_percent = nullptr;
    QWidget* m_replaced = nullptr;
};

// The 17 point sizes of the text panels ("8" ... "96"), index 2 ("10") selected.
void loadFontSizes(QComboBox* list);
// The installed font families in the lists' order, and the index of the
// default font among them.
struct FontNames {
    QStringList families;
    int lgArial = 0;
};
// Asks the imaging component for its fonts. The default is the last family
// named exactly "Arial"; where there is none, the family the system's font
// configuration substitutes for Arial; 0 when that is not listed either.
FontNames fontNames();
// Fills a list with the fonts and selects the default.
void loadFontNames(QComboBox* list, const FontNames& fonts);

} // namespace kelbrin::gui::editor
