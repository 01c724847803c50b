/*
 * Empties the page's box layout from the front into a margin-free column with the same spacing,
 * keeping each item's stretch. That column becomes the scroll area's widget, and the scroll area
 * goes back into the emptied layout with stretch 1, so it fills the box.
 */
#include "gui/app/pagescroll.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QScrollArea>

namespace kelbrin::gui {

QScrollArea* scrollWhenLow(QGroupBox* page, const char* objectName)
{
    auto* layout = qobject_cast<QBoxLayout*>(page->layout());
    // A page without a box layout gets nullptr and is left untouched.
    if (!layout)
        return nullptr;
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QLatin1String(objectName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* rows = new QWidget(scroll);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(layout->spacing());
    while (layout->count() > 0) {
        // Read before takeAt(0), because removing the first item shifts the rest up by one.
        const int stretch = layout->stretch(0);
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            rowsLayout->addWidget(widget, stretch);
            // Only the wrapper item is deleted; the widget itself now lives in the new column.
            delete item;
        } else if (QLayout* inner = item->layout()) {
            rowsLayout->addLayout(inner, stretch); // its widgets follow it
        } else {
            rowsLayout->addItem(item);
            rowsLayout->setStretch(rowsLayout->count() - 1, stretch);
        }
    }
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    return scroll;
}

} // namespace kelbrin::gui
