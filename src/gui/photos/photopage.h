#pragma once
// The photo page of the main window (gbPhoto): the photo grid with its add,
// remove and right-click menus, the preview with its zoom menu, and the five
// detail labels and the total of the focused photo.
//
// The controls are those of the main window's form, handed over by name; the
// page owns the grid's rows (model()) and reads each preview off the GUI
// thread.
#include "core/photos/photoentry.h"

#include <QObject>
#include <QSize>
#include <QStringList>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

class QTimer;

namespace kelbrin::gui {

class ImageViewer;
class MainWindow;
class PhotoGridView;
class PhotoListModel;
class PreviewLoader;
struct PhotoPreview;

class PhotoPage : public QObject {
    Q_OBJECT
public:
    // The page's controls in the window's form, under their object names.
    struct Controls {
        PhotoGridView* lvPhoto;
        ImageViewer* GdViewer1;
        QPushButton* cmdAdd;
        QPushButton* cmdRemove;
        QGroupBox* gbProperties;
        QLabel* lblName;
        QLabel* lblFormat;
        QLabel* lblSize;
        QLabel* lblDimension;
        QLabel* lblLastModified;
        QLabel* lblTotal;
    };

    // Takes over the controls and builds their menus; `window` is marked
    // modified by the commands that change the list, and owns their dialogs.
    PhotoPage(MainWindow* window, const Controls& controls);

    PhotoListModel* model() const { return m_photos; }

    // --- the list -----------------------------------------------------------------
    // Appends one row with the cell texts given (without their leading blanks).
    void addRecord(const QString& strName, const QString& strFormat, const QString& strStatus,
        const QString& strPath);
    // "Add Photo(s)": the photo file dialog.
    void addPhotosByDialog();
    // Appends photos as read from a project, in slices of time with the
    // window repainted between them, as addPhotoPaths does.
    void appendPhotos(const QList<PhotoEntry>& entries);
    // "Add Folder": the folder chooser, then addPhotosFromFolder.
    void addFolder();
    // Adds the photos directly inside `folder` (no subfolders, no hidden files),
    // in name order ignoring case. Returns false when the folder lists no file.
    bool addPhotosFromFolder(const QString& folder);
    // Files dropped on the grid, in the drop's order; a folder adds its photos.
    void addDroppedFiles(const QStringList& paths);
    // "Remove": with exactly one row, Remove All; otherwise the selected rows.
    void removeSelected();
    // The list in the order of a column's cells; a second click on the same
    // column reverses it.
    void sortByColumn(int column);
    void removeSelectedPhotos();
    // "Remove All" (no confirmation).
    void removeAll();
    // The list becomes `entries` (undo, redo); nothing happens when it holds
    // these photos already.
    void replacePhotos(const QList<PhotoEntry>& entries);
    void updateTotal();
    // Gives the first photo the focus (not the selection) when none has it.
    void focusPhotoIfNone();

    // --- details and preview -------------------------------------------------------
    // Refreshes the preview and the five detail labels for the focused row. The
    // photo is read off the GUI thread; photoDetailsShown() says when the
    // labels have their final texts.
    void setSelectedPhotoDetails();
    // Shows the selected photo's details again when a run wrote over it.
    void refreshRewrittenPhoto(const QStringList& written);
    void clearPhotoPreview();
    // The zoom choice of the preview: "Zoom Full" (true) or "Zoom Full (aspect
    // ratio)" (false, the start-up choice).
    bool isZoomFull() const;
    void setZoomFull(bool full);
    // The zoom mode the choice gives for an image of this size: 1 under
    // 210 x 210 pixels, otherwise 6 ("Zoom Full") or 2.
    static int zoomModeFor(const QSize& imageSize, bool zoomFull);
    // The full size of the photo shown in the preview (empty when none).
    QSize previewImageSize() const { return m_previewImageSize; }
    // True while a preview is being read.
    bool isPreviewLoading() const;

Q_SIGNALS:
    // Rows were added or removed: sent at once, before the details of the
    // focused photo are asked for, so that the photo choosers of the other
    // pages follow first.
    void rowsChanged();
    // The photo list changed (rows added or removed), after the page has
    // shown the change.
    void photoListChanged();
    // The detail labels and the preview show their final state.
    void photoDetailsShown();
    // "Process Photo(s)" of the grid's menu.
    void processRequested();

private:
    void addPhotoPaths(const QStringList& paths);
    void afterPhotosAdded();
    void setBareDetailCaptions();
    void setNotOpenedDetails(const PhotoEntry& entry, const QString& reason);
    void applyZoomChoice();
    // Stops the reads of the photo shown and forgets it (its picture stays).
    void forgetPreviewLoads();
    void onPreviewLoaded(quint64 ticket, const QString& path, const PhotoPreview& preview);
    void sharpenPreviewIfNeeded();
    void onSharperPreviewLoaded(quint64 ticket, const QString& path, const PhotoPreview& preview);

    MainWindow* m_window;
    const Controls ui;
    PhotoListModel* m_photos = nullptr;
    PreviewLoader* m_previewLoader = nullptr;
    PreviewLoader* m_sharpLoader = nullptr; // larger renderings for zooming in

    QMenu* m_addMenu = nullptr;
    QMenu* m_removeMenu = nullptr;
    QMenu* m_gridMenu = nullptr;
    QMenu* m_zoomMenu = nullptr;
    QAction* m_zoomFull = nullptr;
    QAction* m_zoomFullAspect = nullptr;

    quint64 m_detailsTicket = 0;
    QTimer* m_staleTimer = nullptr; // the previous photo gives way to "Opening ..."
    QString m_openingName;
    QSize m_previewImageSize;
    QString m_previewPath;
    quint64 m_sharpTicket = 0;
    QSize m_sharpRequested;
};

} // namespace kelbrin::gui
