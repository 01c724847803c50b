#include "gui/photos/photopage.h"

#include "core/photos/photopaths.h"
#include "gui/app/artwork.h"
#include "gui/app/besidethewindow.h"
#include "gui/app/lastfolders.h"
#include "gui/app/mainwindow.h"
#include "gui/dialogs/dialogs.h"
#include "gui/photos/photodetails.h"
#include "gui/photos/photogridview.h"
#include "gui/photos/photolistmodel.h"
#include "gui/viewer/imageviewer.h"
#include "gui/viewer/previewloader.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace kelbrin::gui {

namespace {

constexpr int kSmallImageLimit = 210; // below this in both directions: own size
constexpr int kPreviewRendering = 1024; // the longest side read for the preview
constexpr int kSharpestRendering = 4096; // the longest side read when zoomed in

} // namespace

PhotoPage::PhotoPage(MainWindow* window, const Controls& controls)
    : QObject(window)
    , m_window(window)
    , ui(controls)
{
    setObjectName(QStringLiteral("photoPage"));
    // The previous photo stays while the next one opens, so that moving
    // through the list does not flicker; a photo that takes longer (a large
    // HEIC) replaces it with a word that it is opening, so the old picture
    // never passes for the new one.
    m_staleTimer = new QTimer(this);
    m_staleTimer->setSingleShot(true);
    m_staleTimer->setInterval(250);
    connect(m_staleTimer, &QTimer::timeout, this, [this] {
        if (m_detailsTicket != 0)
            ui.GdViewer1->showMessage(tr("Opening %1...").arg(m_openingName));
    });
    m_photos = new PhotoListModel(this);
    ui.lvPhoto->setModel(m_photos);
    // Tab leaves the list for the next control instead of walking its cells
    ui.lvPhoto->setTabKeyNavigation(false);
    QHeaderView* header = ui.lvPhoto->horizontalHeader();
    // The designed relative widths (1920, 900, 830, 3000 twips).
    header->resizeSection(PhotoListModel::ColName, 170);
    header->resizeSection(PhotoListModel::ColFormat, 66);
    // wide enough for "100 %" beside the sign of a photo saved with a note
    const int statusWidth = ui.lvPhoto->fontMetrics().horizontalAdvance(QStringLiteral("  100 %"))
        + ui.lvPhoto->style()->pixelMetric(QStyle::PM_SmallIconSize) + 16;
    header->resizeSection(PhotoListModel::ColStatus, std::max(62, statusWidth));
    header->resizeSection(PhotoListModel::ColPath, 200);
    // A click on a column's title sorts the list by it (again: the other way);
    // the list's order is the order photos are processed and numbered in.
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &PhotoPage::sortByColumn);

    connect(ui.lvPhoto->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this] { setSelectedPhotoDetails(); });
    connect(ui.lvPhoto, &PhotoGridView::filesDropped, this, &PhotoPage::addDroppedFiles);
    connect(ui.lvPhoto, &PhotoGridView::deletePressed, this, &PhotoPage::removeSelected);
    connect(ui.lvPhoto, &PhotoGridView::rightButtonReleased, this,
        [this](const QPoint& pos) { m_gridMenu->popup(pos); });

    auto make = [this](const QString& text, const char* name) {
        auto* action = new QAction(text, m_window);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    QAction* addPhoto = make(tr("Add Photo(s)"), "mnuAddPhoto");
    QAction* addFolder = make(tr("Add Folder"), "mnuAddFolder");
    QAction* subfolders = make(tr("Include Subfolders"), "mnuIncludeSubfolders");
    subfolders->setCheckable(true);
    subfolders->setChecked(includeSubfolders());
    subfolders->setToolTip(tr("Add Folder and dropped folders take the photos of every "
                              "subfolder too"));
    connect(subfolders, &QAction::toggled, this, [](bool on) { rememberIncludeSubfolders(on); });
    QAction* removeSelected = make(tr("Remove"), "mnuRemoveSelected");
    // The key is handled by the grid; the menus only show it.
    removeSelected->setShortcut(QKeySequence(Qt::Key_Delete));
    removeSelected->setShortcutContext(Qt::WidgetShortcut);
    QAction* removeAll = make(tr("Remove All"), "mnuRemoveAll");
    QAction* process = make(tr("Process Photo(s)"), "mnuRightProcess");
    addPhoto->setIcon(artIcon(Art::Add));
    removeSelected->setIcon(artIcon(Art::Remove));
    process->setIcon(artIcon(Art::Process));
    connect(addPhoto, &QAction::triggered, this, &PhotoPage::addPhotosByDialog);
    connect(addFolder, &QAction::triggered, this, &PhotoPage::addFolder);
    connect(removeSelected, &QAction::triggered, this, &PhotoPage::removeSelected);
    connect(removeAll, &QAction::triggered, this, &PhotoPage::removeAll);
    connect(process, &QAction::triggered, this, &PhotoPage::processRequested);

    m_addMenu = new QMenu(m_window);
    m_addMenu->setObjectName(QStringLiteral("mnuADd"));
    m_addMenu->addActions({ addPhoto, addFolder, subfolders });
    ui.cmdAdd->setMenu(m_addMenu);

    m_removeMenu = new QMenu(m_window);
    m_removeMenu->setObjectName(QStringLiteral("mnuRemove"));
    m_removeMenu->addActions({ removeSelected, removeAll });
    ui.cmdRemove->setMenu(m_removeMenu);

    m_gridMenu = new QMenu(m_window);
    m_gridMenu->setObjectName(QStringLiteral("mnuRightClick"));
    m_gridMenu->addActions({ addPhoto, addFolder, subfolders });
    m_gridMenu->addSeparator();
    m_gridMenu->addActions({ removeSelected, removeAll });
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(process);

    // The preview's zoom menu.
    m_zoomMenu = new QMenu(m_window);
    m_zoomMenu->setObjectName(QStringLiteral("mnuPhotoPreviewMenu"));
    QAction* zoomIn = make(tr("Zoom In"), "mnuZoomin");
    QAction* zoomOut = make(tr("Zoom Out"), "mnuZoomOut");
    zoomIn->setIcon(artIcon(Art::ZoomIn));
    zoomOut->setIcon(artIcon(Art::ZoomOut));
    m_zoomFull = make(tr("Zoom Full"), "mnuZoomFull");
    m_zoomFullAspect = make(tr("Zoom Full (aspect ratio)"), "mnuZoomFullAspectRatio");
    m_zoomFull->setCheckable(true);
    m_zoomFullAspect->setCheckable(true);
    m_zoomFullAspect->setChecked(true);
    m_zoomMenu->addActions({ zoomIn, zoomOut });
    m_zoomMenu->addSeparator();
    m_zoomMenu->addActions({ m_zoomFull, m_zoomFullAspect });
    connect(zoomIn, &QAction::triggered, ui.GdViewer1, &ImageViewer::zoomIn);
    connect(zoomOut, &QAction::triggered, ui.GdViewer1, &ImageViewer::zoomOut);
    connect(m_zoomFull, &QAction::triggered, this, [this] { setZoomFull(true); });
    connect(m_zoomFullAspect, &QAction::triggered, this, [this] { setZoomFull(false); });
    connect(ui.GdViewer1, &ImageViewer::rightClicked, this,
        [this](const QPoint& pos) { m_zoomMenu->popup(pos); });

    // Long names and dates wrap instead of running out of the box.
    for (QLabel* label :
        { ui.lblName, ui.lblFormat, ui.lblSize, ui.lblDimension, ui.lblLastModified })
        label->setWordWrap(true);

    m_previewLoader = new PreviewLoader(this);
    connect(m_previewLoader, &PreviewLoader::loaded, this, &PhotoPage::onPreviewLoaded);
    m_sharpLoader = new PreviewLoader(this);
    connect(m_sharpLoader, &PreviewLoader::loaded, this, &PhotoPage::onSharperPreviewLoaded);
    connect(ui.GdViewer1, &ImageViewer::zoomChanged, this, &PhotoPage::sharpenPreviewIfNeeded);

    updateTotal();
    setBareDetailCaptions();
}

