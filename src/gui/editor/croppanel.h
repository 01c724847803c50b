#pragma once
// gbCrop: the crop rectangle in four number boxes with up and down buttons,
// under which stands the size of the photo. The value string is the four
// texts as they stand: a rectangle beyond the photo is kept and fitted into
// the photo each time the crop is applied.
//
// Left and top are 0 or more and corrected at once; width and height are 2
// or more, tolerated below that while typing (no preview is computed for
// them) and set to 2 when the box loses the focus.
#include "gui/editor/settingspanel.h"

#include <QSize>

class QLabel;

namespace kelbrin::gui {
class DigitEdit;
class DigitSpin;
} // namespace kelbrin::gui

namespace kelbrin::gui::editor {

class CropPanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit CropPanel(QWidget* parent);

    QString valueString() const override;
    // Keeps fields 1 to 4 for preparePhoto(), which puts them into the boxes.
    void loadFields(const QStringList& fields) override;
    // Nothing: the crop boxes return to the photo's size only when the crop
    // itself is reset (resetToPhoto).
    void reset() override { }

    // The size label and the boxes for a photo of `size` (empty when there
    // is no photo): 0, 0 and the photo's size, or, in edit mode, the entry's
    // values kept by loadFields().
    void preparePhoto(const QSize& size, bool editMode);
    // Reset: 0, 0 and the photo's size.
    void resetToPhoto();

    // The entry's values between loadFields() and preparePhoto().
    QString strCropLeftValue, strCropTopValue, strCropWidthValue, strCropHeightValue;
    // The last accepted text of each box, put back when a box is left empty.
    QString strLastCropLeft = QStringLiteral("0"), strLastCropTop = QStringLiteral("0"),
            strLastCropWidth = QStringLiteral("2"), strLastCropHeight = QStringLiteral("2");
    // True while the program fills the boxes: their changes compute nothing.
    bool isCropLoading = false;

private:
    enum class Box { Left, Top, Width, Height };
    DigitEdit* edit(Box box) const;
    QString& remembered(Box box);
    void connectBox(Box box, DigitSpin* spin);
    void showApplied();
    void textChanged(Box box);
    void focusLeft(Box box);
    void stepUp(Box box);
    void stepDown(Box box);
    void fill(const QString& left, const QString& top, const QString& width, const QString& height);

    DigitSpin* m_left;
    DigitSpin* m_top;
    DigitSpin* m_width;
    DigitSpin* m_height;
    QLabel* m_size;
    QLabel* m_applied; // the rectangle used, when the boxes reach past the photo
    QSize m_photoSize;
};

// The value of a number box: its text read as a decimal number (0 when empty).
double boxValue(const QString& text);
// The floor of that value.
double wholeValue(const QString& text);
// A number written in decimal without separators or exponent.
QString decimal(double value);

} // namespace kelbrin::gui::editor
