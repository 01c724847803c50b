#pragma once
// The photo grid lvPhoto: a table that takes dropped files, reports the
// Delete key and a right-button release to its window.
#include <QTableView>

namespace kelbrin::gui {

class PhotoGridView : public QTableView {
    Q_OBJECT
public:
    explicit PhotoGridView(QWidget* parent = nullptr);

Q_SIGNALS:
    // Local files and folders of a drop, in the drop's order (possibly empty).
    void filesDropped(const QStringList& paths);
    void deletePressed();
    void rightButtonReleased(const QPoint& globalPos);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kelbrin::gui
