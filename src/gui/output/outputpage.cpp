// The output page (format, folder and run options) and the resize and rename
// boxes of the filter page, bound to the job's settings.
#include "gui/app/mainwindow.h"

namespace kelbrin::gui {

void MainWindow::setupOutputPage() {}

void MainWindow::refreshJobControls() {}

} // namespace kelbrin::gui