void PhotoPage::addRecord(const QString& strName, const QString& strFormat,
    const QString& strStatus, const QString& strPath)
{
    // The values are held bare; the grid adds its leading blanks when it shows them.
    m_photos->append(PhotoEntry { strName, strFormat, strStatus, strPath });
}

void PhotoPage::addPhotoPaths(const QStringList& paths)
{
    // Rows go in as batches: one insertion per slice of time instead of one per
    // file, with the window repainted (and the total updated) between slices.
    QList<PhotoEntry> batch;
    QElapsedTimer slice;
    slice.start();
    for (const QString& path : paths) {
        if (isAddablePhotoFile(path))
            batch.append(PhotoEntry::fromPath(path));
        if (slice.elapsed() > 40 && !batch.isEmpty()) {
            m_photos->append(batch);
            batch.clear();
            updateTotal();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            slice.restart();
        }
    }
    m_photos->append(batch);
}

void PhotoPage::appendPhotos(const QList<PhotoEntry>& entries)
{
    ui.lvPhoto->horizontalHeader()->setSortIndicatorShown(false);
    constexpr qsizetype kSlice = 5000;
    if (entries.size() <= kSlice) {
        m_photos->append(entries);
        return;
    }
    for (qsizetype from = 0; from < entries.size(); from += kSlice) {
        m_photos->append(entries.mid(from, kSlice));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void PhotoPage::sortByColumn(int column)
{
    QHeaderView* header = ui.lvPhoto->horizontalHeader();
    const Qt::SortOrder order = header->isSortIndicatorShown()
            && header->sortIndicatorSection() == column
            && header->sortIndicatorOrder() == Qt::AscendingOrder
        ? Qt::DescendingOrder
        : Qt::AscendingOrder;
    const QList<PhotoEntry> entries = m_photos->entries();
    QList<int> sorted;
    runBesideTheWindow([&] { sorted = PhotoListModel::sortedOrder(entries, column, order); });
    if (m_photos->entries().size() != entries.size())
        return; // the list changed meanwhile
    m_photos->reorder(sorted);
    header->setSortIndicator(column, order);
    header->setSortIndicatorShown(true);
    ui.lvPhoto->scrollTo(ui.lvPhoto->currentIndex());
    m_window->setModified(true);
    Q_EMIT rowsChanged();
    Q_EMIT photoListChanged();
}

void PhotoPage::afterPhotosAdded()
{
    // photos added at the end: the list is no longer in the order shown
    ui.lvPhoto->horizontalHeader()->setSortIndicatorShown(false);
    updateTotal();
    m_window->setModified(true);
    Q_EMIT rowsChanged();
    focusPhotoIfNone();
    setSelectedPhotoDetails();
    Q_EMIT photoListChanged();
}

void PhotoPage::focusPhotoIfNone()
{
    // The first photo gets the focus (not the selection), so its details show.
    QItemSelectionModel* selection = ui.lvPhoto->selectionModel();
    if (!selection->currentIndex().isValid() && m_photos->rowCount() > 0)
        selection->setCurrentIndex(m_photos->index(0, 0), QItemSelectionModel::NoUpdate);
}

void PhotoPage::addPhotosByDialog()
{
    m_window->setModified(true);
    // The dialog opens where photos were last taken from, at first in the
    // user's pictures folder.
    const QStringList files
        = dialogs().openFileNames(m_window, tr("Select Photo(s)"), lastFolder(FolderKind::Photos),
            translatedNameFilters(toQtNameFilters(photoDialogFilter())));
    if (files.isEmpty())
        return;
    rememberFolder(FolderKind::Photos, files.first());
    addPhotoPaths(files);
    afterPhotosAdded();
}

void PhotoPage::addFolder()
{
    m_window->setModified(true);
    const QString folder
        = browseForFolder(m_window, tr("Select folder"), lastFolder(FolderKind::Photos));
    if (folder.isEmpty())
        return;
    rememberFolder(FolderKind::Photos, folder);
    if (!addPhotosFromFolder(folder))
        return;
    afterPhotosAdded();
}

namespace {

// The photos of a folder (and its subfolders when so chosen), listed beside
// the window: a tree of thousands of folders takes a while.
std::optional<QStringList> listPhotosInFolder(const QString& folder)
{
    const bool subfolders = includeSubfolders();
    std::optional<QStringList> paths;
    runBesideTheWindow([&] { paths = photosInFolder(folder, subfolders); });
    return paths;
}

} // namespace

bool PhotoPage::addPhotosFromFolder(const QString& folder)
{
    const std::optional<QStringList> paths = listPhotosInFolder(folder);
    if (!paths)
        return false;
    addPhotoPaths(*paths);
    return true;
}

void PhotoPage::addDroppedFiles(const QStringList& dropped)
{
    // A dropped folder adds its photos as Add Folder does, in one batch with
    // the files dropped beside it.
    QStringList paths;
    for (const QString& path : dropped) {
        if (QFileInfo(path).isDir())
            paths << listPhotosInFolder(path).value_or(QStringList());
        else
            paths << path;
    }
    addPhotoPaths(paths);
    m_window->setModified(true);
    afterPhotosAdded();
}

void PhotoPage::removeSelected()
{
    m_window->setModified(true);
    if (m_photos->rowCount() == 1) {
        removeAll();
        return;
    }
    removeSelectedPhotos();
    updateTotal();
    m_window->setModified(true);
    Q_EMIT rowsChanged();
    setSelectedPhotoDetails();
    Q_EMIT photoListChanged();
}

void PhotoPage::removeSelectedPhotos()
{
    QList<int> rows;
    const QModelIndexList selected = ui.lvPhoto->selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex& index : selected)
        rows.append(index.row());
    m_photos->removeRowList(rows);
}

void PhotoPage::removeAll()
{
    m_photos->clear();
    Q_EMIT rowsChanged();
    setSelectedPhotoDetails();
    clearPhotoPreview();
    updateTotal();
    m_window->setModified(true);
    Q_EMIT photoListChanged();
}

void PhotoPage::replacePhotos(const QList<PhotoEntry>& entries)
{
    const QList<PhotoEntry>& now = m_photos->entries();
    const bool same = now.size() == entries.size()
        && std::equal(
            now.begin(), now.end(), entries.begin(), [](const PhotoEntry& a, const PhotoEntry& b) {
                return a.path == b.path && a.name == b.name;
            });
    if (same)
        return;
    ui.lvPhoto->horizontalHeader()->setSortIndicatorShown(false);
    m_photos->replaceAll(entries);
    if (entries.isEmpty())
        clearPhotoPreview();
    updateTotal();
    Q_EMIT rowsChanged();
    focusPhotoIfNone();
    setSelectedPhotoDetails();
    Q_EMIT photoListChanged();
}

void PhotoPage::updateTotal()
{
    ui.lblTotal->setText(tr("Total: %1").arg(m_photos->rowCount()));
}

// --- details and preview ------------------------------------------------------------

void PhotoPage::setBareDetailCaptions()
{
    ui.gbProperties->setToolTip(QString());
    ui.lblName->setText(tr("Name:"));
    ui.lblFormat->setText(tr("Format:"));
    ui.lblSize->setText(tr("Size:"));
    ui.lblDimension->setText(tr("Dimensions:"));
    ui.lblLastModified->setText(tr("Last Modified:"));
}

void PhotoPage::setNotOpenedDetails(const PhotoEntry& entry, const QString& reason)
{
    // Why the photo could not be read, for whoever hovers over the details.
    ui.gbProperties->setToolTip(reason);
    //: not available: the photo could not be read
    const QString unknown = tr("N/A");
    ui.lblName->setText(tr("Name: %1").arg(entry.name));
    ui.lblFormat->setText(tr("Format: %1").arg(unknown));
    ui.lblSize->setText(tr("Size: %1").arg(unknown));
    ui.lblDimension->setText(tr("Dimensions: %1").arg(unknown));
    ui.lblLastModified->setText(tr("Last Modified: %1").arg(unknown));
}

void PhotoPage::setSelectedPhotoDetails()
{
    if (m_photos->rowCount() == 0) {
        // No photo left: the preview of a removed photo must not stay behind.
        clearPhotoPreview();
        setBareDetailCaptions();
        Q_EMIT photoDetailsShown();
        return;
    }
    // The previous photo is let go, but stays on screen until the next one is
    // ready, so moving through the list does not flicker.
    forgetPreviewLoads();
    const QModelIndex current = ui.lvPhoto->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= m_photos->rowCount()) {
        Q_EMIT photoDetailsShown();
        return;
    }
    const PhotoEntry& entry = m_photos->entry(current.row());
    ui.lblName->setText(tr("Name: %1").arg(entry.name));
    ui.lblFormat->setText(tr("Format:"));
    ui.lblSize->setText(tr("Size:"));
    ui.lblDimension->setText(tr("Dimensions:"));
    ui.lblLastModified->setText(tr("Last Modified:"));

    const qreal dpr = ui.GdViewer1->devicePixelRatioF();
    const QSize viewer = ui.GdViewer1->viewport()->size() * dpr;
    const QSize rendering = QSize(kPreviewRendering, kPreviewRendering)
                                .expandedTo(viewer * 2)
                                .boundedTo({ 4096, 4096 });
    m_detailsTicket = m_previewLoader->request(entry.path, 0, rendering);
    m_openingName = entry.name;
    m_staleTimer->start();
}

