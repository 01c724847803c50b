/*
 * Shows a photo before and after one filter entry and returns that entry's value string when OK is
 * pressed. The constructor wires EditorPreview's signals and a half-second timer, and buildWindow
 * lays out two linked viewers, a stack of settings panels and the buttons. prepareNew or
 * prepareEdit picks the panel, fills its lists and opens the photo with the entries before this
 * one; after that, each change to the shown panel calls updatePreview, which requests one
 * computation, and the on* slots paint the results that come back. Every way of closing goes
 * through done(), which lets go of the preview and keeps a result only after OK.
 */
#include "gui/editor/filtereditor.h"

#include "core/imaging/render.h"
#include "gui/app/mainwindow.h"
#include "gui/editor/choicepanels.h"
#include "gui/editor/croppanel.h"
#include "gui/editor/editorpreview.h"
#include "gui/editor/sliderpanels.h"
#include "gui/editor/textpanels.h"
#include "gui/editor/watermarkimagepanel.h"
#include "gui/filters/filtercaptions.h"
#include "gui/filters/filterpage.h"
#include "gui/viewer/imageviewer.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kelbrin::gui::editor {

namespace {

// Base size of each picture. fitToScreen may shrink it in proportion, and twice this size (times
// the pixel ratio) is the lower bound for the rendering size.
constexpr QSize kViewerSize(400, 300);
// Renderings of the photo: large enough to zoom in a little, never larger
// than this.
constexpr int kMinRendering = 1600;
constexpr int kMaxRendering = 4096;
// Comment text is previewed only once it has stayed the same over a whole tick, so typing does not
// start a computation for each key.
constexpr int kTextTimerMs = 500;

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(caption);
    // Off so that Return reaches only OK, the one default button.
    button->setAutoDefault(false);
    return button;
}

ImageViewer* makeViewer(const char* name, QWidget* parent)
{
    auto* viewer = new ImageViewer(parent);
    viewer->setObjectName(QLatin1String(name));
    viewer->setZoomMode(ImageViewer::ZoomFit);
    // A fixed size so that the dialog's fixed size, taken from sizeHint, stays valid.
    viewer->setFixedSize(kViewerSize);
    return viewer;
}

bool isNoSettings(FilterKind kind)
{
    return filterInfo(kind).layout == ValueLayout::NoSettings;
}

// The fields of an entry's value string, field 1 first. A text or path field
// that itself holds ";" (only a hand-edited project has one) keeps the
// surplus, as the appliers read it.
QStringList editorFields(FilterKind kind, const QString& value)
{
    const ValueLayout layout = filterInfo(kind).layout;
    QStringList fields = value.split(QLatin1Char(';'));
    const auto expected = static_cast<qsizetype>(layoutSpec(layout).fields.size());
    // Example with three expected fields: "a;b;c;d" splits into four, so surplus is 1;
    // fields.mid(0, 2) joins back to "a;b", and the result is "a;b", "c", "d".
    if ((layout == ValueLayout::WatermarkText || layout == ValueLayout::WatermarkImage)
        && fields.size() > expected) {
        const qsizetype surplus = fields.size() - expected;
        fields = QStringList { fields.mid(0, surplus + 1).join(QLatin1Char(';')) }
            + fields.mid(surplus + 1);
    }
    return fields;
}

} // namespace

FilterEditorWindow::FilterEditorWindow(QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmPreviewFilter"));
    setWindowTitle(tr("Preview Filter"));
    setModal(true);
    // The signals are connected before any photo is opened, so no result can arrive unheard.
    m_preview = new EditorPreview(this);
    connect(m_preview, &EditorPreview::opened, this, &FilterEditorWindow::onOpened);
    connect(m_preview, &EditorPreview::originalExact, this, &FilterEditorWindow::onOriginalExact);
    connect(m_preview, &EditorPreview::passDone, this, &FilterEditorWindow::onPassDone);
    connect(m_preview, &EditorPreview::computed, this, &FilterEditorWindow::onComputed);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kTextTimerMs);
    connect(m_timer, &QTimer::timeout, this, &FilterEditorWindow::timer1Tick);
    buildWindow();
}

