/*
 * Runs the filter page. The chain list on the left mirrors the window's chain row for row, and its
 * tick is the entry's ticked flag. The preview on the right shows the chain applied to the photo
 * picked in the chooser. Every command first edits m_window->chain(), then updates the list, marks
 * the job modified and calls updateChainPreview. That asks ChainPreviewer for a ticketed
 * computation, and showChainPreview accepts results only for the pending ticket: an approximate
 * one first, then the exact one, which hides the progress bar and prefetches the neighbouring
 * photos. isSkip keeps a tick made by add or edit from starting a second preview.
 */
#include "gui/filters/filterpage.h"

#include "gui/presets/presetmenu.h"

#include "core/filters/filterentry.h"
#include "core/imaging/render.h"
#include "gui/app/artwork.h"
#include "gui/app/mainwindow.h"
#include "gui/filters/chainpreview.h"
#include "gui/filters/elidingcombo.h"
#include "gui/filters/filtercaptions.h"
#include "gui/photos/photolistmodel.h"
#include "gui/viewer/imageviewer.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

namespace kelbrin::gui {

namespace {

// The same text is written to the status line and later compared there by finishProgress, so both
// calls must give the same string.
QString updatingPreviewText()
{
    return FilterPage::tr("Updating preview...");
}

// Renderings of the filtered photo: large enough to zoom in a little, never
// larger than this.
constexpr int kMinRendering = 1600;
// Used by renderingSize together with kMinRendering.
constexpr int kMaxRendering = 4096;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text,
    const QString& toolTip, const QIcon& icon = QIcon())
{
    auto* button = new QPushButton(icon, text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(toolTip);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The controls are built before the menus because buildZoomMenu connects to m_viewer, and
// onPreviewPhotoChanged runs last because it needs the chooser and the viewer.
FilterPage::FilterPage(MainWindow* window)
    : QWidget(window->filterPageBox())
    , m_window(window)
{
    setObjectName(QStringLiteral("filterPageControls"));
    m_previewer = new ChainPreviewer(this);
    connect(m_previewer, &ChainPreviewer::finished, this, &FilterPage::showChainPreview);
    connect(m_previewer, &ChainPreviewer::progress, this, &FilterPage::onPreviewProgress);
    buildControls();
    buildFilterMenu();
    buildZoomMenu();
    onPreviewPhotoChanged();
}

FilterPage::~FilterPage() = default;

void FilterPage::buildControls()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Left: the chain and its three buttons.
    m_settingsBox = new QGroupBox(tr("Filter Chain"), this);
    m_settingsBox->setObjectName(QStringLiteral("gbFilterSettings"));
    auto* settings = new QVBoxLayout(m_settingsBox);
    m_list = new QListWidget(m_settingsBox);
    m_list->setObjectName(QStringLiteral("lstFilter"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // the reorder buttons stand beside the list, so that the row below keeps
    // its room at every scale
    auto* listRow = new QHBoxLayout;
    auto* order = new QVBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addLayout(order);
    settings->addLayout(listRow, 1);
    auto* buttons = new QHBoxLayout;
    m_add
        = makeButton(m_settingsBox, "cmdAddFilter", tr("Add"), tr("Add Filter"), artIcon(Art::Add));
    m_edit = makeButton(m_settingsBox, "cmdEditFilter", tr("Edit"), tr("Edit Filter"),
        QIcon::fromTheme(QStringLiteral("document-properties")));
    m_remove = makeButton(
        m_settingsBox, "cmdRemoveFilter", tr("Remove"), tr("Remove Filter"), artIcon(Art::Remove));
    m_up = makeButton(m_settingsBox, "cmdFilterUp", tr("Up"), tr("Move Up (Alt+Up)"),
        QIcon::fromTheme(QStringLiteral("go-up")));
    m_down = makeButton(m_settingsBox, "cmdFilterDown", tr("Down"), tr("Move Down (Alt+Down)"),
        QIcon::fromTheme(QStringLiteral("go-down")));
    auto* presets = makeButton(m_settingsBox, "cmdChainPresets", tr("Presets"),
        tr("Add a saved chain; save this chain as a preset"), QIcon());
    PresetMenu::Hooks hooks;
    // current builds a preset from the whole present chain. apply appends the preset's entries at
    // the end and selects the last of them through chainReordered, which rebuilds the list, marks
    // the job modified and previews.
    hooks.current = [this](const QString& name) { return chainPreset(name, m_window->chain()); };
    hooks.apply = [this](const Preset& preset) {
        QList<FilterEntry>& chain = m_window->chain();
        chain.append(preset.chain);
        chainReordered(static_cast<int>(chain.size()) - 1, false);
    };
    presets->setMenu(new PresetMenu(PresetKind::Chain, tr("Chain"), hooks, presets));
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_remove);
    buttons->addWidget(presets);
    buttons->addStretch(1);
    order->addWidget(m_up);
    order->addWidget(m_down);
    order->addStretch(1);
    // an entry is dragged to its new place
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    settings->addLayout(buttons);
    layout->addWidget(m_settingsBox, 2);

    // Right: the chain preview and the photo it is shown on.
    m_previewBox = new QGroupBox(tr("Preview"), this);
    m_previewBox->setObjectName(QStringLiteral("gbFilterPreview"));
    auto* preview = new QVBoxLayout(m_previewBox);
    m_viewer = new ImageViewer(m_previewBox);
    m_viewer->setObjectName(QStringLiteral("GdViewer2"));
    m_viewer->setZoomMode(ImageViewer::ZoomFit);
    preview->addWidget(m_viewer, 1);
    auto* chooser = new QHBoxLayout;
    m_previous = makeButton(
        m_previewBox, "cmdPreviewLeft", QString(), tr("Previous Photo"), artIcon(Art::Previous));
    m_photos = new ElidingComboBox(m_previewBox);
    m_photos->setObjectName(QStringLiteral("cboPhotoPreview"));
    // the list's paths go in as one reset of a plain list, not an insertion
    // per item: a list of 100,000 photos fills it at once
    m_photoPaths = new QStringListModel(m_photos);
    m_photos->setModel(m_photoPaths);
    m_photos->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_photos->setMinimumContentsLength(20);
    m_next = makeButton(
        m_previewBox, "cmdPreviewRight", QString(), tr("Next Photo"), artIcon(Art::Next));
    chooser->addWidget(m_previous);
    chooser->addWidget(m_photos, 1);
    chooser->addWidget(m_next);
    preview->addLayout(chooser);
    layout->addWidget(m_previewBox, 3);

    // the menu opens below its button, wherever the pointer is (or is not:
    // Space on the focused button)
    connect(m_add, &QPushButton::clicked, this,
        [this] { showFilterMenu(m_add->mapToGlobal(QPoint(0, m_add->height()))); });
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelectedFilter(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelectedFilter(1); });
    connect(m_list, &QListWidget::currentRowChanged, this, &FilterPage::updateOrderButtons);
    // For example, dragging row 1 to just below row 3 reports row 4, which is row 3 once row 1 has
    // left.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
            // `row` counts the rows before the move
            onEntryDragged(start, row > start ? row - 1 : row);
        });
    addListShortcuts();
    updateOrderButtons();
    connect(m_edit, &QPushButton::clicked, this, &FilterPage::editSelectedFilter);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_list->setCurrentItem(item);
        editSelectedFilter();
    });
    connect(m_remove, &QPushButton::clicked, this, &FilterPage::removeSelectedFilterCommand);
    connect(m_list, &QListWidget::itemChanged, this, &FilterPage::onItemChanged);
    // Choosing a photo, by hand or by the arrows, previews the chain on it.
    connect(m_photos, &QComboBox::currentIndexChanged, this, &FilterPage::onPreviewPhotoChanged);
    connect(m_previous, &QPushButton::clicked, this, [this] {
        // The arrows stop at the first and the last photo.
        if (m_photos->count() > 0 && m_photos->currentIndex() > 0)
            m_photos->setCurrentIndex(m_photos->currentIndex() - 1);
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_photos->count() > 0 && m_photos->currentIndex() < m_photos->count() - 1)
            m_photos->setCurrentIndex(m_photos->currentIndex() + 1);
    });
}

