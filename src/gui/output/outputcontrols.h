#pragma once
// The controls of the output settings, made once by the main window: the
// output page (format, folder, run options), the rename and resize boxes of
// the filter page, and the three token windows. A child of the main window;
// refresh() shows the job's settings again after they were replaced whole.
#include <QObject>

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

class OutputControls : public QObject {
    Q_OBJECT
public:
    explicit OutputControls(MainWindow* window);

    void refresh();

    FormatBox* formatBox() const { return m_format; }
    FolderBox* folderBox() const { return m_folder; }
    RenameBox* renameBox() const { return m_rename; }
    ResizeBox* resizeBox() const { return m_resize; }
    CounterWindow* counterWindow() const { return m_counter; }
    DateWindow* dateWindow() const { return m_date; }
    TimeWindow* timeWindow() const { return m_time; }

private:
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