FilterEditorWindow::~FilterEditorWindow()
{
    releasePreviewImages();
}

void FilterEditorWindow::buildWindow()
{
    auto* layout = new QVBoxLayout(this);

    auto* viewers = new QHBoxLayout;
    auto* originalBox = new QGroupBox(tr("Original"), this);
    originalBox->setObjectName(QStringLiteral("gbOriginal"));
    auto* modifiedBox = new QGroupBox(tr("Modified"), this);
    modifiedBox->setObjectName(QStringLiteral("gbModified"));
    m_original = makeViewer("GdViewer1", originalBox);
    m_modified = makeViewer("GdViewer2", modifiedBox);
    (new QVBoxLayout(originalBox))->addWidget(m_original);
    (new QVBoxLayout(modifiedBox))->addWidget(m_modified);
    viewers->addWidget(originalBox);
    viewers->addWidget(modifiedBox);
    layout->addLayout(viewers);
    // The wheel zooms both pictures alike (at the pointer), and they scroll
    // together; 1:1 and Fit below them.
    for (ImageViewer* picture : { m_original, m_modified }) {
        picture->setWheelZoom(true);
        // Scroll bars and zoom both call followZoom; its m_followingZoom guard stops the other
        // viewer's echo from coming back.
        connect(picture, &ImageViewer::zoomChanged, this, [this, picture] { followZoom(picture); });
        for (QScrollBar* bar : { picture->horizontalScrollBar(), picture->verticalScrollBar() })
            connect(bar, &QScrollBar::valueChanged, this, [this, picture] { followZoom(picture); });
    }

    auto* settings = new QGroupBox(tr("Settings"), this);
    settings->setObjectName(QStringLiteral("gbSettings"));
    m_stack = new QStackedWidget(settings);
    (new QVBoxLayout(settings))->addWidget(m_stack);
    // Until a filter is chosen no panel shows.
    m_stack->addWidget(new QWidget(m_stack));
    // panelFor finds panels by object name, so the order here does not matter for lookup; the
    // pointers kept in members are the panels that get lists filled or special handling.
    addPanel(new GeneralPanel(m_stack));
    addPanel(makeLevel100Panel(m_stack));
    addPanel(makeSoftenPanel(m_stack));
    addPanel(makeSwirlTwirlPanel(m_stack));
    addPanel(m_blackAndWhite = new BlackAndWhitePanel(m_stack));
    addPanel(new RotatePanel(m_stack));
    addPanel(new FlipPanel(m_stack));
    addPanel(makeWavePanel(m_stack));
    addPanel(makeHueSaturationPanel(m_stack));
    addPanel(makeColorBalancePanel(m_stack));
    addPanel(m_border = new BorderPanel(m_stack));
    addPanel(m_crop = new CropPanel(m_stack));
    addPanel(m_date = new DatePanel(m_stack));
    addPanel(m_comment = new CommentPanel(m_stack));
    addPanel(m_watermarkImage = new WatermarkImagePanel(m_stack));
    addPanel(new NoSettingsPanel(m_stack));
    layout->addWidget(settings);

    auto* buttons = new QHBoxLayout;
    m_reset = makeButton("cmdReset", tr("Reset"), this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(240);
    QSizePolicy keepPlace = m_progress->sizePolicy();
    // Hiding the bar keeps its space, so the buttons do not move when progress shows or hides.
    keepPlace.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keepPlace);
    m_progress->hide();
    m_ok = makeButton("cmdOK", tr("OK"), this);
    m_ok->setDefault(true); // Return presses OK wherever the keyboard is; Esc cancels
    m_cancel = makeButton("cmdCancel", tr("Cancel"), this);
    auto* ownSize = makeButton("cmdZoomOwnSize", tr("1:1"), this);
    ownSize->setToolTip(tr("The photo at its own size (the wheel zooms in and out)"));
    auto* fit = makeButton("cmdZoomFit", tr("Fit"), this);
    fit->setToolTip(tr("The whole photo in the picture"));
    connect(
        ownSize, &QPushButton::clicked, this, [this] { setZoomMode(ImageViewer::ZoomOwnSize); });
    connect(fit, &QPushButton::clicked, this, [this] { setZoomMode(ImageViewer::ZoomFit); });
    buttons->addWidget(m_reset);
    buttons->addSpacing(12);
    buttons->addWidget(ownSize);
    buttons->addWidget(fit);
    buttons->addSpacing(12);
    buttons->addWidget(m_progress);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_reset, &QPushButton::clicked, this, &FilterEditorWindow::pressReset);
    connect(m_ok, &QPushButton::clicked, this, &FilterEditorWindow::pressOk);
    connect(m_cancel, &QPushButton::clicked, this, &FilterEditorWindow::pressCancel);
    // Edits only start the timer; timer1Tick decides when the comment is previewed.
    connect(m_comment, &CommentPanel::textEdited, this, [this] {
        if (!m_timer->isActive())
            m_timer->start();
    });

    // A fixed size: room for the largest panel. On a screen too low for it
    // (a small one, or scale 2) the two pictures give up height, in
    // proportion, so that the whole window and its buttons stay on the
    // screen.
    fitToScreen();
}

