#include "gui/output/outputpage.h"

#include "gui/app/mainwindow.h"
#include "gui/output/folderbox.h"
#include "gui/output/formatbox.h"
#include "gui/output/renamebox.h"
#include "gui/output/resizebox.h"
#include "gui/output/tokenwindows.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace kelbrin::gui {

OutputPage::OutputPage(MainWindow* window)
    : QObject(window)
{
    setObjectName(QStringLiteral("outputControls"));
    const JobBinding binding(window);

    // The token windows live as long as the main window, hidden between uses.
    m_counter = new CounterWindow(binding, window);
    m_date = new DateWindow(binding, window);
    m_time = new TimeWindow(binding, window);

    // --- output page: the folder, the format, the run options ------------------
    QGroupBox* page = window->outputPageBox();
    auto* pageLayout = qobject_cast<QBoxLayout*>(page->layout());
    QLineEdit* folderEdit = window->outputFolderEdit();
    // The page's first row (a caption and the folder box) gives way to gbFolder.
    if (QLayoutItem* first = pageLayout->itemAt(0); first && first->layout()) {
        QLayout* row = first->layout();
        row->removeWidget(folderEdit);
        if (auto* caption = page->findChild<QLabel*>(QStringLiteral("lblOutputFolder")))
            delete caption;
        pageLayout->removeItem(row);
        delete row;
    }
    m_folder = new FolderBox(binding, folderEdit, page);
    m_format = new FormatBox(binding, page);
    m_options = new RunOptionsBox(binding, page);
    // Full-width rows: the format's longest caption needs the room.
    pageLayout->insertWidget(0, m_folder);
    pageLayout->insertWidget(1, m_format);
    pageLayout->insertWidget(2, m_options);

    // --- filter page: rename and resize in one row at the foot -----------------
    QGroupBox* filters = window->filterPageBox();
    m_rename = new RenameBox(binding, m_counter, m_date, m_time, filters);
    m_resize = new ResizeBox(binding, filters);
    auto* row = new QHBoxLayout;
    row->addWidget(m_rename, 1);
    row->addWidget(m_resize, 1);
    if (auto* filterLayout = qobject_cast<QBoxLayout*>(filters->layout()))
        filterLayout->addLayout(row);

    // The output-name preview follows the format's extension.
    connect(m_format, &FormatBox::formatChanged, m_rename, &RenameBox::updatePreview);
}

void OutputPage::refresh()
{
    m_format->refresh();
    m_folder->refresh();
    m_options->refresh();
    m_rename->refresh();
    m_resize->refresh();
    m_counter->refresh();
    m_date->refresh();
    m_time->refresh();
}

} // namespace kelbrin::gui
