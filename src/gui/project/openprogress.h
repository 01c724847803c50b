#pragma once
// frmOpenProgress: shown while a project file is read; it closes itself when
// the reading is done.
#include "core/project/projectfile.h"

#include <QDialog>

class QProgressBar;

namespace kelbrin::gui {

class OpenProgress : public QDialog {
    Q_OBJECT
public:
    explicit OpenProgress(QWidget* parent = nullptr);

    // Reads the project into the job (whose photos and chain are empty),
    // showing the reader's progress (0 .. 90), and returns the reader's result.
    ProjectReadResult read(const QString& path, Job& job, mdINI::MissingFileHandler missingFile);

    QProgressBar* progressBar() const { return m_bar; }

private:
    QProgressBar* m_bar = nullptr;
};

} // namespace kelbrin::gui