void FilterEditorWindow::fitToScreen()
{
    QSize size = sizeHint();
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (screen) {
        constexpr int kTitleRoom = 48; // the title bar and a panel
        const QSize room = screen->availableGeometry().size() - QSize(16, kTitleRoom);
        // Half the width excess counts, since two viewers share the width, converted to height at
        // 300/400. Example: hint 900x800 with room 1264x720 gives over 80, viewer height 220 and
        // width 293.
        const int over = std::max(size.height() - room.height(),
            (size.width() - room.width() + 1) / 2 * kViewerSize.height() / kViewerSize.width());
        if (over > 0) {
            // Never below a third of the base height, even if the window still overflows.
            const int height = std::max(kViewerSize.height() / 3, kViewerSize.height() - over);
            const QSize viewer(kViewerSize.width() * height / kViewerSize.height(), height);
            for (ImageViewer* picture : { m_original, m_modified }) {
                picture->setFixedSize(viewer);
                // Layouts are activated again so that the sizeHint taken below reflects the
                // smaller pictures.
                picture->parentWidget()->layout()->activate();
                picture->parentWidget()->updateGeometry();
            }
            layout()->invalidate();
            layout()->activate();
            size = sizeHint();
        }
    }
    setFixedSize(size);
}

void FilterEditorWindow::addPanel(SettingsPanel* panel)
{
    m_stack->addWidget(panel);
    m_panels << panel;
    // The panel travels with the signal so that onPanelChanged can ignore changes from panels that
    // are not shown.
    connect(panel, &SettingsPanel::changed, this, [this, panel] { onPanelChanged(panel); });
}

SettingsPanel* FilterEditorWindow::panelFor(FilterKind kind) const
{
    const QLatin1String name(filterInfo(kind).panel);
    for (SettingsPanel* panel : m_panels) {
        if (panel->objectName() == name)
            return panel;
    }
    // No panel for the kind: callers check m_panel, and the stack keeps its empty page.
    return nullptr;
}

void FilterEditorWindow::showPanel(FilterKind kind, bool editMode)
{
    m_kind = kind;
    m_editMode = editMode;
    const QString name = filterCaption(kind);
    setWindowTitle(editMode ? tr("Edit %1").arg(name) : name);
    m_panel = panelFor(kind);
    if (m_panel)
        m_stack->setCurrentWidget(m_panel);
}

// --- preparing ---------------------------------------------------------------------------

void FilterEditorWindow::prepareNew(FilterKind kind, const QString& photo, int zoomMode)
{
    showPanel(kind, false);
    loadDefaultPhoto(photo, zoomMode);
}