void FilterPage::buildFilterMenu()
{
    // The groups, their submenus and their items in catalogue order.
    m_filterMenu = new QMenu(this);
    m_filterMenu->setObjectName(QStringLiteral("mnuFilter"));
    // Each group and submenu is created by the first catalogue item that names it, so the menus
    // follow catalogue order.
    QMap<MenuGroup, QMenu*> groups;
    QMap<SubMenu, QMenu*> subMenus;
    for (const FilterKindInfo& info : filterCatalogue()) {
        QMenu*& group = groups[info.group];
        if (!group) {
            group = m_filterMenu->addMenu(menuGroupCaptionText(info.group));
            group->setObjectName(QString::fromLatin1(menuGroupName(info.group)));
            // Only the group menus are kept, for showFilterMenu to enable or disable.
            m_groups.append(group);
        }
        QMenu* menu = group;
        if (info.subMenu != SubMenu::None) {
            QMenu*& sub = subMenus[info.subMenu];
            if (!sub) {
                sub = group->addMenu(subMenuCaptionText(info.subMenu));
                sub->setObjectName(QString::fromLatin1(subMenuName(info.subMenu)));
            }
            menu = sub;
        }
        QAction* item = menu->addAction(filterMenuCaption(info.kind));
        item->setObjectName(QString::fromLatin1(info.menuItem));
        // The kind is copied so each action's lambda adds its own kind.
        const FilterKind kind = info.kind;
        connect(item, &QAction::triggered, this, [this, kind] { addFilter(kind); });
    }
}

