/*
 * Builds and wires the main window's output controls. It inserts the folder, format and run-option
 * boxes into the output page, adds the rename and resize boxes at the foot of the filter page,
 * makes the three token windows, and adds a row for picking among the job's outputs. Every box is
 * made from one JobBinding of the window, so all of them read and write the same job settings. The
 * output row calls the window to show, add, rename or remove an output, and the window's
 * outputsChanged signal brings back showOutputs, which rebuilds the list and the box titles.
 */
#include "gui/output/outputpage.h"

#include "gui/app/mainwindow.h"
#include "gui/app/pagescroll.h"
#include "gui/dialogs/dialogs.h"
#include "gui/filters/filterpage.h"
#include "gui/output/folderbox.h"
#include "gui/output/formatbox.h"
#include "gui/output/renamebox.h"
#include "gui/output/resizebox.h"
#include "gui/output/tokenwindows.h"
#include "gui/presets/presetmenu.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kelbrin::gui {

OutputPage::OutputPage(MainWindow* window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("outputControls"));
    // One binding is handed to every box made here.
    const JobBinding binding(window);

    // The token windows live as long as the main window, hidden between uses.
    m_counter = new CounterWindow(binding, window);
    m_date = new DateWindow(binding, window);
    m_time = new TimeWindow(binding, window);

    // --- output page: the folder, the format, the run options ------------------
    QGroupBox* page = window->outputPageBox();
    // The page's layout is used as a box layout so that rows can be inserted by index.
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
    pageLayout->insertWidget(0, makeOutputRow(page));
    pageLayout->insertWidget(1, m_folder);
    pageLayout->insertWidget(2, m_format);
    pageLayout->insertWidget(3, m_options);
    scrollWhenLow(page, "scrOutputPage");

    // --- filter page: rename and resize in one row at the foot -----------------
    QGroupBox* filters = window->filterPageBox();
    m_rename = new RenameBox(binding, m_counter, m_date, m_time, filters);
    m_resize = new ResizeBox(binding, filters);
    auto* row = new QHBoxLayout;
    row->addWidget(m_rename, 1);
    row->addWidget(m_resize, 1);
    // The row is added only when the filter page's layout is a box layout.
    if (auto* filterLayout = qobject_cast<QBoxLayout*>(filters->layout()))
        filterLayout->addLayout(row);
    scrollWhenLow(filters, "scrFilterPage");

    // The output-name preview follows the format's extension.
    connect(m_format, &FormatBox::formatChanged, m_rename, &RenameBox::updatePreview);

    // The plain titles are kept once, so showOutputs can append the output's caption each time
    // without suffixes piling up.
    m_renameTitle = m_rename->title();
    m_resizeTitle = m_resize->title();
    connect(window, &MainWindow::outputsChanged, this, &OutputPage::showOutputs);
    // the size the preview's photo is saved at follows the preview
    if (FilterPage* filterPage = window->filterPage())
        connect(filterPage, &FilterPage::chainPreviewShown, m_resize, &ResizeBox::showResultSize);
    // The list is filled here for the outputs the window already has; m_outputList and
    // m_removeOutput exist by now because makeOutputRow ran above.
    showOutputs();
}