void FilterEditorWindow::prepareEdit(
    FilterKind kind, const QString& value, const QString& photo, int zoomMode)
{
    // Parsed before anything loads, with a text field's surplus ";" kept in field 1.
    const QStringList fields = editorFields(kind, value);
    showPanel(kind, true);
    // The crop rectangle goes into its boxes once the photo's size is known.
    if (m_panel == m_crop)
        m_crop->loadFields(fields);
    // This runs after the crop's fields are loaded, because preparePhoto in here places them
    // against the photo's size.
    loadDefaultPhoto(photo, zoomMode);
    // A filter with no settings is computed at once with the value "0"; there are no fields to
    // load.
    if (isNoSettings(kind)) {
        applyNoSettings();
        return;
    }
    if (m_panel && m_panel != m_crop) {
        // m_loading makes onPanelChanged ignore each field as it loads; a single updatePreview
        // follows.
        m_loading = true;
        m_panel->loadFields(fields);
        m_loading = false;
    }
    updatePreview();
}

void FilterEditorWindow::loadDefaultPhoto(const QString& strSourcePhoto, int zoomMode)
{
    setZoomMode(zoomMode);
    fillEditorLists();
    // Starting the timer lets its first ticks take the comment's current text as the baseline.
    m_timer->start();
    m_photo = strSourcePhoto;
    if (strSourcePhoto.isEmpty()) {
        // No photo: empty viewers and the design values, but an edited crop
        // still shows (and keeps) its rectangle.
        if (m_panel == m_crop)
            m_crop->preparePhoto(QSize(), m_editMode);
        return;
    }
    // Clears both viewers and the progress bar; open() releases the previous session as well.
    releasePreviewImages();
    // Example: at pixel ratio 1, 800x600 expands to 1600x1600; at ratio 3, 2400x1800 stays as it
    // is; either way, nothing above 4096 per side.
    m_preview->open(strSourcePhoto,
        QSize(kMinRendering, kMinRendering)
            .expandedTo(kViewerSize * 2 * devicePixelRatioF())
            .boundedTo(QSize(kMaxRendering, kMaxRendering)),
        m_before);
    const bool after = std::any_of(
        m_before.begin(), m_before.end(), [](const FilterEntry& e) { return e.ticked; });
    m_original->parentWidget()->setToolTip(
        after ? tr("The photo after the filters above this one") : QString());
    if (m_panel == m_crop) {
        // The header gives the size at once; the pixels follow off the GUI thread.
        QSize size;
        // The size comes from inspectPhoto; if that fails it stays invalid and preparePhoto gets
        // an empty size.
        if (const Result<imaging::PhotoFacts> facts = imaging::inspectPhoto(strSourcePhoto))
            size = facts->size;
        m_crop->preparePhoto(size, m_editMode);
    }
    // A new entry with no settings gets no panel change to start it, so it is computed here.
    if (!m_editMode && isNoSettings(m_kind))
        applyNoSettings();
    if (m_kind == FilterKind::Date)
        updatePreview();
    if (m_kind == FilterKind::WatermarkImage)
        m_watermarkImage->strLastWatermarkScale = QStringLiteral("100");
}

void FilterEditorWindow::fillEditorLists()
{
    // While this flag is set, onPanelChanged ignores the changed signals that filling the lists
    // may emit.
    isListLoading = true;
    const FontNames fonts = fontNames();
    m_blackAndWhite->fillList();
    m_border->fillList();
    m_comment->fillLists(fonts);
    m_date->fillLists(fonts);
    isListLoading = false;
}

void FilterEditorWindow::releasePreviewImages()
{
    hideProgress();
    m_original->clear();
    m_modified->clear();
    m_preview->release();
}

void FilterEditorWindow::applyNoSettings()
{
    // Reset is switched off for a filter with no settings.
    m_reset->setEnabled(false);
    const quint64 ticket = m_preview->request(
        QString::fromLatin1(filterInfo(m_kind).displayName), QStringLiteral("0"));
    if (ticket != 0)
        showProgressFor(ticket);
}

void FilterEditorWindow::setZoomMode(int mode)
{
    m_original->setZoomMode(mode);
    m_modified->setZoomMode(mode);
}

// --- the preview cycle -------------------------------------------------------------------