void FilterPage::buildZoomMenu()
{
    m_zoomMenu = new QMenu(this);
    m_zoomMenu->setObjectName(QStringLiteral("mnuPhotoPreviewMenu2"));
    QAction* zoomIn = m_zoomMenu->addAction(artIcon(Art::ZoomIn), tr("Zoom In"));
    zoomIn->setObjectName(QStringLiteral("mnuZoomin2"));
    QAction* zoomOut = m_zoomMenu->addAction(artIcon(Art::ZoomOut), tr("Zoom Out"));
    zoomOut->setObjectName(QStringLiteral("mnuZoomOut2"));
    m_zoomMenu->addSeparator();
    m_zoomFull = m_zoomMenu->addAction(tr("Zoom Full"));
    m_zoomFull->setObjectName(QStringLiteral("mnuZoomFull2"));
    m_zoomFullAspect = m_zoomMenu->addAction(tr("Zoom Full (aspect ratio)"));
    m_zoomFullAspect->setObjectName(QStringLiteral("mnuZoomFullAspectRatio2"));
    m_zoomFull->setCheckable(true);
    m_zoomFullAspect->setCheckable(true);
    m_zoomFullAspect->setChecked(true);
    connect(zoomIn, &QAction::triggered, m_viewer, &ImageViewer::zoomIn);
    connect(zoomOut, &QAction::triggered, m_viewer, &ImageViewer::zoomOut);
    connect(m_zoomFull, &QAction::triggered, this, [this] { setZoomFull(true); });
    connect(m_zoomFullAspect, &QAction::triggered, this, [this] { setZoomFull(false); });
    // The zoom menu opens where the viewer was right-clicked.
    connect(m_viewer, &ImageViewer::rightClicked, this,
        [this](const QPoint& pos) { m_zoomMenu->popup(pos); });
}

// --- the chain list ---------------------------------------------------------------

void FilterPage::addFilterList(const QString& strFiltername, const QString& strFilterValue)
{
    // The entry goes into the chain unticked, so the tick set after the item is added is a real
    // change for onItemChanged and ticks the entry.
    m_window->chain().append(FilterEntry { strFiltername, strFilterValue, false });
    auto* item = new QListWidgetItem(filterCaption(strFiltername));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    {
        const QSignalBlocker block(m_list);
        item->setCheckState(Qt::Unchecked);
        m_list->addItem(item);
    }
    // The tick is a change of the new entry's box: it previews unless isSkip.
    item->setCheckState(Qt::Checked);
    updateOrderButtons();
}

void FilterPage::updateFilterList(const QString& strFiltername, const QString& strFilterValue)
{
    Q_UNUSED(strFiltername)
    const int row = m_list->currentRow();
    QList<FilterEntry>& chain = m_window->chain();
    // A current row that is not also selected counts as no selection. Only the value is replaced,
    // and the tick stays as it was.
    if (row < 0 || row >= chain.size() || !m_list->currentItem()->isSelected())
        return;
    chain[row].value = strFilterValue;
}

