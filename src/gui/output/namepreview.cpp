/*
 * Shows, in a dialog, the output name the run plans for every photo and page of a job, and draws
 * lines that carry a note in a warning colour. The constructor builds the list and starts
 * ProcessingRun::plan on a detached thread, which hands back its result through a QPromise. When
 * the watcher reports the future finished, on the dialog's thread, showNames fills the table
 * model, writes the summary and emits namesShown. The model keeps the planned lines and a parallel
 * vector of notes, made once by noteFor, so the colouring and the marked count read the stored
 * notes.
 */
#include "gui/output/namepreview.h"

#include "gui/output/widgetmaking.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <thread>

namespace kelbrin::gui {

// The decided names as rows: photo, page, output name, note.
class PlannedNamesModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The notes are rebuilt inside the same reset as the lines, so m_notes always has one entry
    // per line at the same index; data() reads both vectors by row. Views drop their old indexes
    // at beginResetModel, before the vectors change.
    void setLines(std::vector<ProcessingRun::PlannedOutput> lines)
    {
        beginResetModel();
        m_lines = std::move(lines);
        m_notes.clear();
        m_notes.reserve(m_lines.size());
        for (const ProcessingRun::PlannedOutput& line : m_lines)
            m_notes.push_back(NamePreviewDialog::noteFor(line));
        endResetModel();
    }
    // A line is marked when its note is not empty: a problem, a collision or a replacement. Notes
    // of "", "same name as another photo" and "" give 1.
    int marked() const
    {
        return static_cast<int>(std::count_if(
            m_notes.begin(), m_notes.end(), [](const QString& n) { return !n.isEmpty(); }));
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: only the root has rows, so no row of the tree view can be expanded.
        return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // The four columns are the four entries of kHeaders and the four cases of the switch in
        // data(), so changing one means changing all three.
        return parent.isValid() ? 0 : 4;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // QT_TRANSLATE_NOOP only marks the captions for translation. They are translated below in
        // the same context as the dialog's tr(), so the dialog's translations cover the model's
        // headers too.
        static const char* const kHeaders[] = {
            QT_TRANSLATE_NOOP("kelbrin::gui::NamePreviewDialog", "Photo"),
            QT_TRANSLATE_NOOP("kelbrin::gui::NamePreviewDialog", "Page"),
            QT_TRANSLATE_NOOP("kelbrin::gui::NamePreviewDialog", "Output name"),
            QT_TRANSLATE_NOOP("kelbrin::gui::NamePreviewDialog", "Note"),
        };
        return QCoreApplication::translate("kelbrin::gui::NamePreviewDialog", kHeaders[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const auto row = static_cast<std::size_t>(index.row());
        const ProcessingRun::PlannedOutput& line = m_lines[row];
        // Every column of a marked row takes the colour; an empty QVariant leaves unmarked rows in
        // the view's palette.
        if (role == Qt::ForegroundRole)
            return m_notes[row].isEmpty() ? QVariant() : QColor(0xb0, 0x30, 0x00);
        // Tool tips are given only for the photo and output-name columns, which hold whole paths
        // that a narrow column may not show in full.
        if (role == Qt::ToolTipRole && index.column() != 0 && index.column() != 2)
            return {};
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        switch (index.column()) {
        case 0:
            return QDir::toNativeSeparators(line.source);
        case 1:
            // A page number of 0 or below leaves the cell blank.
            return line.page > 0 ? QString::number(line.page) : QString();
        case 2:
            return QDir::toNativeSeparators(line.output);
        default:
            return m_notes[row];
        }
    }

private:
    std::vector<ProcessingRun::PlannedOutput> m_lines;
    std::vector<QString> m_notes;
};

// A problem text stands alone. Otherwise the collision note and one replacement note are joined
// with "; ". replacesSource wins over exists, so a line that would overwrite a photo of the list
// shows only that note. A line that collides and whose file exists gives "same name as another
// photo; would replace an existing file"; a line with none of these flags gives an empty note.
QString NamePreviewDialog::noteFor(const ProcessingRun::PlannedOutput& line)
{
    if (!line.problem.isEmpty())
        return line.problem;
    QStringList notes;
    if (line.collides)
        notes << tr("same name as another photo");
    if (line.replacesSource)
        notes << tr("would replace a photo of the list");
    else if (line.exists)
        notes << tr("would replace an existing file");
    return notes.join(QStringLiteral("; "));
}

NamePreviewDialog::NamePreviewDialog(const Job& job, const RunServices& services, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreviewNames"));
    setWindowTitle(tr("Output names"));
    m_list = make::named(new QTreeView(this), "lvPreviewNames");
    m_model = new PlannedNamesModel(this);
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_summary = make::label("lblPreviewNamesSummary", QString(), this);
    // This text stays until showNames replaces it with the counts.
    m_summary->setText(
        tr("Deciding the names of %n photo(s)...", nullptr, static_cast<int>(job.photos.size())));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);
    resize(760, 420);

    // decided on a thread of its own; a dialog closed before drops the answer
    QPromise<std::vector<ProcessingRun::PlannedOutput>> promise;
    // The future is given to the watcher before the thread starts, so the finished signal cannot
    // come before the connection below is made.
    m_planned.setFuture(promise.future());
    // The dialog is the receiver, so the slot runs on the dialog's thread. A future that finishes
    // with no result leaves the list empty; takeResult moves the vector out of the future.
    connect(&m_planned, &QFutureWatcherBase::finished, this, [this] {
        if (m_planned.future().resultCount() > 0)
            showNames(m_planned.future().takeResult());
    });
    promise.start();
    // The lambda captures the job and the services by value and takes over the promise, so the
    // detached thread works on its own copies and nothing joins it.
    std::thread([promise = std::move(promise), job, services]() mutable {
        promise.addResult(ProcessingRun::plan(job, services));
        promise.finish();
    }).detach();
}

void NamePreviewDialog::showNames(std::vector<ProcessingRun::PlannedOutput> plan)
{
    // The size is read before the plan is moved into the model.
    const std::size_t lines = plan.size();
    m_model->setLines(std::move(plan));
    const int marked = m_model->marked();
    // %n gives the plural for the number of outputs and %1 carries the marked count: 12 lines with
    // 3 marked read "12 output(s), 3 marked."
    m_summary->setText(marked == 0
            ? tr("%n output(s), none marked.", nullptr, static_cast<int>(lines))
            : tr("%n output(s), %1 marked.", nullptr, static_cast<int>(lines)).arg(marked));
    // Columns are sized after the model is filled, so they fit the actual names; 4 is the model's
    // column count.
    for (int c = 0; c < 4; ++c)
        m_list->resizeColumnToContents(c);
    Q_EMIT namesShown();
}

} // namespace kelbrin::gui
