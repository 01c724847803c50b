/*
 * Paints a combo box whose shown text is shortened in the middle to fit its edit field.
 */
#include "gui/filters/elidingcombo.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace kelbrin::gui {

void ElidingComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The edit field's rectangle sets the width the elided text must fit.
    const QRect text
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText
        = fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, text.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace kelbrin::gui
