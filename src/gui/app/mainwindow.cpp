#include "gui/app/mainwindow.h"

#include "ui_mainwindow.h"

#include "core/app/appinfo.h"
#include "core/ini/inifile.h"
#include "core/photos/photopaths.h"
#include "core/process/processingrun.h"
#include "gui/app/aboutdialog.h"
#include "gui/app/artwork.h"
#include "gui/app/commandids.h"
#include "gui/app/lastfolders.h"
#include "gui/dialogs/dialogs.h"
#include "gui/photos/photodetails.h"
#include "gui/photos/photolistmodel.h"
#include "gui/process/processwindow.h"
#include "gui/viewer/imageviewer.h"
#include "gui/viewer/previewloader.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>

namespace kelbrin::gui {

namespace {

// Window geometry of the design, in pixels (15 twips each).
constexpr int kMinWidth = 800; // 12000 twips
constexpr int kMinHeight = 563; // 8445 twips
constexpr int kMinHeightVista = 592; // 8880 twips
constexpr int kVistaMargin = 9; // 130 twips
constexpr int kSmallImageLimit = 210; // below this in both directions: own size
constexpr int kPreviewRendering = 1024; // the longest side read for the preview
constexpr int kSharpestRendering = 4096; // the longest side read when zoomed in

const char* const kStepTexts[] = {
    "",
    "Step 1. Add Photo for batch processing",
    "Step 2. Add Filters",
    "Step 3. Set Output Settings",
    "Process Now",
};

const char* const kWizardStyle = R"(
QFrame#PicWizard { background: white; border-right: 1px solid #d3d8de; }
QFrame#PicWizardSmall { background: #6b7480; }
QLabel#lblWizard { color: white; font-weight: bold; }
QFrame#PicWizard QPushButton {
    text-align: left; padding-left: 10px; font-weight: 600;
    border: 1px solid #cdd5de; border-radius: 5px; background: #f6f8fa; color: #1f2a36;
}
QFrame#PicWizard QPushButton:hover { background: #eaf2fb; border-color: #8fb3dc; }
QFrame#PicWizard QPushButton:checked { background: #d5e6f9; border: 1px solid #2f6fc0; }
)";

QString stepText(int step)
{
    return QString::fromLatin1(kStepTexts[step]);
}

// The file name of a project path for prompts; the path itself when it names
// no folder (the untitled project).
QString projectFileName(const QString& path)
{
    const QString name = GetFileName(path);
    return name.isEmpty() ? path : name;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : MainWindow(Options {}, parent)
{
}

MainWindow::MainWindow(const Options& options, QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<::Ui::MainWindow>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The program folder and its start-up settings.
    m_programFolder = options.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                      : options.programFolder;
    m_vista
        = ReadSetting(QStringLiteral("WinVista"), QStringLiteral("isVista")) == QLatin1String("1");
    // The application data folder.
    setLogPath();
    // The preview fits the photo to the viewer until the zoom menu says otherwise.
    ui->GdViewer1->setZoomMode(ImageViewer::ZoomFit);
    // Icons, commands, the photo grid, the status line.
    setupIcons();
    setupStatusLine();
    setupCommands();
    setupPhotoPage();
    setupFilterPage();
    setupOutputPage();
    applyVistaLayout();
    // The caption.
    m_projectPath = QString::fromLatin1(kUntitledProject);
    setWindowTitle(windowCaption(m_projectPath));
    // Defaults, the initial job state, the photo page.
    SetDefaultOutputFolder();
    SetInitialJobState();
    ShowPhotoPage();

    // Open centred, as large as suits the screen.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const QSize size(
            std::min(1100, area.width() * 9 / 10), std::min(720, area.height() * 9 / 10));
        resize(size.expandedTo(minimumSize()));
        move(area.center() - rect().center());
    }
}

MainWindow::~MainWindow() = default;

// --- folders and start-up settings ---------------------------------------------

QString MainWindow::ReadSetting(const QString& section, const QString& key) const
{
    // a missing settings.ini is no error: every setting has its default
    const IniDocument settings
        = loadIniFile(QDir(m_programFolder).filePath(QStringLiteral("settings.ini")));
    QString value = settings.value(section, key).value_or(QString());
    value.remove(QChar(0));
    // The value is read into a 100-character buffer.
    return value.left(99).trimmed();
}