void PhotoPage::onPreviewLoaded(quint64 ticket, const QString& path, const PhotoPreview& preview)
{
    if (ticket != m_detailsTicket)
        return;
    m_detailsTicket = 0;
    m_staleTimer->stop();
    const QModelIndex current = ui.lvPhoto->selectionModel()->currentIndex();
    if (!current.isValid() || m_photos->entry(current.row()).path != path)
        return;
    const PhotoEntry entry = m_photos->entry(current.row());
    if (!preview.opened) {
        // the reason in the viewer's middle, as the filter page shows it
        ui.GdViewer1->showMessage(preview.error);
        m_previewImageSize = QSize();
        setNotOpenedDetails(entry, preview.error);
        Q_EMIT photoDetailsShown();
        return;
    }
    ui.gbProperties->setToolTip(QString());
    m_previewImageSize = preview.fullSize;
    m_previewPath = path;
    m_sharpRequested = preview.image.size();
    applyZoomChoice();
    ui.GdViewer1->displayImage(preview.image, preview.fullSize);

    const qint64 size = preview.fileExists ? preview.fileSize : 0;
    const QString modified
        = preview.fileExists ? formatLastModified(preview.lastModified) : QString();
    ui.lblName->setText(tr("Name: %1").arg(entry.name));
    ui.lblFormat->setText(tr("Format: %1").arg(entry.format));
    ui.lblSize->setText(tr("Size: %1 KB").arg(formatSizeInKB(size)));
    ui.lblDimension->setText(
        tr("Dimensions: %1 x %2").arg(preview.fullSize.width()).arg(preview.fullSize.height()));
    ui.lblLastModified->setText(tr("Last Modified: %1").arg(modified));
    Q_EMIT photoDetailsShown();
}

