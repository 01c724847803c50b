#pragma once
// The rows of the photo grid: one PhotoEntry per row, in the order added. The
// cells are shown with the grid's leading blanks (two before the name, one
// before the other cells); the entries themselves hold the bare texts.
#include "core/photos/photoentry.h"

#include <QAbstractTableModel>
#include <QList>

namespace kelbrin::gui {

class PhotoListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName = 0, ColFormat = 1, ColStatus = 2, ColPath = 3, ColumnCount = 4 };

    explicit PhotoListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;

    // Appends the entries as one insertion, however many there are.
    void append(const QList<PhotoEntry>& entries);
    void append(const PhotoEntry& entry) { append(QList<PhotoEntry> { entry }); }
    // The Name column up to the last dot of each file name ("IMG_0001.edit"),
    // as outputs are named, or up to the first.
    void setNamesToLastDot(bool toLastDot);
    // Removes the given rows (any order, duplicates allowed), in as few
    // removals as there are runs of neighbouring rows.
    void removeRowList(QList<int> rows);
    void clear();
    // Replaces the whole list (undo, redo): one reset. A photo listed now and
    // in `entries` keeps the status the last run gave it.
    void replaceAll(QList<PhotoEntry> entries);

    // The rows in the order of a column's cells ("IMG_2" before "IMG_10",
    // letters ignoring case; rows alike keep their order): for each new row,
    // the row it was. Reads the entries only: it may run on another thread.
    static QList<int> sortedOrder(
        const QList<PhotoEntry>& entries, int column, Qt::SortOrder order);
    // Puts the rows in the given order (from sortedOrder); the current row
    // and the selection follow their photos.
    void reorder(const QList<int>& order);

    const PhotoEntry& entry(int row) const { return m_entries.at(row); }
    const QList<PhotoEntry>& entries() const { return m_entries; }
    // The processing run writes "100 %", "skip" or "fail" here; the reason
    // is kept as reasonText() words it.
    void setStatus(int row, const QString& status, const QString& reason = {});
    // A run's reason as the Status cell shows it: a sentence with a capital
    // first and no closing full stop, whatever part of the run gave it.
    static QString reasonText(const QString& reason);
    // Empties every Status cell: a run starts with a clean column, so each
    // status shown belongs to the last run.
    void clearStatuses();

    // The cell text as the grid shows it, leading blanks included.
    static QString cellText(const PhotoEntry& entry, int column);
    // A status as the grid shows it: the run's words in the window's language.
    static QString shownStatus(const QString& status);

private:
    QList<PhotoEntry> m_entries;
    bool m_namesToLastDot = false;
};

} // namespace kelbrin::gui
