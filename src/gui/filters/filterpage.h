#pragma once
// The filter page of the main window: the chain list with its add, edit,
// remove and reorder buttons and the filter menu (left), and the chain preview with its
// photo chooser and zoom menu (right).
//
// The chain itself is the main window's chain(); the list shows it and its
// check boxes change the entries' ticked flags. The preview is computed by a
// ChainPreviewer off the GUI thread: the window stays live while a large photo
// is filtered, and the newest request is the one that is shown.
#include "core/filters/catalogue.h"
#include "core/filters/filterentry.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

class QStringListModel;

namespace kelbrin::gui {

class ChainPreviewer;
class ImageViewer;
class MainWindow;
struct ChainPreviewResult;

class FilterPage : public QWidget {
    Q_OBJECT
public:
    // A child of the window's gbFilters; the window places it in that box.
    explicit FilterPage(MainWindow* window);
    ~FilterPage() override;

    // --- the chain list ---------------------------------------------------------
    // Appends a ticked entry. Callers set isSkip around the call so that the
    // new check box does not start a preview of its own.
    void addFilterList(const QString& strFiltername, const QString& strFilterValue);
    // Replaces the value string of the selected entry; the name is not used
    // (the entry keeps its display name).
    void updateFilterList(const QString& strFiltername, const QString& strFilterValue);
    // Removes the selected entry, if any.
    void removeSelectedFilter();
    // Shows the main window's chain again (after it was replaced as a whole).
    void refreshChainList();
    // While true, a changed check box starts no preview.
    bool isSkip = false;

    // --- the commands of the page ---------------------------------------------------
    // cmdAddFilter: the filter menu at `globalPos`, its groups enabled only
    // when there is a photo to preview; choosing a filter modifies the job.
    void showFilterMenu(const QPoint& globalPos);
    // A filter menu item: the editor for a new entry of `kind`; on OK the
    // entry is appended and the preview updated.
    void addFilter(FilterKind kind);
    // cmdEditFilter, cmdRemoveFilter.
    void editSelectedFilter();
    void removeSelectedFilterCommand();
    // cmdFilterUp / cmdFilterDown (and Alt+Up / Alt+Down): the selected entry
    // one place earlier (step -1) or later (+1) in the chain, still selected.
    void moveSelectedFilter(int step);
    // Ctrl+D: a copy of the selected entry right after it, selected.
    void duplicateSelectedFilter();

    // --- the filter editor ------------------------------------------------------------
    // Opens the editor for `kind` on the preview photo (previewPath(), used as
    // it is: on a case-sensitive file system an upper-cased path would name
    // another file): a new entry, or (in edit mode) the entry whose value
    // string is `value`. The caption is the display name, or "Edit " and the
    // display name. Returns the value string on OK, nothing on Cancel.
    using FilterEditor = std::function<std::optional<QString>(
        FilterKind kind, bool editMode, const QString& caption, const QString& value)>;
    std::optional<QString> openFilterEditor(
        FilterKind kind, bool editMode, const QString& value = QString());
    // Replaces the editor (the editor window, or a script in tests); an empty
    // function brings back the built-in one, which gives a new entry the
    // kind's default settings and keeps an edited entry as it is.
    void setFilterEditor(FilterEditor editor);
    // The entries the editor shows the photo after: those before the
    // selected one when it is edited, the whole chain for a new entry.
    QList<FilterEntry> entriesBefore(bool editMode) const;
    // The built-in editor's answer.
    std::optional<QString> defaultEditorValue(FilterKind kind, bool editMode, const QString& value);

    // --- the preview photo and the chain preview ---------------------------------------
    void updatePhotoPreviewCombo();
    // The preview photo, opened again, with the whole chain applied.
    void updateChainPreview();
    void clearChainPreview();
    // The chosen preview photo ("" when there is none).
    QString previewPath() const;
    // True from a preview request until its result is on screen.
    bool isPreviewUpdating() const { return m_pendingTicket != 0; }
    // The full size of the photo shown in the preview (empty when none).
    QSize previewPhotoSize() const { return m_photoSize; }

    // --- zoom -----------------------------------------------------------------------
    bool isZoomFull() const;
    void setZoomFull(bool full);
    // The zoom mode the (big, small) rule gives for the photo shown: big when
    // the photo is wider or taller than the viewer, otherwise small.
    int zoomModeFor(int big, int small) const;

    // The size of the chain's result on the preview's photo (after a crop,
    // say), before any resize; empty when none is shown.
    QSize chainResultSize() const;

Q_SIGNALS:
    // The newest preview request has been answered: its result (or an empty
    // viewer) is on screen.
    void chainPreviewShown();
    // The preview's zoom mode was set; the editor's viewers follow it.
    void zoomModeChanged(int mode);

private:
    void buildControls();
    void buildFilterMenu();
    void buildZoomMenu();
    void onPreviewPhotoChanged();
    void onItemChanged(QListWidgetItem* item);
    // An entry dragged from `from` to `to` in the list: the chain follows.
    void onEntryDragged(int from, int to);
    // After the chain's order changed: the list shows it (unless a drag has
    // moved its row already) with `row` selected, the job is modified and the
    // preview computed again.
    void chainReordered(int row, bool listMoved);
    void updateOrderButtons();
    void addListShortcuts();
    void loadChainPreviewPhoto();
    void showChainPreview(quint64 ticket, const QString& path, const ChainPreviewResult& result);
    void onPreviewProgress(quint64 ticket, int done);
    void finishProgress();
    void applyZoomChoice();
    void setZoomMode(int big, int small);
    QSize renderingSize() const;
    QSize photoSizeForCrop();
    // The path of the chooser's item (its text without the leading blanks).
    QString pathOfItem(int index) const;

    MainWindow* m_window;
    QGroupBox* m_settingsBox = nullptr;
    QGroupBox* m_previewBox = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    ImageViewer* m_viewer = nullptr;
    QComboBox* m_photos = nullptr;
    QStringListModel* m_photoPaths = nullptr; // the paths m_photos shows
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;

    QMenu* m_filterMenu = nullptr;
    QList<QMenu*> m_groups;
    QMenu* m_zoomMenu = nullptr;
    QAction* m_zoomFull = nullptr;
    QAction* m_zoomFullAspect = nullptr;

    FilterEditor m_editor;
    ChainPreviewer* m_previewer = nullptr;
    quint64 m_pendingTicket = 0;
    bool m_progressShown = false;
    QString m_savedStatus;
    QString m_shownPath;
    QSize m_photoSize;
};

} // namespace kelbrin::gui