void PhotoPage::forgetPreviewLoads()
{
    m_previewLoader->cancel();
    m_detailsTicket = 0;
    m_staleTimer->stop();
    m_previewImageSize = QSize();
    m_previewPath.clear();
    m_sharpLoader->cancel();
    m_sharpTicket = 0;
}

void PhotoPage::clearPhotoPreview()
{
    forgetPreviewLoads();
    ui.GdViewer1->clear();
}

void PhotoPage::sharpenPreviewIfNeeded()
{
    // Zoomed in beyond the rendering's own pixels: read a larger one, up to the
    // photo's full size, and swap it in when it is ready.
    ImageViewer* viewer = ui.GdViewer1;
    if (m_previewPath.isEmpty() || !viewer->hasImage())
        return;
    const QSize full = viewer->imageSize();
    const QSize drawn = viewer->imageRect().size() * viewer->devicePixelRatioF();
    const QSize have = viewer->image().size();
    if (drawn.width() <= have.width() * 5 / 4 || have.width() >= full.width())
        return;
    const QSize wanted
        = (drawn * 3 / 2).boundedTo(full).boundedTo(QSize(kSharpestRendering, kSharpestRendering));
    if (wanted.width() <= m_sharpRequested.width())
        return;
    m_sharpRequested = wanted;
    m_sharpTicket = m_sharpLoader->request(m_previewPath, 0, wanted);
}

