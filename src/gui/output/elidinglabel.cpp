/*
 * Paints the text elided in the middle to the contents width when it is too wide; otherwise QLabel
 * paints it.
 */
#include "gui/output/elidinglabel.h"

#include <QPainter>
#include <QStyle>

namespace kelbrin::gui {

void ElidingLabel::paintEvent(QPaintEvent* event)
{
    const QRect box = contentsRect();
    if (fontMetrics().horizontalAdvance(text()) <= box.width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Vertical centring is added to the label's own alignment.
    style()->drawItemText(&painter, box, int(alignment()) | Qt::AlignVCenter, palette(),
        isEnabled(), fontMetrics().elidedText(text(), Qt::ElideMiddle, box.width()),
        foregroundRole());
}

} // namespace kelbrin::gui