void FilterPage::removeSelectedFilter()
{
    const int row = m_list->currentRow();
    QList<FilterEntry>& chain = m_window->chain();
    if (row < 0 || row >= chain.size() || !m_list->currentItem()->isSelected())
        return;
    // The chain and the list lose the same row, so they stay aligned. Signals are blocked so the
    // removal does not reach onItemChanged.
    chain.removeAt(row);
    {
        const QSignalBlocker block(m_list);
        delete m_list->takeItem(row);
    }
    // The entry that took its place (or the new last one) is selected, so
    // that the next Remove or Edit has something to act on.
    if (m_list->count() > 0) {
        // For example, removing row 4 of five rows leaves four, and row 3 is selected.
        const int next = std::min(row, m_list->count() - 1);
        m_list->setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
    }
    updateOrderButtons();
}

void FilterPage::addListShortcuts()
{
    const auto onList = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, m_list);
        // WidgetShortcut makes these keys act only while the list has focus, so Delete and Return
        // elsewhere are left alone.
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    onList(QKeySequence(Qt::ALT | Qt::Key_Up), [this] { moveSelectedFilter(-1); });
    onList(QKeySequence(Qt::ALT | Qt::Key_Down), [this] { moveSelectedFilter(1); });
    onList(QKeySequence(Qt::Key_Delete), [this] { removeSelectedFilterCommand(); });
    onList(QKeySequence(Qt::Key_Return), [this] { editSelectedFilter(); });
    onList(QKeySequence(Qt::Key_Enter), [this] { editSelectedFilter(); });
    onList(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { duplicateSelectedFilter(); });
}

void FilterPage::updateOrderButtons()
{
    const int row = m_list->currentRow();
    m_up->setEnabled(row > 0);
    // With no current row (-1) both buttons are disabled; Down is disabled on the last row.
    m_down->setEnabled(row >= 0 && row < m_list->count() - 1);
}

void FilterPage::moveSelectedFilter(int step)
{
    const int row = m_list->currentRow();
    QList<FilterEntry>& chain = m_window->chain();
    const int to = row + step;
    // For example, row 0 with step -1 gives a target of -1, and nothing moves.
    if (row < 0 || row >= chain.size() || to < 0 || to >= chain.size())
        return;
    chain.move(row, to);
    chainReordered(to, false);
}

void FilterPage::duplicateSelectedFilter()
{
    const int row = m_list->currentRow();
    QList<FilterEntry>& chain = m_window->chain();
    if (row < 0 || row >= chain.size())
        return;
    // The copy, tick included, goes right below the original and becomes the selected row.
    chain.insert(row + 1, chain[row]);
    chainReordered(row + 1, false);
}

void FilterPage::onEntryDragged(int from, int to)
{
    QList<FilterEntry>& chain = m_window->chain();
    // A drop on its own place, or outside the chain's range, changes nothing.
    if (from < 0 || from >= chain.size() || to < 0 || to >= chain.size() || from == to)
        return;
    chain.move(from, to);
    chainReordered(to, true);
}

void FilterPage::chainReordered(int row, bool listMoved)
{
    // a drag has moved the list's row itself; the other commands show the
    // chain again
    if (!listMoved)
        refreshChainList();
    // Selecting the row comes after the rebuild, since clearing the list drops the selection.
    m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    updateOrderButtons();
    m_window->setModified(true);
    updateChainPreview();
}

QSize FilterPage::chainResultSize() const
{
    // An empty size when the viewer shows no image.
    return m_viewer->hasImage() ? m_viewer->imageSize() : QSize();
}

void FilterPage::refreshChainList()
{
    // Blocked so that setting each tick while rebuilding does not reach onItemChanged.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const FilterEntry& entry : std::as_const(m_window->chain())) {
        auto* item = new QListWidgetItem(filterCaption(entry.displayName));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
        m_list->addItem(item);
    }
    updateOrderButtons();
}

void FilterPage::onItemChanged(QListWidgetItem* item)
{
    const int row = m_list->row(item);
    QList<FilterEntry>& chain = m_window->chain();
    if (row < 0 || row >= chain.size())
        return;
    const bool ticked = item->checkState() == Qt::Checked;
    // An itemChanged that leaves the tick as it was, such as a text change, does nothing.
    if (chain[row].ticked == ticked)
        return;
    chain[row].ticked = ticked;
    // the project keeps the tick: a change of the job (and a step to undo)
    if (!isSkip) {
        m_window->setModified(true);
        updateChainPreview();
    }
}