void PhotoPage::onSharperPreviewLoaded(
    quint64 ticket, const QString& path, const PhotoPreview& preview)
{
    if (ticket != m_sharpTicket || path != m_previewPath || !preview.opened)
        return;
    m_sharpTicket = 0;
    ui.GdViewer1->replaceRendering(preview.image);
}

bool PhotoPage::isPreviewLoading() const
{
    return m_detailsTicket != 0;
}

bool PhotoPage::isZoomFull() const
{
    return m_zoomFull->isChecked();
}

void PhotoPage::setZoomFull(bool full)
{
    m_zoomFull->setChecked(full);
    m_zoomFullAspect->setChecked(!full);
    applyZoomChoice();
}

int PhotoPage::zoomModeFor(const QSize& imageSize, bool zoomFull)
{
    if (imageSize.width() < kSmallImageLimit && imageSize.height() < kSmallImageLimit)
        return ImageViewer::ZoomOwnSize;
    return zoomFull ? ImageViewer::ZoomStretch : ImageViewer::ZoomFit;
}

void PhotoPage::applyZoomChoice()
{
    ui.GdViewer1->setZoomMode(zoomModeFor(m_previewImageSize, isZoomFull()));
}

void PhotoPage::refreshRewrittenPhoto(const QStringList& written)
{
    // a run that wrote over the photo shown must not leave its old preview,
    // size and date on the photo page
    const QModelIndex current = ui.lvPhoto->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= m_photos->rowCount())
        return;
    const QString shown = withoutLeadingBlanks(m_photos->entry(current.row()).path);
    for (const QString& path : written) {
        if (isSameFile(path, shown)) {
            setSelectedPhotoDetails();
            return;
        }
    }
}

} // namespace kelbrin::gui