void MainWindow::setLogPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    m_logFolder = QDir(base).filePath(QStringLiteral("Kelbrin"));
    // Making the folder may fail (it may exist already); nothing depends on it here.
    QDir().mkpath(m_logFolder);
    // The end-of-run sound is played from this folder; it comes from the
    // installed data the first time.
    const QString sound = QDir(m_logFolder).filePath(QStringLiteral("notify.wav"));
    if (!QFileInfo::exists(sound)) {
        const QString shipped = dataFilePath(QStringLiteral("sounds/notify.wav"));
        if (!shipped.isEmpty())
            QFile::copy(shipped, sound);
    }
}

QString MainWindow::defaultOutputFolder()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral("Kelbrin"));
}

void MainWindow::SetDefaultOutputFolder()
{
    ui->txtOutputFolder->setText(QDir::toNativeSeparators(defaultOutputFolder()));
}

// --- layout ---------------------------------------------------------------------

void MainWindow::setupIcons()
{
    setWindowIcon(bundledIcon(Art::Application));
    ui->cmdPhoto->setIcon(artIcon(Art::Photos));
    ui->cmdFilter->setIcon(artIcon(Art::Filters));
    ui->cmdOutput->setIcon(artIcon(Art::Output));
    ui->cmdProcess->setIcon(artIcon(Art::Process));
    for (QPushButton* button : { ui->cmdPhoto, ui->cmdFilter, ui->cmdOutput, ui->cmdProcess })
        button->setIconSize(QSize(32, 32));
    ui->cmdAdd->setIcon(artIcon(Art::Add));
    ui->cmdRemove->setIcon(artIcon(Art::Remove));
    ui->cmdAdd->setIconSize(QSize(14, 14));
    ui->cmdRemove->setIconSize(QSize(14, 14));
    ui->cmdProcessNow->setIcon(artIcon(Art::Process));
    ui->cmdProcessNow->setIconSize(QSize(16, 16));

    ui->PicWizard->setStyleSheet(QString::fromLatin1(kWizardStyle));
    ui->imgKelbrin->setPixmap(wizardPicture(QSize(150, 110)));
    ui->imgLogo->setPixmap(logoPicture(QSize(150, 30)));
}