// --- commands ---------------------------------------------------------------------------

void FilterPage::showFilterMenu(const QPoint& globalPos)
{
    // Without a photo, every group is disabled, but the menu still opens.
    const bool havePhoto = m_photos->count() > 0;
    for (QMenu* group : std::as_const(m_groups))
        group->menuAction()->setEnabled(havePhoto);
    m_filterMenu->popup(globalPos);
}

void FilterPage::addFilter(FilterKind kind)
{
    const FilterKindInfo& info = filterInfo(kind);
    // No value means the editor was cancelled, or no default could be made, and nothing is added.
    const std::optional<QString> value = openFilterEditor(kind, false);
    if (!value)
        return;
    // isSkip stops the new entry's tick from previewing inside addFilterList, so the preview
    // happens once, below.
    isSkip = true;
    addFilterList(QString::fromLatin1(info.displayName), *value);
    isSkip = false;
    m_window->setModified(true);
    updateChainPreview();
}

void FilterPage::editSelectedFilter()
{
    const int row = m_list->currentRow();
    const QList<FilterEntry>& chain = m_window->chain();
    if (chain.isEmpty() || row < 0 || row >= chain.size() || !m_list->currentItem()->isSelected())
        return;
    const FilterEntry entry = chain[row];
    // An entry whose name the catalogue does not know opens no editor.
    if (const FilterKindInfo* info = findFilterByName(entry.displayName)) {
        const std::optional<QString> value = openFilterEditor(info->kind, true, entry.value);
        // a cancelled editor, or OK on the same settings, changes nothing
        if (value && *value != entry.value) {
            isSkip = true;
            // Only the selected row's value is written; its name and tick stay.
            updateFilterList(QStringLiteral("Edit ") + entry.displayName, *value);
            isSkip = false;
            m_window->setModified(true);
            updateChainPreview();
        }
    }
}

void FilterPage::removeSelectedFilterCommand()
{
    const int row = m_list->currentRow();
    // The same guard as removeSelectedFilter, checked here so that no modification or preview
    // follows when nothing is removed.
    if (m_window->chain().isEmpty() || row < 0 || !m_list->currentItem()->isSelected())
        return;
    removeSelectedFilter();
    m_window->setModified(true);
    updateChainPreview();
}

// --- the filter editor ----------------------------------------------------------------

std::optional<QString> FilterPage::openFilterEditor(
    FilterKind kind, bool editMode, const QString& value)
{
    const QString name = filterCaption(kind);
    const QString caption = editMode ? tr("Edit %1").arg(name) : name;
    // A hook set by setFilterEditor takes precedence over the built-in defaults.
    if (m_editor)
        return m_editor(kind, editMode, caption, value);
    return defaultEditorValue(kind, editMode, value);
}

void FilterPage::setFilterEditor(FilterEditor editor)
{
    m_editor = std::move(editor);
}

std::optional<QString> FilterPage::defaultEditorValue(
    FilterKind kind, bool editMode, const QString& value)
{
    // In edit mode the value comes back unchanged, which editSelectedFilter treats as no change.
    if (editMode)
        return value;
    if (kind == FilterKind::Crop) {
        // The whole photo: an entry that changes nothing until it is edited.
        const QSize size = photoSizeForCrop();
        // For example, a 3000×2000 photo gives "0;0;3000;2000". Without a photo size the crop
        // falls through to the catalogue defaults.
        if (!size.isEmpty())
            return QStringLiteral("0;0;%1;%2").arg(size.width()).arg(size.height());
    }
    const QString defaults = defaultValueString(kind);
    // A watermark image entry needs a file; without one none is added.
    if (kind == FilterKind::WatermarkImage && defaults.section(QLatin1Char(';'), 0, 0).isEmpty())
        return std::nullopt;
    return defaults;
}

QList<FilterEntry> FilterPage::entriesBefore(bool editMode) const
{
    const QList<FilterEntry>& chain = m_window->chain();
    // Adding sees the whole chain; editing sees the entries above the current row. For example row
    // 2 gives entries 0 and 1, and row -1 clamps to an empty list.
    if (!editMode)
        return chain;
    return chain.mid(0, std::clamp(m_list->currentRow(), 0, int(chain.size())));
}

