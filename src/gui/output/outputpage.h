#pragma once
// The output page of the main window (gbOutput: folder, format, run options)
// and the other controls of the output settings: the rename and resize boxes
// at the foot of the filter page, and the three token windows. Every control
// is bound to the job's settings. A child of the main window; refresh() shows
// the job's settings again after they were replaced whole.
#include "core/output/outputspec.h"

#include <QObject>
#include <QString>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace kelbrin::gui {

class CounterWindow;
class DateWindow;
class FolderBox;
class FormatBox;
class MainWindow;
class RenameBox;
class ResizeBox;
class RunOptionsBox;
class TimeWindow;

class OutputPage : public QObject {
    Q_OBJECT
public:
    explicit OutputPage(MainWindow* window);

    void refresh();

    FormatBox* formatBox() const { return m_format; }
    FolderBox* folderBox() const { return m_folder; }
    RenameBox* renameBox() const { return m_rename; }
    ResizeBox* resizeBox() const { return m_resize; }
    CounterWindow* counterWindow() const { return m_counter; }
    DateWindow* dateWindow() const { return m_date; }
    TimeWindow* timeWindow() const { return m_time; }

private:
    // The row of the job's outputs at the top of the output page.
    QWidget* makeOutputRow(QWidget* parent);
    // What an output is called: its name, or "Output N" (from 1).
    static QString shownCaption(const OutputSpec& output, int index);
    // The output list and the titles that tell which output the controls show.
    void showOutputs();
    void renameOutput();

    MainWindow* m_window = nullptr;
    QComboBox* m_outputList = nullptr;
    QPushButton* m_removeOutput = nullptr;
    QString m_renameTitle;
    QString m_resizeTitle;
    FormatBox* m_format = nullptr;
    FolderBox* m_folder = nullptr;
    RunOptionsBox* m_options = nullptr;
    RenameBox* m_rename = nullptr;
    ResizeBox* m_resize = nullptr;
    CounterWindow* m_counter = nullptr;
    DateWindow* m_date = nullptr;
    TimeWindow* m_time = nullptr;
};

} // namespace kelbrin::gui