void MainWindow::setupStatusLine()
{
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("lblStatus"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setMaximumWidth(300);
    m_progress->hide();
    m_helpLabel = new QLabel(QStringLiteral("F1 Help"), this);
    m_helpLabel->setObjectName(QStringLiteral("lblHelp"));
    statusBar()->addWidget(m_statusLabel, 1);
    statusBar()->addWidget(m_progress);
    statusBar()->addPermanentWidget(m_helpLabel);
    statusBar()->setSizeGripEnabled(true);
}

void MainWindow::applyVistaLayout()
{
    // The wider frame of that layout takes its room from the pages.
    setMinimumSize(kMinWidth, m_vista ? kMinHeightVista : kMinHeight);
    if (m_vista) {
        QMargins margins = ui->layPages->contentsMargins();
        margins.setRight(margins.right() + kVistaMargin);
        margins.setBottom(margins.bottom() + kVistaMargin);
        ui->layPages->setContentsMargins(margins);
    }
}

// --- command bar ------------------------------------------------------------------

void MainWindow::setupCommands()
{
    auto make = [this](int id, const QString& text, const char* name, const QIcon& icon = QIcon(),
                    const QKeySequence& shortcut = QKeySequence()) {
        auto* action = new QAction(icon, text, this);
        action->setObjectName(QLatin1String(name));
        action->setData(id);
        action->setProperty(kCommandIdProperty, id);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        return action;
    };

    QAction* newProject
        = make(ID_NEW, tr("&New Project"), "cmdNew", artIcon(Art::NewProject), QKeySequence::New);
    QAction* openProject = make(
        ID_OPEN, tr("&Open Project..."), "cmdOpen", artIcon(Art::OpenProject), QKeySequence::Open);
    QAction* save = make(
        ID_SAVE, tr("&Save Project"), "cmdSave", artIcon(Art::SaveProject), QKeySequence::Save);
    QAction* saveAs = make(ID_SAVE_AS, tr("Save Project &As..."), "cmdSaveAs",
        artIcon(Art::SaveProjectAs), QKeySequence(tr("Ctrl+Shift+S")));
    QAction* outputFolder = make(ID_OPEN_OUTPUT_FOLDER, tr("Open Output &Folder"),
        "cmdOpenOutputFolder", artIcon(Art::OpenFolder));
    QAction* exit = make(ID_EXIT, tr("E&xit"), "cmdExit", artIcon(Art::Exit), QKeySequence::Quit);
    QAction* step1 = make(ID_STEP_PHOTOS, tr("Step &1. Add Photos"), "cmdStep1",
        artIcon(Art::Photos), QKeySequence(tr("Ctrl+1")));
    QAction* step2 = make(ID_STEP_FILTERS, tr("Step &2. Add Filters"), "cmdStep2",
        artIcon(Art::Filters), QKeySequence(tr("Ctrl+2")));
    QAction* step3 = make(ID_STEP_OUTPUT, tr("Step &3. Output Settings"), "cmdStep3",
        artIcon(Art::Output), QKeySequence(tr("Ctrl+3")));
    QAction* process = make(ID_PROCESS, tr("&Process Photos"), "cmdProcessStep",
        artIcon(Art::Process), QKeySequence(tr("F5")));
    QAction* processTool
        = make(ID_PROCESS_TOOLBAR, tr("Process"), "cmdProcessTool", artIcon(Art::Process));
    processTool->setToolTip(tr("Process Photos"));
    QAction* help
        = make(ID_HELP, tr("&Help"), "cmdHelp", artIcon(Art::Help), QKeySequence(Qt::Key_F1));
    QAction* about = make(ID_ABOUT, tr("&About Kelbrin Pro..."), "cmdAbout", artIcon(Art::About));

    m_stepGroup = new QActionGroup(this);
    m_stepGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction* action : { step1, step2, step3, process }) {
        action->setCheckable(true);
        m_stepGroup->addAction(action);
    }

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addActions({ newProject, openProject, save, saveAs });
    file->addSeparator();
    file->addAction(outputFolder);
    file->addSeparator();
    file->addAction(exit);

    QMenu* steps = menuBar()->addMenu(tr("&Wizard"));
    steps->setObjectName(QStringLiteral("mnuWizard"));
    steps->addActions({ step1, step2, step3 });
    steps->addSeparator();
    steps->addAction(process);

    QMenu* helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->setObjectName(QStringLiteral("mnuHelp"));
    helpMenu->addAction(help);
    helpMenu->addSeparator();
    helpMenu->addAction(about);

    QToolBar* tools = addToolBar(tr("Commands"));
    tools->setObjectName(QStringLiteral("CommandBar"));
    tools->setMovable(false);
    tools->setIconSize(QSize(22, 22));
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tools->addActions({ newProject, openProject, save });
    tools->addSeparator();
    tools->addAction(processTool);
    tools->addAction(outputFolder);
    tools->addSeparator();
    tools->addAction(help);
    // Short words under the tool bar's pictures.
    newProject->setIconText(tr("New"));
    openProject->setIconText(tr("Open"));
    save->setIconText(tr("Save"));
    outputFolder->setIconText(tr("Output Folder"));

    // The wizard strip.
    connect(ui->cmdPhoto, &QPushButton::clicked, this, [this] { ExecuteCommand(ID_STEP_PHOTOS); });
    connect(
        ui->cmdFilter, &QPushButton::clicked, this, [this] { ExecuteCommand(ID_STEP_FILTERS); });
    connect(ui->cmdOutput, &QPushButton::clicked, this, [this] { ExecuteCommand(ID_STEP_OUTPUT); });
    connect(ui->cmdProcess, &QPushButton::clicked, this, [this] { ExecuteCommand(ID_PROCESS); });
    connect(ui->cmdProcessNow, &QPushButton::clicked, this, [this] {
        ProcessPhotos();
        syncStepMarks();
    });
}

QAction* MainWindow::commandAction(int id) const
{
    const QList<QAction*> all = findChildren<QAction*>();
    for (QAction* action : all) {
        if (action->property(kCommandIdProperty).toInt() == id)
            return action;
    }
    return nullptr;
}

void MainWindow::ExecuteCommand(int id)
{
    switch (id) {
    case ID_HELP:
        OpenHelpFile();
        break;
    case ID_ABOUT:
        ShowAbout();
        break;
    case ID_OPEN_OUTPUT_FOLDER:
        OpenOutputFolder();
        break;
    case ID_EXIT:
        close();
        break;
    case ID_STEP_PHOTOS:
        ShowPhotoPage();
        break;
    case ID_STEP_FILTERS:
        ShowFilterPage();
        break;
    case ID_STEP_OUTPUT:
        ShowOutputPage();
        break;
    case ID_PROCESS:
    case ID_PROCESS_TOOLBAR:
        ProcessPhotos();
        break;
    case ID_NEW:
        NewProject();
        break;
    case ID_OPEN:
        OpenProject();
        break;
    case ID_SAVE:
        SaveProject();
        break;
    case ID_SAVE_AS:
        SaveProjectAs();
        break;
    default:
        break;
    }
    // A pressed button or a ticked entry always shows the step really current,
    // whatever the command did.
    syncStepMarks();
    // A command that showed a dialog gives the keyboard back to the page.
    if (id == ID_NEW || id == ID_OPEN || id == ID_SAVE || id == ID_SAVE_AS || id == ID_PROCESS
        || id == ID_PROCESS_TOOLBAR)
        focusCurrentPage();
}