QWidget* OutputPage::makeOutputRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("fraOutputs"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(tr("O&utput:"), row);
    m_outputList = new QComboBox(row);
    m_outputList->setObjectName(QStringLiteral("cboOutput"));
    m_outputList->setToolTip(tr("The output the settings below belong to: each photo is "
                                "opened and filtered once and saved for every output"));
    m_outputList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The buddy makes the label's mnemonic move the focus to the output list.
    caption->setBuddy(m_outputList);
    const auto button = [row](const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, row);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        return b;
    };
    QPushButton* add
        = button("cmdAddOutput", tr("Add"), tr("Add an output with the settings of a new project"));
    QPushButton* duplicate
        = button("cmdDuplicateOutput", tr("Duplicate"), tr("Add a copy of this output"));
    QPushButton* rename = button("cmdRenameOutput", tr("Rename..."), tr("Name this output"));
    m_removeOutput = button("cmdRemoveOutput", tr("Remove"), tr("Remove this output"));
    QPushButton* presets = button("cmdOutputPresets", tr("Presets"),
        tr("Use a saved output's settings here; save this output as a preset"));
    // current builds a preset from the settings of jobSettings().output. apply writes a preset
    // into those settings, then has the window refresh every job control and mark the job
    // modified.
    PresetMenu::Hooks hooks;
    hooks.current = [this](const QString& name) {
        return outputPreset(name, m_window->jobSettings().output);
    };
    hooks.apply = [this](const Preset& preset) {
        applyOutputPreset(preset, m_window->jobSettings().output);
        m_window->refreshJobControls();
        m_window->setModified(true);
    };
    presets->setMenu(new PresetMenu(PresetKind::Output, tr("Output"), hooks, presets));
    layout->addWidget(caption);
    layout->addWidget(m_outputList, 1);
    for (QPushButton* b : { add, duplicate, rename, m_removeOutput, presets })
        layout->addWidget(b);

    // Picking an entry shows that output in the window. The rebuilds in showOutputs run under a
    // QSignalBlocker, so clearing the list (index -1) and refilling it never reach showOutput.
    connect(m_outputList, &QComboBox::currentIndexChanged, this,
        [this](int index) { m_window->showOutput(index); });
    connect(add, &QPushButton::clicked, this, [this] {
        // A new output takes the defaults of a new project with the window's default folder;
        // nothing is copied from the shown output.
        OutputSpec output = JobSettings::newProjectDefaults(m_window->defaultOutputFolder()).output;
        m_window->addOutput(output);
    });
    connect(duplicate, &QPushButton::clicked, this, [this] {
        // A named copy gets " (copy)" appended, so "Web" becomes "Web (copy)". An unnamed copy
        // stays unnamed and is captioned "Output N" by its own place.
        OutputSpec copy = m_window->outputs().at(m_window->shownOutput());
        if (!copy.name.isEmpty())
            copy.name = tr("%1 (copy)").arg(copy.name);
        m_window->addOutput(copy);
    });
    connect(rename, &QPushButton::clicked, this, &OutputPage::renameOutput);
    connect(m_removeOutput, &QPushButton::clicked, this, [this] { m_window->removeShownOutput(); });
    return row;
}

void OutputPage::showOutputs()
{
    // The list is rebuilt from the window's outputs each time, and the shown output is selected
    // again.
    const QList<OutputSpec> outputs = m_window->outputs();
    const int shown = m_window->shownOutput();
    {
        const QSignalBlocker quiet(m_outputList);
        m_outputList->clear();
        for (int i = 0; i < outputs.size(); ++i)
            m_outputList->addItem(shownCaption(outputs[i], i));
        m_outputList->setCurrentIndex(shown);
    }
    // Remove works only while there is more than one output, so this button cannot remove the
    // job's last output.
    m_removeOutput->setEnabled(outputs.size() > 1);
    // the rename and resize boxes of the filter page tell whose they are
    const QString whose = outputs.size() > 1
        ? QStringLiteral(" \u2014 ") + shownCaption(outputs[shown], shown)
        : QString();
    m_rename->setTitle(m_renameTitle + whose);
    m_resize->setTitle(m_resizeTitle + whose);
}

void OutputPage::renameOutput()
{
    const int shown = m_window->shownOutput();
    // The dialog opens with the current caption filled in; a cancelled dialog gives no value and
    // leaves the name as it is.
    const std::optional<QString> name = dialogs().text(m_window, tr("Rename Output"),
        tr("Name of the output:"), shownCaption(m_window->outputs().at(shown), shown));
    if (!name)
        return;
    const QString trimmed = name->trimmed();
    // the default caption typed back is no name of its own
    m_window->renameShownOutput(trimmed == shownCaption(OutputSpec(), shown) ? QString() : trimmed);
}

QString OutputPage::shownCaption(const OutputSpec& output, int index)
{
    // outputCaption() in the window's language
    return output.name.isEmpty() ? tr("Output %1").arg(index + 1) : output.name;
}

void OutputPage::refresh()
{
    // Every box and token window reads the job's settings again.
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
