// The filter page's entry points on the main window; the page itself is
// FilterPage, a child of the window inside gbFilters.
#include "gui/app/mainwindow.h"
#include "gui/editor/filtereditor.h"
#include "gui/filters/filterpagewidget.h"

#include <QBoxLayout>
#include <QGroupBox>

namespace kelbrin::gui {

namespace {

FilterPage* pageOf(const MainWindow* window)
{
    return window->filterPage()->findChild<FilterPage*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void MainWindow::setupFilterPage()
{
    auto* page = new FilterPage(this);
    page->setFilterEditor(
        [this, page](FilterKind kind, bool editMode, const QString&, const QString& value) {
            return editor::OpenFilterEditor(this, page, kind, editMode, value);
        });
    // The chain and its preview take the top of the page and its spare height.
    auto* layout = qobject_cast<QBoxLayout*>(filterPage()->layout());
    layout->insertWidget(0, page, 1);
}

void MainWindow::refreshChainList()
{
    if (FilterPage* page = pageOf(this))
        page->refreshChainList();
}

void MainWindow::UpdatePhotoPreviewCombo()
{
    if (FilterPage* page = pageOf(this))
        page->UpdatePhotoPreviewCombo();
}

void MainWindow::ClearChainPreview()
{
    if (FilterPage* page = pageOf(this))
        page->ClearChainPreview();
}

} // namespace kelbrin::gui