// --- wizard pages -------------------------------------------------------------------

void MainWindow::ShowPhotoPage()
{
    showStep(1);
}

void MainWindow::ShowFilterPage()
{
    showStep(2);
}

void MainWindow::ShowOutputPage()
{
    showStep(3);
}

void MainWindow::ShowProcessStep()
{
    m_step = 4;
    syncStepMarks();
    m_statusLabel->setText(stepText(4));
}

void MainWindow::showStep(int step)
{
    m_step = step;
    syncStepMarks();
    m_statusLabel->setText(stepText(step));
    QGroupBox* pages[] = { ui->gbPhoto, ui->gbFilters, ui->gbOutput };
    // Hide first, so that the pages never stand side by side for a moment.
    for (int i = 0; i < 3; ++i) {
        if (i + 1 != step)
            pages[i]->hide();
    }
    pages[step - 1]->show();
    // The keyboard goes to the page, not to the button just pressed.
    focusCurrentPage();
}

void MainWindow::focusCurrentPage()
{
    // After a dialog or the loading window the window manager may leave no
    // window active, and the window's shortcuts would wait for a click.
    if (isVisible())
        activateWindow();
    QWidget* pages[] = { ui->lvPhoto, ui->gbFilters, ui->gbOutput };
    QWidget* page = pages[std::clamp(m_step, 1, 3) - 1];
    if (m_step == 2)
        if (auto* chain = page->findChild<QWidget*>(QStringLiteral("lstFilter")))
            page = chain;
    page->setFocus(Qt::OtherFocusReason);
}

void MainWindow::syncStepMarks()
{
    QPushButton* buttons[] = { ui->cmdPhoto, ui->cmdFilter, ui->cmdOutput, ui->cmdProcess };
    const int ids[] = { ID_STEP_PHOTOS, ID_STEP_FILTERS, ID_STEP_OUTPUT, ID_PROCESS };
    for (int i = 0; i < 4; ++i) {
        const bool current = (i + 1 == m_step);
        // Exclusive buttons: releasing one needs the exclusivity lifted for a moment.
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(current);
        buttons[i]->setAutoExclusive(true);
        if (QAction* action = commandAction(ids[i]))
            action->setChecked(current);
    }
}

