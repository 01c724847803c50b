#pragma once
// gbWatermarkImage: the watermark image file (typed or chosen), its scale in
// percent of the image's own size (1 to 100) and its position. The value
// string is "file;scale;position".
#include "gui/editor/settingspanel.h"

class QLineEdit;

namespace kelbrin::gui {
class DigitSpin;
} // namespace kelbrin::gui

namespace kelbrin::gui::editor {

class PhotoWidthShare;

class PositionGroup;

class WatermarkImagePanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit WatermarkImagePanel(QWidget* parent);

    QString valueString() const override;
    void loadFields(const QStringList& fields) override;
    void reset() override;

    QString file() const;
    // The chooser behind "Browse...": a file of a watermark image format with
    // a length above 0 replaces the file text; any other choice leaves it;
    // both recompute. A cancelled chooser changes nothing.
    void browse();

    // The last accepted scale text, put back when the box is left empty.
    QString strLastWatermarkScale = QStringLiteral("100");

private:
    void scaleChanged();
    void stepUp();
    void stepDown();

    QLineEdit* m_file;
    DigitSpin* m_scale;
    PositionGroup* m_position;
    PhotoWidthShare* m_photoWidth = nullptr; // "Size: N % of the photo's width"
};

} // namespace kelbrin::gui::editor
