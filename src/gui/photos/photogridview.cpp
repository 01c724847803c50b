/*
 * Sets up the photo table as a read-only, row-selecting grid that only takes drops, and turns raw
 * input into the signals its window listens to: dropped local files, a plain Delete press, and a
 * right-button release or menu key with a global position for the menu. An empty grid paints a
 * hint instead.
 */
#include "gui/photos/photogridview.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace kelbrin::gui {

PhotoGridView::PhotoGridView(QWidget* parent)
    : QTableView(parent)
{
    setAcceptDrops(true);
    // Drops come only from outside; rows cannot be dragged within the grid.
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(40);
}

void PhotoGridView::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted so the drop reaches dropEvent, where the local files are
    // picked out.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    QTableView::dragEnterEvent(event);
}

void PhotoGridView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    QTableView::dragMoveEvent(event);
}

void PhotoGridView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    if (event->mimeData()->hasUrls()) {
        for (const QUrl& url : event->mimeData()->urls()) {
            // URLs that are not local files are left out, and the signal goes out even when none
            // is left.
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
    }
    event->acceptProposedAction();
    Q_EMIT filesDropped(paths);
}

void PhotoGridView::keyPressEvent(QKeyEvent* event)
{
    // Only Delete without modifiers is taken; Shift+Delete and the like go to the table as usual.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        Q_EMIT deletePressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void PhotoGridView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT rightButtonReleased(event->globalPosition().toPoint());
}

void PhotoGridView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu opens on the right-button release; the menu key opens it too.
    if (event->reason() == QContextMenuEvent::Keyboard)
        Q_EMIT rightButtonReleased(event->globalPos());
    // Mouse-caused requests end here unreported, since the release already reported them;
    // accepting keeps the event from the parent.
    event->accept();
}

void PhotoGridView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // With no model or no rows, the hint is drawn over the viewport, inset 12 pixels, in the
    // disabled text color.
    if (model() && model()->rowCount() > 0)
        return;
    // An empty grid says how to fill it.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12),
        Qt::AlignCenter | Qt::TextWordWrap, tr("Drop photos here, or use \"Add Photo(s)\" below."));
}

} // namespace kelbrin::gui
