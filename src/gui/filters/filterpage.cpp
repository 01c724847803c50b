// The filter page: the chain list, the filter menu and the chain preview.
#include "gui/app/mainwindow.h"

namespace kelbrin::gui {

void MainWindow::setupFilterPage() {}

void MainWindow::refreshChainList() {}

void MainWindow::UpdatePhotoPreviewCombo() {}

void MainWindow::ClearChainPreview() {}

} // namespace kelbrin::gui