void MainWindow::OpenHelpFile()
{
    const QString path = helpFilePath();
    if (path.isEmpty()) {
        dialogs().message(this, QMessageBox::Information, QStringLiteral("Help"),
            QStringLiteral("The help pages are not installed."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    openWithDesktop(this, DesktopOpen::WebPage, path);
}

QString MainWindow::dataFilePath(const QString& relativePath) const
{
    // Next to the executable (the build tree), then the installed data folder.
    const QDir program(m_programFolder);
    const QString candidates[] = {
        program.filePath(relativePath),
        program.filePath(QStringLiteral("../share/kelbrin/") + relativePath),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

QString MainWindow::helpFilePath() const
{
    const QString beside = dataFilePath(QStringLiteral("help.html"));
    return beside.isEmpty() ? dataFilePath(QStringLiteral("help/help.html")) : beside;
}

void MainWindow::OpenOutputFolder()
{
    const QString folder = QDir::fromNativeSeparators(ui->txtOutputFolder->text().trimmed());
    if (folder.isEmpty())
        return;
    // One level is made, as a user would with a file manager; a missing parent
    // means the folder was mistyped.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return;
    openWithDesktop(this, DesktopOpen::Folder, QFileInfo(folder).absoluteFilePath());
}

void MainWindow::ShowAbout()
{
    AboutDialog about(this);
    about.exec();
}

// --- photo page -----------------------------------------------------------------------

void MainWindow::setupPhotoPage()
{
    m_photos = new PhotoListModel(this);
    ui->lvPhoto->setModel(m_photos);
    QHeaderView* header = ui->lvPhoto->horizontalHeader();
    // The designed relative widths (1920, 900, 830, 3000 twips).
    header->resizeSection(PhotoListModel::ColName, 170);
    header->resizeSection(PhotoListModel::ColFormat, 66);
    header->resizeSection(PhotoListModel::ColStatus, 62);
    header->resizeSection(PhotoListModel::ColPath, 200);

    connect(ui->lvPhoto->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this] { SetSelectedPhotoDetails(); });
    connect(ui->lvPhoto, &PhotoGridView::filesDropped, this, &MainWindow::AddDroppedFiles);
    connect(ui->lvPhoto, &PhotoGridView::deletePressed, this, &MainWindow::RemoveSelected);
    connect(ui->lvPhoto, &PhotoGridView::rightButtonReleased, this,
        [this](const QPoint& pos) { popUp(m_gridMenu, pos); });

    auto make = [this](const QString& text, const char* name) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    QAction* addPhoto = make(tr("Add Photo(s)"), "mnuAddPhoto");
    QAction* addFolder = make(tr("Add Folder"), "mnuAddFolder");
    QAction* removeSelected = make(tr("Remove"), "mnuRemoveSelected");
    // The key is handled by the grid; the menus only show it.
    removeSelected->setShortcut(QKeySequence(Qt::Key_Delete));
    removeSelected->setShortcutContext(Qt::WidgetShortcut);
    QAction* removeAll = make(tr("Remove All"), "mnuRemoveAll");
    QAction* process = make(tr("Process Photo(s)"), "mnuRightProcess");
    addPhoto->setIcon(artIcon(Art::Add));
    removeSelected->setIcon(artIcon(Art::Remove));
    process->setIcon(artIcon(Art::Process));
    connect(addPhoto, &QAction::triggered, this, &MainWindow::AddPhotosByDialog);
    connect(addFolder, &QAction::triggered, this, &MainWindow::AddFolder);
    connect(removeSelected, &QAction::triggered, this, &MainWindow::RemoveSelected);
    connect(removeAll, &QAction::triggered, this, &MainWindow::RemoveAll);
    connect(process, &QAction::triggered, this, [this] {
        ProcessPhotos();
        syncStepMarks();
    });

    m_addMenu = new QMenu(this);
    m_addMenu->setObjectName(QStringLiteral("mnuADd"));
    m_addMenu->addActions({ addPhoto, addFolder });
    ui->cmdAdd->setMenu(m_addMenu);

    m_removeMenu = new QMenu(this);
    m_removeMenu->setObjectName(QStringLiteral("mnuRemove"));
    m_removeMenu->addActions({ removeSelected, removeAll });
    ui->cmdRemove->setMenu(m_removeMenu);

    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(QStringLiteral("mnuRightClick"));
    m_gridMenu->addActions({ addPhoto, addFolder });
    m_gridMenu->addSeparator();
    m_gridMenu->addActions({ removeSelected, removeAll });
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(process);

    // The preview's zoom menu.
    m_zoomMenu = new QMenu(this);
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
    connect(zoomIn, &QAction::triggered, ui->GdViewer1, &ImageViewer::zoomIn);
    connect(zoomOut, &QAction::triggered, ui->GdViewer1, &ImageViewer::zoomOut);
    connect(m_zoomFull, &QAction::triggered, this, [this] { setZoomFull(true); });
    connect(m_zoomFullAspect, &QAction::triggered, this, [this] { setZoomFull(false); });
    connect(ui->GdViewer1, &ImageViewer::rightClicked, this,
        [this](const QPoint& pos) { popUp(m_zoomMenu, pos); });

    // Long names and dates wrap instead of running out of the box.
    for (QLabel* label :
        { ui->lblName, ui->lblFormat, ui->lblSize, ui->lblDimension, ui->lblLastModified })
        label->setWordWrap(true);

    m_previewLoader = new PreviewLoader(this);
    connect(m_previewLoader, &PreviewLoader::loaded, this, &MainWindow::onPreviewLoaded);
    m_sharpLoader = new PreviewLoader(this);
    connect(m_sharpLoader, &PreviewLoader::loaded, this, &MainWindow::onSharperPreviewLoaded);
    connect(ui->GdViewer1, &ImageViewer::zoomChanged, this, &MainWindow::sharpenPreviewIfNeeded);

    UpdateTotal();
    setBareDetailCaptions();
}

void MainWindow::popUp(QMenu* menu, const QPoint& globalPos)
{
    menu->popup(globalPos);
}

void MainWindow::AddRecord(const QString& strName, const QString& strFormat,
    const QString& strStatus, const QString& strPath)
{
    // The values are held bare; the grid adds its leading blanks when it shows them.
    m_photos->append(PhotoEntry { strName, strFormat, strStatus, strPath });
}

void MainWindow::addPhotoPaths(const QStringList& paths)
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
            UpdateTotal();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            slice.restart();
        }
    }
    m_photos->append(batch);
}

void MainWindow::afterPhotosAdded()
{
    UpdateTotal();
    UpdatePhotoPreviewCombo();
    focusPhotoIfNone();
    SetSelectedPhotoDetails();
    Q_EMIT photoListChanged();
}

void MainWindow::focusPhotoIfNone()
{
    // The first photo gets the focus (not the selection), so its details show.
    QItemSelectionModel* selection = ui->lvPhoto->selectionModel();
    if (!selection->currentIndex().isValid() && m_photos->rowCount() > 0)
        selection->setCurrentIndex(m_photos->index(0, 0), QItemSelectionModel::NoUpdate);
}

void MainWindow::AddPhotosByDialog()
{
    setModified(true);
    // The dialog opens where photos were last taken from, at first in the
    // user's pictures folder.
    const QStringList files = dialogs().openFileNames(this, tr("Select Photo(s)"),
        lastFolder(FolderKind::Photos), toQtNameFilters(photoDialogFilter()));
    if (files.isEmpty())
        return;
    rememberFolder(FolderKind::Photos, files.first());
    addPhotoPaths(files);
    afterPhotosAdded();
}

void MainWindow::AddFolder()
{
    setModified(true);
    const QString folder
        = BrowseForFolder(this, tr("Select folder"), lastFolder(FolderKind::Photos));
    if (folder.isEmpty())
        return;
    rememberFolder(FolderKind::Photos, folder);
    if (!AddPhotosFromFolder(folder))
        return;
    afterPhotosAdded();
}

namespace {

// The photos of a folder as Add Folder takes them: files only, no
// subfolders; without QDir::Hidden and QDir::System, names starting with
// "." and special files are left out. Nothing when the folder has no file.
std::optional<QStringList> photosInFolder(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names
        = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    if (names.isEmpty())
        return std::nullopt;
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names) {
        if (IsSupportedPhoto(name))
            paths.append(dir.filePath(name));
    }
    return paths;
}

} // namespace

