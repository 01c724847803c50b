#pragma once
// frmPreviewNames: every photo and page of the job with the name the run will
// give it, decided by the run's own naming; names that collide, that would
// replace a photo of the list or an existing file are marked. The names are
// decided off the window's thread (a list of 100,000 photos takes seconds)
// and shown when they are known.
#include "core/job/job.h"
#include "core/process/processingrun.h"

#include <QDialog>
#include <QFutureWatcher>

#include <vector>

class QLabel;
class QTreeView;

namespace kelbrin::gui {

class PlannedNamesModel;

class NamePreviewDialog : public QDialog {
    Q_OBJECT
public:
    NamePreviewDialog(const Job& job, const RunServices& services, QWidget* parent);

    // The note of a line: empty for a name that harms nothing.
    static QString noteFor(const ProcessingRun::PlannedOutput& line);

Q_SIGNALS:
    // the names are decided and shown
    void namesShown();

private:
    void showNames(std::vector<ProcessingRun::PlannedOutput> plan);

    QTreeView* m_list = nullptr;
    PlannedNamesModel* m_model = nullptr;
    QLabel* m_summary = nullptr;
    QFutureWatcher<std::vector<ProcessingRun::PlannedOutput>> m_planned;
};

} // namespace kelbrin::gui
