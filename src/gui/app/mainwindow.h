#pragma once
#include <QMainWindow>

namespace kelbrin::gui {

// frmMain: the one main window that holds the job.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace kelbrin::gui
