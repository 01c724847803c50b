#pragma once
// A combo box whose shown text (a photo's full path) is shortened in the
// middle when the box is narrow, so that the file name at its end stays
// readable; the list it opens shows the whole paths.
#include <QComboBox>

namespace kelbrin::gui {

class ElidingComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kelbrin::gui