bool MainWindow::AddPhotosFromFolder(const QString& folder)
{
    const std::optional<QStringList> paths = photosInFolder(folder);
    if (!paths)
        return false;
    addPhotoPaths(*paths);
    return true;
}

void MainWindow::AddDroppedFiles(const QStringList& dropped)
{
    // A dropped folder adds its photos as Add Folder does, in one batch with
    // the files dropped beside it.
    QStringList paths;
    for (const QString& path : dropped) {
        if (QFileInfo(path).isDir())
            paths << photosInFolder(path).value_or(QStringList());
        else
            paths << path;
    }
    addPhotoPaths(paths);
    setModified(true);
    afterPhotosAdded();
}

void MainWindow::RemoveSelected()
{
    setModified(true);
    if (m_photos->rowCount() == 1) {
        RemoveAll();
        return;
    }
    RemoveSelectedPhotos();
    UpdateTotal();
    UpdatePhotoPreviewCombo();
    SetSelectedPhotoDetails();
    Q_EMIT photoListChanged();
}

void MainWindow::RemoveSelectedPhotos()
{
    QList<int> rows;
    const QModelIndexList selected = ui->lvPhoto->selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex& index : selected)
        rows.append(index.row());
    m_photos->removeRowList(rows);
}

void MainWindow::RemoveAll()
{
    m_photos->clear();
    UpdatePhotoPreviewCombo();
    SetSelectedPhotoDetails();
    ClearPhotoPreview();
    ClearChainPreview();
    UpdateTotal();
    setModified(true);
    Q_EMIT photoListChanged();
}

void MainWindow::UpdateTotal()
{
    ui->lblTotal->setText(QStringLiteral("Total: %1").arg(m_photos->rowCount()));
}

// --- details and preview ------------------------------------------------------------

void MainWindow::setBareDetailCaptions()
{
    ui->gbProperties->setToolTip(QString());
    ui->lblName->setText(QStringLiteral("Name:"));
    ui->lblFormat->setText(QStringLiteral("Format:"));
    ui->lblSize->setText(QStringLiteral("Size:"));
    ui->lblDimension->setText(QStringLiteral("Dimensions:"));
    ui->lblLastModified->setText(QStringLiteral("Last Modified:"));
}

void MainWindow::setNotOpenedDetails(const PhotoEntry& entry, const QString& reason)
{
    // Why the photo could not be read, for whoever hovers over the details.
    ui->gbProperties->setToolTip(reason);
    ui->lblName->setText(QStringLiteral("Name: ") + entry.name);
    ui->lblFormat->setText(QStringLiteral("Format: N/A"));
    ui->lblSize->setText(QStringLiteral("Size: N/A"));
    ui->lblDimension->setText(QStringLiteral("Dimensions: N/A"));
    ui->lblLastModified->setText(QStringLiteral("Last Modified: N/A"));
}

