#pragma once
// gbFolder: where output goes (one chosen folder, proven writable, or each
// photo's own folder); fraSettings: the four options of a run.
#include "gui/output/jobbinding.h"

#include <QGroupBox>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kelbrin::gui {

class FolderBox : public QGroupBox {
    Q_OBJECT
public:
    // `folderEdit` is the main window's txtOutputFolder, moved into this box.
    FolderBox(const JobBinding& binding, QLineEdit* folderEdit, QWidget* parent);

    void refresh();
    // cmdBrowse: the folder chooser, the write test, and the default folder
    // after a failed test or a cancel.
    void browse();

private:
    JobBinding m_binding;
    bool m_updating = false;
    QCheckBox* m_sourceFolder = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QCheckBox* m_keepFolders = nullptr;
};

class RunOptionsBox : public QGroupBox {
    Q_OBJECT
public:
    RunOptionsBox(const JobBinding& binding, QWidget* parent);

    void refresh();

private:
    JobBinding m_binding;
    bool m_updating = false;
    QCheckBox* m_openFolder = nullptr;
    QCheckBox* m_overwrite = nullptr;
    QCheckBox* m_attributes = nullptr;
    QCheckBox* m_notify = nullptr;
    QCheckBox* m_skipUpToDate = nullptr;
};

} // namespace kelbrin::gui
