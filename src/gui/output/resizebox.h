#pragma once
// gbResize: keep the original size, a size in pixels or percent, or a preset;
// the aspect-ratio option, how the size boxes fit the photo, "only shrink" and
// the resolution. The size boxes guard their own
// values: digits only, clamped to their ranges, an emptied box gets its last
// value back when the focus leaves it.
#include "gui/output/jobbinding.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace kelbrin::gui {

class DigitEdit;
class DigitSpin;

class ResizeBox : public QGroupBox {
    Q_OBJECT
public:
    ResizeBox(const JobBinding& binding, QWidget* parent);

    void refresh();
    // Shows the size the preview's photo is saved at (beside the DPI).
    void showResultSize();

private:
    enum class Box { Width, Height, Dpi };
    void connectBox(Box box, DigitSpin* spin);
    const char* keyOf(Box box) const;
    QString& remembered(Box box) const;
    int upperLimit(Box box) const;

    JobBinding m_binding;
    bool m_updating = false;
    bool m_quiet = false; // a text put back on focus loss: no modified flag

    QComboBox* m_size = nullptr;
    QRadioButton* m_pixel = nullptr;
    QRadioButton* m_percent = nullptr;
    DigitSpin* m_width = nullptr;
    DigitSpin* m_height = nullptr;
    DigitSpin* m_dpi = nullptr;
    QCheckBox* m_aspect = nullptr;
    QComboBox* m_fit = nullptr;
    QCheckBox* m_shrink = nullptr;
    QLabel* m_widthLabel = nullptr;
    QLabel* m_result = nullptr; // the size the preview's photo is saved at
    QLabel* m_heightLabel = nullptr;
    QList<QWidget*> m_inputs; // everything but the list, enabled together
};

} // namespace kelbrin::gui