void MainWindow::SetSelectedPhotoDetails()
{
    if (m_photos->rowCount() == 0) {
        // No photo left: the preview of a removed photo must not stay behind.
        ClearPhotoPreview();
        setBareDetailCaptions();
        Q_EMIT photoDetailsShown();
        return;
    }
    // The previous photo is let go, but stays on screen until the next one is
    // ready, so moving through the list does not flicker.
    m_previewLoader->cancel();
    m_detailsTicket = 0;
    m_previewImageSize = QSize();
    m_previewPath.clear();
    m_sharpLoader->cancel();
    m_sharpTicket = 0;
    const QModelIndex current = ui->lvPhoto->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= m_photos->rowCount()) {
        Q_EMIT photoDetailsShown();
        return;
    }
    const PhotoEntry& entry = m_photos->entry(current.row());
    ui->lblName->setText(QStringLiteral("Name: ") + entry.name);
    ui->lblFormat->setText(QStringLiteral("Format:"));
    ui->lblSize->setText(QStringLiteral("Size:"));
    ui->lblDimension->setText(QStringLiteral("Dimensions:"));
    ui->lblLastModified->setText(QStringLiteral("Last Modified:"));

    const qreal dpr = ui->GdViewer1->devicePixelRatioF();
    const QSize viewer = ui->GdViewer1->viewport()->size() * dpr;
    const QSize rendering = QSize(kPreviewRendering, kPreviewRendering)
                                .expandedTo(viewer * 2)
                                .boundedTo({ 4096, 4096 });
    m_detailsTicket = m_previewLoader->request(entry.path, 0, rendering);
}

void MainWindow::onPreviewLoaded(quint64 ticket, const QString& path, const PhotoPreview& preview)
{
    if (ticket != m_detailsTicket)
        return;
    m_detailsTicket = 0;
    const QModelIndex current = ui->lvPhoto->selectionModel()->currentIndex();
    if (!current.isValid() || m_photos->entry(current.row()).path != path)
        return;
    const PhotoEntry entry = m_photos->entry(current.row());
    if (!preview.opened) {
        ui->GdViewer1->clear();
        m_previewImageSize = QSize();
        setNotOpenedDetails(entry, preview.error);
        Q_EMIT photoDetailsShown();
        return;
    }
    ui->gbProperties->setToolTip(QString());
    m_previewImageSize = preview.fullSize;
    m_previewPath = path;
    m_sharpRequested = preview.image.size();
    applyZoomChoice();
    ui->GdViewer1->displayImage(preview.image, preview.fullSize);

    const qint64 size = preview.fileExists ? preview.fileSize : 0;
    const QString modified
        = preview.fileExists ? formatLastModified(preview.lastModified) : QString();
    ui->lblName->setText(QStringLiteral("Name: ") + entry.name);
    ui->lblFormat->setText(QStringLiteral("Format: ") + entry.format);
    ui->lblSize->setText(QStringLiteral("Size: ") + formatSizeInKB(size) + QStringLiteral(" KB"));
    ui->lblDimension->setText(QStringLiteral("Dimensions: %1 x %2")
                                  .arg(preview.fullSize.width())
                                  .arg(preview.fullSize.height()));
    ui->lblLastModified->setText(QStringLiteral("Last Modified: ") + modified);
    Q_EMIT photoDetailsShown();
}

void MainWindow::ClearPhotoPreview()
{
    m_previewLoader->cancel();
    m_detailsTicket = 0;
    m_previewImageSize = QSize();
    m_previewPath.clear();
    m_sharpLoader->cancel();
    m_sharpTicket = 0;
    ui->GdViewer1->clear();
}

void MainWindow::sharpenPreviewIfNeeded()
{
    // Zoomed in beyond the rendering's own pixels: read a larger one, up to the
    // photo's full size, and swap it in when it is ready.
    ImageViewer* viewer = ui->GdViewer1;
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

void MainWindow::onSharperPreviewLoaded(
    quint64 ticket, const QString& path, const PhotoPreview& preview)
{
    if (ticket != m_sharpTicket || path != m_previewPath || !preview.opened)
        return;
    m_sharpTicket = 0;
    ui->GdViewer1->replaceRendering(preview.image);
}

bool MainWindow::isPreviewLoading() const
{
    return m_detailsTicket != 0;
}

bool MainWindow::isZoomFull() const
{
    return m_zoomFull->isChecked();
}

void MainWindow::setZoomFull(bool full)
{
    m_zoomFull->setChecked(full);
    m_zoomFullAspect->setChecked(!full);
    applyZoomChoice();
}

int MainWindow::zoomModeFor(const QSize& imageSize, bool zoomFull)
{
    if (imageSize.width() < kSmallImageLimit && imageSize.height() < kSmallImageLimit)
        return ImageViewer::ZoomOwnSize;
    return zoomFull ? ImageViewer::ZoomStretch : ImageViewer::ZoomFit;
}

void MainWindow::applyZoomChoice()
{
    ui->GdViewer1->setZoomMode(zoomModeFor(m_previewImageSize, isZoomFull()));
}

// --- project state --------------------------------------------------------------------

void MainWindow::setProjectPath(const QString& path)
{
    m_projectPath = path;
    setWindowTitle(windowCaption(path));
}

void MainWindow::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    setWindowModified(modified);
    Q_EMIT modifiedChanged(modified);
}