QSize FilterPage::photoSizeForCrop()
{
    const QString path = previewPath();
    if (path.isEmpty())
        return {};
    // The size kept from the last preview of this path saves reading the file again.
    if (path == m_shownPath && !m_photoSize.isEmpty())
        return m_photoSize;
    // The header only: no pixels are decoded.
    const Result<imaging::PhotoFacts> facts = imaging::inspectPhoto(path);
    return facts ? facts->size : QSize();
}

// --- the preview photo ---------------------------------------------------------------------

void FilterPage::updatePhotoPreviewCombo()
{
    {
        // Blocked so that replacing the list and picking the first photo do not each call
        // onPreviewPhotoChanged; it is called once at the end.
        const QSignalBlocker block(m_photos);
        const PhotoListModel* photos = m_window->photoModel();
        QStringList paths;
        paths.reserve(photos->entries().size());
        for (const PhotoEntry& entry : photos->entries())
            paths.append(entry.path);
        m_photoPaths->setStringList(paths);
        if (m_photos->count() > 0)
            m_photos->setCurrentIndex(0);
    }
    if (m_photos->count() == 0) {
        // No photo left: a removed photo's preview must not stay behind.
        clearChainPreview();
    }
    onPreviewPhotoChanged();
}

void FilterPage::onPreviewPhotoChanged()
{
    const int count = m_photos->count();
    const int index = m_photos->currentIndex();
    // With no photo the arrows are disabled and the window is told of no photo, with index 0.
    if (count == 0 || index < 0) {
        m_previous->setEnabled(false);
        m_next->setEnabled(false);
        m_photos->setToolTip(QString());
        m_window->setPreviewPhoto(QString(), 0);
        return;
    }
    // A long path does not fit the box; the tool tip shows all of it.
    m_photos->setToolTip(previewPath());
    m_previous->setEnabled(index != 0);
    m_next->setEnabled(index != count - 1);
    // The window gets a one-based index: the first photo is 1.
    m_window->setPreviewPhoto(previewPath(), index + 1);
    updateChainPreview();
}

QString FilterPage::previewPath() const
{
    if (m_photos->count() == 0)
        return {};
    return pathOfItem(m_photos->currentIndex());
}

QString FilterPage::pathOfItem(int index) const
{
    const QString path = m_photos->itemText(index);
    // Leading spaces of the item's text are dropped; for example "  /a/b.jpg" gives "/a/b.jpg".
    const auto first = std::find_if(path.cbegin(), path.cend(), [](QChar c) { return c != u' '; });
    return path.mid(first - path.cbegin());
}

// --- the chain preview --------------------------------------------------------------------

void FilterPage::updateChainPreview()
{
    loadChainPreviewPhoto();
}

void FilterPage::loadChainPreviewPhoto()
{
    if (m_photos->count() == 0) {
        // Nothing to preview on: the viewer stays empty.
        clearChainPreview();
        Q_EMIT chainPreviewShown();
        return;
    }
    const QList<FilterEntry>& chain = m_window->chain();
    // The bar runs from 0 to the number of entries, matching the done counts of the progress
    // signal. The status text is saved only when the bar is first shown, so a request made during
    // another one does not save "Updating preview..." as the text to restore.
    if (!chain.isEmpty()) {
        QProgressBar* bar = m_window->progressBar();
        QLabel* status = m_window->statusLabel();
        if (!m_progressShown) {
            m_savedStatus = status->text();
            m_progressShown = true;
        }
        status->setText(updatingPreviewText());
        bar->setRange(0, static_cast<int>(chain.size()));
        bar->setValue(0);
        bar->show();
    } else {
        // An empty chain shows no progress bar.
        finishProgress();
    }
    // The photo shown stays until the new preview replaces it.
    m_pendingTicket = m_previewer->request(previewPath(), chain, renderingSize());
}

void FilterPage::onPreviewProgress(quint64 ticket, int done)
{
    // Progress of a superseded ticket, or after the bar is hidden, is ignored.
    if (ticket == m_pendingTicket && m_progressShown)
        m_window->progressBar()->setValue(done);
}

