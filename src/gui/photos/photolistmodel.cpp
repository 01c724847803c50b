/*
 * Holds the photo list as a flat list of entries shown as a table of name, format, status and
 * path, with no child rows. Each change method sends the matching model signal: append and removal
 * announce rows, sorting computes an order with sortedOrder() and applies it with reorder(), and
 * status updates touch only the Status column. The Status cell keeps the run's own words and
 * translates them only when shown.
 */
#include "gui/photos/photolistmodel.h"

#include "core/photos/photopaths.h"
#include "core/process/processingrun.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QStyle>

#include <algorithm>
#include <numeric>
#include <vector>

namespace kelbrin::gui {

PhotoListModel::PhotoListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int PhotoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int PhotoListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString PhotoListModel::cellText(const PhotoEntry& entry, int column)
{
    switch (column) {
    case ColName:
        // The leading spaces pad the text from the cell border; sortKeyOf trims them again.
        return QStringLiteral("  ") + entry.name;
    case ColFormat:
        return QLatin1Char(' ') + entry.format;
    case ColStatus:
        return QLatin1Char(' ') + shownStatus(entry.status);
    case ColPath:
        return QLatin1Char(' ') + QDir::toNativeSeparators(entry.path);
    default:
        return {};
    }
}

QVariant PhotoListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const PhotoEntry& e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(e, index.column());
    case Qt::DecorationRole:
        // a photo saved with a note shows a sign beside its "100 %": a
        // warning (its data had errors, its format lost its metadata), or
        // information (the quality a size limit chose); the note is the
        // cell's tip
        if (index.column() == ColStatus && !e.statusReason.isEmpty()
            && e.status == statusCellText(PageStatus::Saved))
            return QApplication::style()->standardIcon(savedWithWarning(e.statusReason)
                    ? QStyle::SP_MessageBoxWarning
                    : QStyle::SP_MessageBoxInformation);
        return {};
    case Qt::ToolTipRole:
        // On the Status column a reason is the tip; elsewhere, and for a status without reason,
        // the tip is the full path.
        if (index.column() == ColStatus && !e.statusReason.isEmpty())
            return e.statusReason;
        return QDir::toNativeSeparators(e.path);
    default:
        return {};
    }
}

QString PhotoListModel::shownStatus(const QString& status)
{
    // the run's words for the cell ("skip", "fail") in the window's language;
    // the entry keeps the run's
    if (status == statusCellText(PageStatus::Skipped))
        //: the Status cell of a photo the run skipped
        return tr("skip");
    if (status == statusCellText(PageStatus::Failed))
        //: the Status cell of a photo the run could not save
        return tr("fail");
    return status;
}

QVariant PhotoListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColName:
        return tr("Name");
    case ColFormat:
        return tr("Format");
    case ColStatus:
        return tr("Status");
    case ColPath:
        return tr("Path");
    default:
        return {};
    }
}

Qt::ItemFlags PhotoListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the invalid index, the table's root, takes drops, so files land on the list as a whole,
    // never on a row.
    if (!index.isValid())
        f |= Qt::ItemIsDropEnabled;
    return f;
}

Qt::DropActions PhotoListModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::LinkAction;
}

QStringList PhotoListModel::mimeTypes() const
{
    return { QStringLiteral("text/uri-list") };
}

void PhotoListModel::append(const QList<PhotoEntry>& entries)
{
    if (entries.isEmpty())
        return;
    // With 3 rows listed and 2 appended, rows 3 to 4 are announced.
    const int first = int(m_entries.size());
    beginInsertRows(QModelIndex(), first, first + int(entries.size()) - 1);
    m_entries.append(entries);
    // When names are cut at the last dot, new entries get names rebuilt from their paths, matching
    // the rows already listed.
    if (m_namesToLastDot) {
        for (qsizetype i = first; i < m_entries.size(); ++i)
            m_entries[i].name = originalName(m_entries[i].path, true);
    }
    endInsertRows();
}

namespace {

// A text as it sorts: case folded, each run of digits padded to 20 places, so
// that "IMG_2" comes before "IMG_10" when the keys are compared as they are.
QString sortKeyOf(const QString& text)
{
    constexpr qsizetype kPlaces = 20;
    const QString folded = text.trimmed().toCaseFolded();
    QString key;
    key.reserve(folded.size() + kPlaces);
    for (qsizetype i = 0; i < folded.size();) {
        if (!folded[i].isDigit()) {
            key += folded[i++];
            continue;
        }
        qsizetype end = i;
        while (end < folded.size() && folded[end].isDigit())
            ++end;
        // A run of 20 or more digits is kept as it is. "IMG_2" becomes "img_", 19 zeros and "2",
        // which sorts before the key of "IMG_10".
        if (end - i < kPlaces)
            key += QString(kPlaces - (end - i), QLatin1Char('0'));
        key += QStringView(folded).mid(i, end - i);
        i = end;
    }
    return key;
}

} // namespace