void FilterEditorWindow::onPanelChanged(SettingsPanel* panel)
{
    // Only the shown panel's filter is previewed; list filling and an
    // entry being loaded compute nothing of their own.
    if (panel == m_panel && !isListLoading && !m_loading)
        updatePreview();
}

QString FilterEditorWindow::valueString() const
{
    return m_panel ? m_panel->valueString() : QString();
}

void FilterEditorWindow::updatePreview()
{
    // Filters with no settings are requested only through applyNoSettings.
    if (!m_panel || isNoSettings(m_kind))
        return;
    const quint64 ticket = m_preview->request(
        QString::fromLatin1(filterInfo(m_kind).displayName), m_panel->valueString());
    // Ticket 0: no photo is open, so nothing is computed and the progress bar stays as it is.
    if (ticket == 0)
        return;
    // Only panels with passes show the bar; for the others, hiding it also drops the bar of an
    // earlier request.
    if (m_panel->showsPasses())
        showProgressFor(ticket);
    else
        hideProgress();
}

void FilterEditorWindow::onOpened(const EditorRendering& original)
{
    // Without the photo, both viewers show the reason and the modified view has nothing to start
    // from.
    if (!original.ok()) {
        m_original->showMessage(original.rendered.reason());
        m_modified->showMessage(original.rendered.reason());
        return;
    }
    m_original->displayImage(original.image, original.fullSize);
    if (std::any_of(
            m_before.begin(), m_before.end(), [](const FilterEntry& e) { return e.ticked; }))
        m_original->markStep(original.exact); // the filters above, quick look first
    // The working image starts as the photo before this filter.
    m_modified->displayImage(original.image, original.fullSize);
    // Stays true until a successful result arrives, so that onOriginalExact may still replace the
    // modified view.
    m_modifiedShowsOriginal = true;
}

void FilterEditorWindow::onOriginalExact(const EditorRendering& original)
{
    // On failure the quick original stays on screen.
    if (!original.ok())
        return; // the requests say why
    m_original->displayImage(original.image, original.fullSize);
    m_original->markStep(true);
    // Once a computed result is shown, the exact original does not overwrite it.
    if (m_modifiedShowsOriginal)
        m_modified->displayImage(original.image, original.fullSize);
}

void FilterEditorWindow::followZoom(ImageViewer* from)
{
    if (m_followingZoom)
        return;
    m_followingZoom = true;
    ImageViewer* to = from == m_original ? m_modified : m_original;
    // A custom zoom copies the factor; the fit and 1:1 modes are only copied when they differ,
    // which avoids extra zoom signals.
    if (from->zoomMode() == ImageViewer::ZoomCustom)
        to->setZoomFactor(from->zoomFactor());
    else if (to->zoomMode() != from->zoomMode())
        to->setZoomMode(from->zoomMode());
    // Raw scroll values are copied; these line up when both viewers show images of the same size
    // at the same zoom.
    to->horizontalScrollBar()->setValue(from->horizontalScrollBar()->value());
    to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
    m_followingZoom = false;
}

void FilterEditorWindow::onPassDone(quint64 ticket, int pass, int passes)
{
    if (ticket == m_progressTicket && passes > 0)
        m_progress->setValue(pass * (m_progress->maximum() / passes));
}

void FilterEditorWindow::onComputed(quint64 ticket, const EditorRendering& result)
{
    if (result.ok())
        m_modifiedShowsOriginal = false;
    // A quick result returns before the progress bar is touched, so the bar keeps counting during
    // the exact step.
    if (result.ok() && !result.exact) {
        // The quick look, on a display-size copy; the exact one follows.
        m_modified->displayImage(result.image, result.fullSize);
        m_modified->markStep(false);
        return;
    }
    // Only the request the bar belongs to hides it; a newer request has already set a different
    // ticket.
    if (ticket == m_progressTicket)
        hideProgress();
    if (result.ok()) {
        m_modified->displayImage(result.image, result.fullSize);
        m_modified->markStep(true);
        Q_EMIT modifiedShown();
    } else if (!result.rendered.reason().isEmpty()) {
        // a filter that failed shows why, never the photo as if unchanged
        m_modified->showMessage(result.rendered.reason());
    }
}