void FilterPage::showChainPreview(
    quint64 ticket, const QString& path, const ChainPreviewResult& result)
{
    // Only the pending ticket is shown. It is reset to 0 once the exact result arrives, so any
    // later result for it is dropped.
    if (ticket != m_pendingTicket)
        return;
    // The ticket stays pending and the bar stays up, because the exact result is still to come.
    if (!result.exact && result.opened) {
        // The quick look, on a display-size copy; the exact one follows.
        m_photoSize = result.photoSize;
        m_shownPath = path;
        applyZoomChoice();
        m_viewer->displayImage(result.image, result.fullSize);
        m_viewer->markStep(false);
        return;
    }
    m_pendingTicket = 0;
    finishProgress();
    // A result that is not opened ends the request just as an exact one does.
    if (!result.opened) {
        // A photo that cannot be read or filtered leaves the viewer empty,
        // with the reason in its middle.
        m_viewer->showMessage(result.error);
        m_photoSize = QSize();
        m_shownPath.clear();
    } else {
        m_photoSize = result.photoSize;
        m_shownPath = path;
        applyZoomChoice();
        m_viewer->displayImage(result.image, result.fullSize);
        m_viewer->markStep(true);
        // the photos Next and Previous would show, ready ahead of time
        QStringList neighbours;
        // Next is tried first, then Previous. At index 0 of three photos only index 1 qualifies,
        // and an empty chain prefetches nothing.
        for (int index : { m_photos->currentIndex() + 1, m_photos->currentIndex() - 1 })
            if (index >= 0 && index < m_photos->count())
                neighbours << pathOfItem(index);
        if (!neighbours.isEmpty() && !m_window->chain().isEmpty())
            m_previewer->prefetch(neighbours, renderingSize());
    }
    Q_EMIT chainPreviewShown();
}

void FilterPage::clearChainPreview()
{
    // forgetPhotos also cancels the previewer, so no pending ticket is left to wait for.
    m_previewer->forgetPhotos();
    m_pendingTicket = 0;
    finishProgress();
    m_viewer->clear();
    m_photoSize = QSize();
    m_shownPath.clear();
}

void FilterPage::finishProgress()
{
    if (!m_progressShown)
        return;
    m_progressShown = false;
    m_window->progressBar()->hide();
    // The caption goes back unless something else has written the status line
    // meanwhile (another page was shown).
    QLabel* status = m_window->statusLabel();
    // The saved text comes back only while the status line still shows this page's own caption.
    if (status->text() == updatingPreviewText())
        status->setText(m_savedStatus);
}

QSize FilterPage::renderingSize() const
{
    // The viewport is measured in device pixels and doubled, then kept between 1600 and 4096 on
    // each side. For example 1000×700 at a ratio of 2 gives 4000×2800, while 500×400 at a ratio of
    // 1 gives 1600×1600.
    const QSize viewer = m_viewer->viewport()->size() * m_viewer->devicePixelRatioF();
    return QSize(kMinRendering, kMinRendering)
        .expandedTo(viewer * 2)
        .boundedTo(QSize(kMaxRendering, kMaxRendering));
}

// --- zoom ------------------------------------------------------------------------------------

bool FilterPage::isZoomFull() const
{
    return m_zoomFull->isChecked();
}

void FilterPage::setZoomFull(bool full)
{
    m_zoomFull->setChecked(full);
    m_zoomFullAspect->setChecked(!full);
    applyZoomChoice();
}

int FilterPage::zoomModeFor(int big, int small) const
{
    // A photo counts as larger when either side exceeds the viewer widget. An empty photo size
    // never does, so it gets the small mode.
    const bool larger
        = m_photoSize.width() > m_viewer->width() || m_photoSize.height() > m_viewer->height();
    return larger ? big : small;
}

void FilterPage::applyZoomChoice()
{
    // Zoom Full stretches a photo larger than the viewer, while the aspect choice fits it; a photo
    // that fits is shown at its own size either way.
    if (isZoomFull())
        setZoomMode(ImageViewer::ZoomStretch, ImageViewer::ZoomOwnSize);
    else
        setZoomMode(ImageViewer::ZoomFit, ImageViewer::ZoomOwnSize);
}

void FilterPage::setZoomMode(int big, int small)
{
    const int mode = zoomModeFor(big, small);
    m_viewer->setZoomMode(mode);
    // The mode sent with the signal is the one actually applied, after the size check.
    Q_EMIT zoomModeChanged(mode);
}

} // namespace kelbrin::gui
