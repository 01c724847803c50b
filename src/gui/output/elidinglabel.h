#pragma once
// A one-line label whose text (an output file name) is shortened in the
// middle when it does not fit, so that its start and its extension stay
// readable. text() keeps the whole text; a text that fits is drawn (and
// selected) as any label's.
#include <QLabel>

namespace kelbrin::gui {

class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kelbrin::gui