QList<int> PhotoListModel::sortedOrder(
    const QList<PhotoEntry>& entries, int column, Qt::SortOrder order)
{
    std::vector<QString> keys;
    keys.reserve(static_cast<std::size_t>(entries.size()));
    for (const PhotoEntry& entry : entries)
        keys.push_back(sortKeyOf(cellText(entry, column)));
    QList<int> rows(entries.size());
    std::iota(rows.begin(), rows.end(), 0);
    // A stable sort keeps rows with equal keys in their current order; for descending order the
    // comparison is swapped rather than the result reversed, so ties keep that order too.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const QString& first = keys[static_cast<std::size_t>(a)];
        const QString& second = keys[static_cast<std::size_t>(b)];
        return order == Qt::AscendingOrder ? first < second : second < first;
    });
    // rows[i] is the current row that moves to position i.
    return rows;
}

void PhotoListModel::reorder(const QList<int>& order)
{
    if (order.size() != m_entries.size())
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newRowOf(order.size());
    QList<PhotoEntry> sorted;
    sorted.reserve(m_entries.size());
    for (int row = 0; row < order.size(); ++row) {
        // newRowOf is the inverse: for order {2, 0, 1}, old row 2 goes to row 0, so newRowOf is
        // {1, 2, 0}.
        newRowOf[order[row]] = row;
        sorted.append(m_entries.at(order[row]));
    }
    m_entries = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to.append(this->index(newRowOf[index.row()], index.column()));
    // Persistent indexes, such as the view's selection and current row, follow their entries to
    // their new rows.
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PhotoListModel::setNamesToLastDot(bool toLastDot)
{
    if (toLastDot == m_namesToLastDot)
        return;
    m_namesToLastDot = toLastDot;
    // Every name is rebuilt from its path, and only the Name column is reported changed.
    for (PhotoEntry& entry : m_entries)
        entry.name = originalName(entry.path, toLastDot);
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0, ColName), index(int(m_entries.size()) - 1, ColName));
}

void PhotoListModel::removeRowList(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    // Duplicates go so that no row is counted twice in a block.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, so the rows above keep their numbers.
    int i = int(rows.size()) - 1;
    while (i >= 0) {
        const int last = rows.at(i);
        int first = last;
        // Consecutive rows merge into one block: for rows {2, 3, 4, 7}, row 7 is removed first,
        // then 2 to 4 in one call.
        while (i > 0 && rows.at(i - 1) == first - 1) {
            --i;
            first = rows.at(i);
        }
        --i;
        // A block reaching outside the list is skipped whole.
        if (first < 0 || last >= m_entries.size())
            continue;
        beginRemoveRows(QModelIndex(), first, last);
        m_entries.remove(first, last - first + 1);
        endRemoveRows();
    }
}

void PhotoListModel::clear()
{
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

void PhotoListModel::replaceAll(QList<PhotoEntry> entries)
{
    // Current entries by path, so a list rebuilt from the same files keeps the statuses and
    // reasons already shown; for a path listed twice, the later entry wins.
    QHash<QString, const PhotoEntry*> now;
    now.reserve(m_entries.size());
    for (const PhotoEntry& entry : std::as_const(m_entries))
        now.insert(entry.path, &entry);
    for (PhotoEntry& entry : entries)
        if (const PhotoEntry* listed = now.value(entry.path)) {
            entry.status = listed->status;
            entry.statusReason = listed->statusReason;
        }
    // The lookup's pointers point into the old list, so they are used up before it is replaced.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

QString PhotoListModel::reasonText(const QString& reason)
{
    // The run's reasons come from many places ("Cannot open ...", "Blur:
    // ...", "the disk is full"); the Status cell shows each as a sentence:
    // a capital first, no closing full stop.
    QString text = reason.trimmed();
    // A closing ellipsis stays: "Cannot open..." is kept, while "the disk is full." becomes "The
    // disk is full".
    if (text.endsWith(u'.') && !text.endsWith(QLatin1String("...")))
        text.chop(1);
    if (!text.isEmpty() && text.front().isLower())
        text.front() = text.front().toUpper();
    return text;
}

void PhotoListModel::setStatus(int row, const QString& status, const QString& reason)
{
    // A row outside the list is ignored.
    if (row < 0 || row >= m_entries.size())
        return;
    m_entries[row].status = status;
    m_entries[row].statusReason = reasonText(reason);
    const QModelIndex cell = index(row, ColStatus);
    // Only the Status cell changes, in its text, icon and tip.
    Q_EMIT dataChanged(cell, cell, { Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole });
}

void PhotoListModel::clearStatuses()
{
    if (m_entries.isEmpty())
        return;
    for (PhotoEntry& e : m_entries) {
        e.status.clear();
        e.statusReason.clear();
    }
    // One signal covers the whole Status column.
    Q_EMIT dataChanged(index(0, ColStatus),
        index(static_cast<int>(m_entries.size()) - 1, ColStatus),
        { Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole });
}

} // namespace kelbrin::gui