QGroupBox* MainWindow::photoPage() const
{
    return ui->gbPhoto;
}

QGroupBox* MainWindow::filterPage() const
{
    return ui->gbFilters;
}

QGroupBox* MainWindow::outputPage() const
{
    return ui->gbOutput;
}

QLineEdit* MainWindow::outputFolderEdit() const
{
    return ui->txtOutputFolder;
}

QProgressBar* MainWindow::progressBar() const
{
    return m_progress;
}

QLabel* MainWindow::statusLabel() const
{
    return m_statusLabel;
}

// --- entry points the project, process and page modules fill ---------------------

bool MainWindow::SaveProject()
{
    if (m_projectPath != QLatin1String(kUntitledProject))
        return WriteProjectFile(m_projectPath);
    return SaveProjectAs();
}

Job MainWindow::currentJob() const
{
    Job job;
    for (int row = 0; row < m_photos->rowCount(); ++row)
        job.photos << m_photos->entry(row);
    job.chain = m_chain;
    job.settings = m_settings;
    job.settings.txtOutputFolder
        = QDir::fromNativeSeparators(ui->txtOutputFolder->text().trimmed());
    return job;
}

void MainWindow::ProcessPhotos()
{
    if (m_photos->rowCount() == 0) {
        dialogs().warning(this, QString::fromLatin1(kProductName),
            QStringLiteral("Please add photo for processing!"));
        ShowPhotoPage();
        return;
    }
    ShowProcessStep();
    const Job job = currentJob();
    // the output folder is made, with its parents, before the run; when it
    // cannot be made the run does not start
    if (const Outcome folder = prepareOutputFolder(job.settings); !folder) {
        dialogs().warning(this, QString::fromLatin1(kProductName), folder.reason());
        return;
    }
    ProcessWindow::Options options;
    options.logFolder = m_logFolder;
    ProcessWindow window(job, options, this);
    m_photos->clearStatuses();
    connect(&window, &ProcessWindow::rowStatusChanged, this,
        [this](int row, const QString& status, const QString& reason) {
            m_photos->setStatus(row, status, reason);
        });
    QStringList written;
    connect(&window, &ProcessWindow::outputWritten, this,
        [&written](const QString& path) { written << path; });
    Q_EMIT processWindowOpened(&window);
    window.exec();
    refreshRewrittenPhoto(written);
}

void MainWindow::refreshRewrittenPhoto(const QStringList& written)
{
    // a run that wrote over the photo shown must not leave its old preview,
    // size and date on the photo page
    const QModelIndex current = ui->lvPhoto->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= m_photos->rowCount())
        return;
    const QString shown = withoutLeadingBlanks(m_photos->entry(current.row()).path);
    for (const QString& path : written) {
        if (isSameFile(path, shown)) {
            SetSelectedPhotoDetails();
            return;
        }
    }
}

void MainWindow::setPreviewPhoto(const QString& path, int position)
{
    if (m_chainPreviewPath == path && m_chainPreviewPosition == position)
        return;
    m_chainPreviewPath = path;
    m_chainPreviewPosition = position;
    Q_EMIT previewPhotoChanged(path, position);
}

void MainWindow::SetInitialJobState()
{
    m_settings = JobSettings::startupDefaults(defaultOutputFolder());
    refreshJobControls();
    setProjectPath(QString::fromLatin1(kUntitledProject));
    setModified(false);
}

// --- closing ----------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closeConfirmed && m_modified) {
        // A project never saved is asked about too: closing must not lose work.
        const auto answer = dialogs().askYesNoCancel(this, QString::fromLatin1(kProductName),
            QStringLiteral("Save changes to ") + projectFileName(m_projectPath) + QLatin1Char('?'));
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes && !SaveProject()) {
            // Not saved (cancelled or failed): the window stays with the work.
            event->ignore();
            return;
        }
    }
    m_closeConfirmed = true;
    ClearPhotoPreview();
    ClearChainPreview();
    event->accept();
}

} // namespace kelbrin::gui
