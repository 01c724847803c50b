#pragma once
// frmPreviewNames: every photo and page of the job with the name the run will
// give it, decided by the run's own naming; names that collide, that would
// replace a photo of the list or an existing file are marked.
#include "core/job/job.h"
#include "core/process/processingrun.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

namespace kelbrin::gui {

class NamePreviewDialog : public QDialog {
    Q_OBJECT
public:
    NamePreviewDialog(const Job& job, const RunServices& services, QWidget* parent);

    // The note of a line: empty for a name that harms nothing.
    static QString noteFor(const ProcessingRun::PlannedOutput& line);

private:
    QTreeWidget* m_list = nullptr;
    QLabel* m_summary = nullptr;
};

} // namespace kelbrin::gui