void FilterEditorWindow::showProgressFor(quint64 ticket)
{
    // onPassDone compares incoming tickets with this one, so passes from older requests do not
    // move the bar.
    m_progressTicket = ticket;
    m_progress->setValue(0);
    m_progress->show();
}

void FilterEditorWindow::hideProgress()
{
    // Ticket 0 is never issued by request(), so no pass or result matches it.
    m_progressTicket = 0;
    m_progress->setValue(0);
    m_progress->hide();
}

bool FilterEditorWindow::isPreviewBusy() const
{
    return m_preview->isBusy();
}

int FilterEditorWindow::previewRequests() const
{
    return m_preview->requestCount();
}

void FilterEditorWindow::timer1Tick()
{
    const QString text = m_comment->text();
    // The first tick after a change only records the text; the preview comes on the next tick with
    // the text unchanged, 500 to 1000 ms after the last edit.
    if (text != strOldComment) {
        strOldComment = text;
        return;
    }
    m_timer->stop();
    if (m_panel == m_comment)
        updatePreview();
}

// --- the buttons ---------------------------------------------------------------------------

void FilterEditorWindow::pressOk()
{
    // Read before the release below; the panel's own values are what remain after it.
    m_result = valueString();
    // A watermark image without a file would draw nothing: no entry is added.
    if (!m_editMode && m_kind == FilterKind::WatermarkImage && m_watermarkImage->file().isEmpty())
        m_result.reset();
    releasePreviewImages();
    // done() checks this to decide whether to keep m_result.
    strResponse = QStringLiteral("OK");
    accept();
}

void FilterEditorWindow::pressCancel()
{
    releasePreviewImages();
    m_result.reset();
    strResponse = QStringLiteral("Cancel");
    reject();
}

void FilterEditorWindow::pressReset()
{
    hideProgress();
    m_loading = true;
    // Every panel is reset, not just the shown one, and m_loading keeps their changed signals from
    // requesting; one updatePreview follows.
    for (SettingsPanel* panel : std::as_const(m_panels)) {
        if (panel != m_crop)
            panel->reset();
    }
    if (m_panel == m_crop)
        m_crop->resetToPhoto();
    m_loading = false;
    updatePreview();
}

void FilterEditorWindow::done(int result)
{
    // Every way of closing (OK, Cancel, the close box, Escape) lets go of the
    // images; only OK gives a result.
    m_timer->stop();
    releasePreviewImages();
    // The close box and Escape reach done() with no "OK", so their result is dropped even if set.
    if (strResponse != QLatin1String("OK"))
        m_result.reset();
    QDialog::done(result);
}

// --- opening from the filter page ---------------------------------------------------------

std::optional<QString> openFilterEditor(
    MainWindow* window, FilterPage* page, FilterKind kind, bool editMode, const QString& value)
{
    // A local dialog: its preview and the connection below end when this function returns.
    FilterEditorWindow editor(window);
    // Set before prepare, since loadDefaultPhoto passes m_before to EditorPreview::open.
    editor.setEntriesBefore(page->entriesBefore(editMode));
    int zoom = ImageViewer::ZoomFit;
    // The editor starts with the same zoom mode as the page's own GdViewer2, or Fit when it has
    // none.
    if (const auto* chainViewer = page->findChild<ImageViewer*>(QStringLiteral("GdViewer2")))
        zoom = chainViewer->zoomMode();
    // While the editor is open, zoom changes on the page reach both of its viewers.
    QObject::connect(page, &FilterPage::zoomModeChanged, &editor, &FilterEditorWindow::setZoomMode);
    if (editMode)
        editor.prepareEdit(kind, value, page->previewPath(), zoom);
    else
        editor.prepareNew(kind, page->previewPath(), zoom);
    editor.exec();
    if (editor.strResponse == QLatin1String("OK"))
        window->setModified(true);
    // Empty unless OK was pressed, or when OK cleared it for a watermark image without a file.
    return editor.result();
}

} // namespace kelbrin::gui::editor
