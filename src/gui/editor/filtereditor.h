#pragma once
// The filter editor frmPreviewFilter: a modal window in which one filter of
// the chain is set up against a live preview. The preview photo is shown
// twice, unfiltered ("Original", GdViewer1) and with the filter applied
// ("Modified", GdViewer2), above the settings panel of the filter's kind; any
// change of a setting computes the right-hand image again. OK turns the
// panel's controls into the entry's value string; Cancel and the close box
// leave the chain as it was.
//
// The caption is the mode: the display name for a new entry, "Edit " and the
// display name for an existing one. One window serves every kind; only the
// panel shown acts on the preview.
//
// The preview is computed off the GUI thread on the full-size photo (see
// EditorPreview): the window stays live, the newest settings win, and OK,
// Cancel or Reset may be pressed at any moment.
#include "core/filters/catalogue.h"
#include "core/filters/filterentry.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace kelbrin::gui {
class FilterPage;
class ImageViewer;
class MainWindow;
} // namespace kelbrin::gui

namespace kelbrin::gui::editor {

class BlackAndWhitePanel;
class BorderPanel;
class CommentPanel;
class CropPanel;
class DatePanel;
class EditorPreview;
class SettingsPanel;
class WatermarkImagePanel;
struct EditorRendering;

class FilterEditorWindow : public QDialog {
    Q_OBJECT
public:
    explicit FilterEditorWindow(QWidget* owner = nullptr);
    ~FilterEditorWindow() override;

    // Prepares the window for a new entry of `kind` on the photo at `photo`
    // ("" when the job has none), the viewers at `zoomMode`.
    void prepareNew(FilterKind kind, const QString& photo, int zoomMode);
    // Prepares it for an existing entry: the panel shows the entry's value
    // string and the preview is computed once.
    void prepareEdit(FilterKind kind, const QString& value, const QString& photo, int zoomMode);

    // --- the steps of preparing ------------------------------------------------------
    void loadDefaultPhoto(const QString& strSourcePhoto, int zoomMode);
    void fillEditorLists();
    void releasePreviewImages();
    // The filters without settings: applied once, with Reset disabled.
    void applyNoSettings();

    // The shown panel's preview procedure: its current settings applied to
    // a fresh copy of the photo.
    void updatePreview();
    // One tick of the watermark text timer Timer1: the text is drawn once it
    // has been still for a whole tick.
    void timer1Tick();
    // Both viewers follow the chain preview's zoom mode.
    void setZoomMode(int mode);
    // The chain's entries before the one edited (all of them for a new
    // entry): the pictures show the photo after them. Set before preparing.
    void setEntriesBefore(const QList<FilterEntry>& entries) { m_before = entries; }

    // --- the buttons -------------------------------------------------------------------
    void pressOk();
    void pressCancel();
    void pressReset();

    // --- state ---------------------------------------------------------------------------
    FilterKind kind() const { return m_kind; }
    bool isEditMode() const { return m_editMode; }
    SettingsPanel* currentPanel() const { return m_panel; }
    // The value string the shown panel's controls give now.
    QString valueString() const;
    // After OK: the value string to store, or nothing (Cancel, the close box,
    // or a new Watermark Image without a file).
    std::optional<QString> result() const { return m_result; }
    // True while a preview is being computed.
    bool isPreviewBusy() const;
    // Previews requested since the photo was opened.
    int previewRequests() const;
    EditorPreview* preview() const { return m_preview; }
    QTimer* textTimer() const { return m_timer; }

    // "OK" after OK, "Cancel" after Cancel; unchanged by the close box.
    QString strResponse;
    // True while the lists are filled: their changes compute nothing.
    bool isListLoading = false;
    // The watermark text seen at the last tick of the text timer.
    QString strOldComment;

Q_SIGNALS:
    // A computed preview is on the right-hand viewer.
    void modifiedShown();

protected:
    void done(int result) override;

private:
    void buildWindow();
    // The fixed size, the pictures made smaller where the screen is too low.
    void fitToScreen();
    void addPanel(SettingsPanel* panel);
    void showPanel(FilterKind kind, bool editMode);
    void onPanelChanged(SettingsPanel* panel);
    void onOpened(const EditorRendering& original);
    void onOriginalExact(const EditorRendering& original);
    // The other picture takes the zoom and the scrolled place of `from`.
    void followZoom(ImageViewer* from);
    void onPassDone(quint64 ticket, int pass, int passes);
    void onComputed(quint64 ticket, const EditorRendering& result);
    void showProgressFor(quint64 ticket);
    void hideProgress();
    SettingsPanel* panelFor(FilterKind kind) const;

    FilterKind m_kind = FilterKind::Blur;
    bool m_editMode = false;
    QString m_photo;
    bool m_loading = false;
    std::optional<QString> m_result;
    quint64 m_progressTicket = 0;

    ImageViewer* m_original = nullptr;
    ImageViewer* m_modified = nullptr;
    QList<FilterEntry> m_before;
    bool m_modifiedShowsOriginal = false;
    bool m_followingZoom = false;
    QStackedWidget* m_stack = nullptr;
    QList<SettingsPanel*> m_panels;
    SettingsPanel* m_panel = nullptr;
    CropPanel* m_crop = nullptr;
    BlackAndWhitePanel* m_blackAndWhite = nullptr;
    BorderPanel* m_border = nullptr;
    DatePanel* m_date = nullptr;
    CommentPanel* m_comment = nullptr;
    WatermarkImagePanel* m_watermarkImage = nullptr;
    QPushButton* m_reset = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
    EditorPreview* m_preview = nullptr;
};

// Opens the editor modally on the main window for a new entry of `kind` or
// (editMode) the entry whose value string is `value`, on the filter page's
// preview photo and at its zoom. Returns the value string on OK (and marks
// the job modified), nothing otherwise.
std::optional<QString> openFilterEditor(
    MainWindow* window, FilterPage* page, FilterKind kind, bool editMode, const QString& value);

} // namespace kelbrin::gui::editor
