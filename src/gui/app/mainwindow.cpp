#include "gui/app/mainwindow.h"

#include "ui_mainwindow.h"

#include "core/app/appinfo.h"
#include "core/ini/inifile.h"
#include "core/photos/photopaths.h"
#include "core/process/processingrun.h"
#include "gui/app/aboutdialog.h"
#include "gui/app/artwork.h"
#include "gui/app/jobhistory.h"
#include "gui/app/lastfolders.h"
#include "gui/dialogs/dialogs.h"
#include "gui/editor/filtereditor.h"
#include "gui/filters/filterpage.h"
#include "gui/output/outputpage.h"
#include "gui/photos/photolistmodel.h"
#include "gui/photos/photopage.h"
#include "gui/process/processwindow.h"
#include "gui/project/projectcommands.h"
#include "gui/viewer/imageviewer.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QUndoStack>
#include <QtMath>

namespace kelbrin::gui {

namespace {

// Shows a label's picture while the label has the room for it, and nothing
// when it has not: the label asks for no height of its own, so that the
// wizard steps fit a low window (a small screen, or scale 2) and the picture
// comes back when the window grows.
class PictureWhenRoom : public QObject {
public:
    PictureWhenRoom(QLabel* label, QPixmap picture)
        : QObject(label)
        , m_label(label)
        , m_picture(std::move(picture))
    {
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        // the room left in its column goes to it, the picture at its foot
        if (auto* column = qobject_cast<QBoxLayout*>(label->parentWidget()->layout()))
            column->setStretchFactor(label, 1);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        label->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void fit()
    {
        const int needed = qCeil(m_picture.deviceIndependentSize().height());
        const bool room = m_label->height() >= needed;
        if (room != !m_label->pixmap().isNull())
            m_label->setPixmap(room ? m_picture : QPixmap());
    }

    QLabel* m_label;
    QPixmap m_picture;
};

// Window geometry of the design, in pixels (15 twips each).
constexpr int kMinWidth = 800; // 12000 twips
constexpr int kMinHeight = 563; // 8445 twips
constexpr int kMinHeightVista = 592; // 8880 twips
constexpr int kVistaMargin = 9; // 130 twips

// The status line of each step (none for step 0).
const char* const kStepTexts[] = {
    "",
    QT_TRANSLATE_NOOP("kelbrin::gui::MainWindow", "Step 1. Add Photo for batch processing"),
    QT_TRANSLATE_NOOP("kelbrin::gui::MainWindow", "Step 2. Add Filters"),
    QT_TRANSLATE_NOOP("kelbrin::gui::MainWindow", "Step 3. Set Output Settings"),
    QT_TRANSLATE_NOOP("kelbrin::gui::MainWindow", "Process Now"),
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
    if (step == 0)
        return {};
    return QCoreApplication::translate("kelbrin::gui::MainWindow", kStepTexts[step]);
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
        = readSetting(QStringLiteral("WinVista"), QStringLiteral("isVista")) == QLatin1String("1");
    // The application data folder.
    setLogPath();
    // The preview fits the photo to the viewer until the zoom menu says otherwise.
    ui->GdViewer1->setZoomMode(ImageViewer::ZoomFit);
    // Icons, commands, the photo grid, the status line.
    setupIcons();
    setupStatusLine();
    setupCommands();
    setupPages();
    applyVistaLayout();
    // The caption.
    m_projectPath = QString::fromLatin1(kUntitledProject);
    setWindowTitle(windowCaption(m_projectPath));
    // Defaults, the initial job state, the photo page.
    setDefaultOutputFolder();
    setInitialJobState();
    showPhotoPage();

    // Open centred, as large as suits the screen.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // A screen smaller than the window's least size (1920 x 1080 at scale
        // 2 gives 960 x 540): the least size gives way to it, room left for
        // the title bar, so that the window can still be moved and closed.
        constexpr int kTitleRoom = 40;
        setMinimumSize(minimumSize().boundedTo(
            QSize(area.width(), std::max(200, area.height() - kTitleRoom))));
        const QSize size(
            std::min(1100, area.width() * 9 / 10), std::min(720, area.height() * 9 / 10));
        resize(size.expandedTo(minimumSize()));
        move(area.center() - rect().center());
    }
}

MainWindow::~MainWindow() = default;

// --- folders and start-up settings ---------------------------------------------

QString MainWindow::readSetting(const QString& section, const QString& key) const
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

void MainWindow::setDefaultOutputFolder()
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
    new PictureWhenRoom(ui->imgKelbrin, wizardPicture(QSize(150, 110)));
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
    m_helpLabel = new QLabel(tr("F1 Help"), this);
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

// --- pages and project commands ----------------------------------------------------

void MainWindow::setupPages()
{
    m_photoPage = new PhotoPage(this,
        { ui->lvPhoto, ui->GdViewer1, ui->cmdAdd, ui->cmdRemove, ui->gbProperties, ui->lblName,
            ui->lblFormat, ui->lblSize, ui->lblDimension, ui->lblLastModified, ui->lblTotal });
    connect(m_photoPage, &PhotoPage::processRequested, this, [this] {
        processPhotos();
        syncStepMarks();
    });

    m_filterPage = new FilterPage(this);
    m_filterPage->setFilterEditor(
        [this](FilterKind kind, bool editMode, const QString&, const QString& value) {
            return editor::openFilterEditor(this, m_filterPage, kind, editMode, value);
        });
    // The chain and its preview take the top of the page and its spare height.
    auto* layout = qobject_cast<QBoxLayout*>(ui->gbFilters->layout());
    layout->insertWidget(0, m_filterPage, 1);
    // The preview photo chooser follows the photo list at once.
    connect(
        m_photoPage, &PhotoPage::rowsChanged, m_filterPage, &FilterPage::updatePhotoPreviewCombo);

    m_outputPage = new OutputPage(this);
    m_projectCommands = std::make_unique<ProjectCommands>(*this);
}

void MainWindow::setProjectCommands(std::unique_ptr<ProjectCommands> commands)
{
    m_projectCommands = std::move(commands);
}

// --- command bar ------------------------------------------------------------------

void MainWindow::setupCommands()
{
    // the undo history follows the job from the first change the pages make
    m_history = new JobHistory(*this);
    connect(m_history, &JobHistory::modifiedChanged, this, [this](bool modified) {
        if (m_modified == modified)
            return;
        m_modified = modified;
        setWindowModified(modified);
        Q_EMIT modifiedChanged(modified);
    });
    auto make = [this](const QString& text, const char* name, const QIcon& icon,
                    const QKeySequence& shortcut = QKeySequence()) {
        auto* action = new QAction(icon, text, this);
        action->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        return action;
    };
    // A command of the menus and the tool bar; `returnsFocus` for those that
    // may show a dialog.
    auto command = [this](QAction* action, std::function<void()> run, bool returnsFocus = false) {
        connect(action, &QAction::triggered, this,
            [this, run = std::move(run), returnsFocus] { runCommand(run, returnsFocus); });
    };

    QAction* newProject
        = make(tr("&New Project"), "cmdNew", artIcon(Art::NewProject), QKeySequence::New);
    QAction* openProject
        = make(tr("&Open Project..."), "cmdOpen", artIcon(Art::OpenProject), QKeySequence::Open);
    QAction* save
        = make(tr("&Save Project"), "cmdSave", artIcon(Art::SaveProject), QKeySequence::Save);
    QAction* saveAs = make(tr("Save Project &As..."), "cmdSaveAs", artIcon(Art::SaveProjectAs),
        QKeySequence(tr("Ctrl+Shift+S")));
    QAction* outputFolder
        = make(tr("Open Output &Folder"), "cmdOpenOutputFolder", artIcon(Art::OpenFolder));
    QAction* exit = make(tr("E&xit"), "cmdExit", artIcon(Art::Exit), QKeySequence::Quit);
    QAction* step1 = make(
        tr("Step &1. Add Photos"), "cmdStep1", artIcon(Art::Photos), QKeySequence(tr("Ctrl+1")));
    QAction* step2 = make(
        tr("Step &2. Add Filters"), "cmdStep2", artIcon(Art::Filters), QKeySequence(tr("Ctrl+2")));
    QAction* step3 = make(tr("Step &3. Output Settings"), "cmdStep3", artIcon(Art::Output),
        QKeySequence(tr("Ctrl+3")));
    QAction* process = make(
        tr("&Process Photos"), "cmdProcessStep", artIcon(Art::Process), QKeySequence(tr("F5")));
    QAction* processTool = make(tr("Process"), "cmdProcessTool", artIcon(Art::Process));
    processTool->setToolTip(tr("Process Photos"));
    QAction* help = make(tr("&Help"), "cmdHelp", artIcon(Art::Help), QKeySequence(Qt::Key_F1));
    QAction* about = make(tr("&About Kelbrin Pro..."), "cmdAbout", artIcon(Art::About));

    command(
        newProject, [this] { m_projectCommands->newProject(); }, true);
    command(
        openProject, [this] { m_projectCommands->openProject(); }, true);
    command(
        save, [this] { m_projectCommands->saveProject(); }, true);
    command(
        saveAs, [this] { m_projectCommands->saveProjectAs(); }, true);
    command(outputFolder, [this] { openOutputFolder(); });
    command(exit, [this] { close(); });
    command(step1, [this] { showPhotoPage(); });
    command(step2, [this] { showFilterPage(); });
    command(step3, [this] { showOutputPage(); });
    command(
        process, [this] { processPhotos(); }, true);
    command(
        processTool, [this] { processPhotos(); }, true);
    command(help, [this] { openHelpFile(); });
    command(about, [this] { showAbout(); });

    m_stepActions = { step1, step2, step3, process };
    m_stepGroup = new QActionGroup(this);
    m_stepGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction* action : m_stepActions) {
        action->setCheckable(true);
        m_stepGroup->addAction(action);
    }

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addActions({ newProject, openProject });
    // the projects opened or saved last, read anew each time the menu opens
    QMenu* recent = file->addMenu(tr("Open &Recent"));
    recent->setObjectName(QStringLiteral("mnuRecent"));
    recent->setToolTipsVisible(true);
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        recent->clear();
        const QStringList projects = recentProjects();
        int number = 0;
        for (const QString& path : projects) {
            const QString caption = QStringLiteral("&%1 %2").arg(++number).arg(
                QFileInfo(path).fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));
            QAction* open = recent->addAction(caption);
            open->setToolTip(QDir::toNativeSeparators(path));
            connect(open, &QAction::triggered, this, [this, path] {
                runCommand([this, path] { m_projectCommands->openRecentProject(path); });
            });
        }
        if (projects.isEmpty())
            recent->addAction(tr("No recent projects"))->setEnabled(false);
        recent->addSeparator();
        QAction* clear = recent->addAction(tr("Clear the List"));
        clear->setEnabled(!projects.isEmpty());
        connect(clear, &QAction::triggered, this, [] { forgetRecentProjects(); });
    });
    file->addActions({ save, saveAs });
    file->addSeparator();
    file->addAction(outputFolder);
    file->addSeparator();
    file->addAction(exit);

    // Undo and Redo name the step they take back ("Undo Filter Chain").
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    QAction* undo = m_history->stack()->createUndoAction(this, tr("&Undo"));
    undo->setObjectName(QStringLiteral("cmdUndo"));
    undo->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = m_history->stack()->createRedoAction(this, tr("&Redo"));
    redo->setObjectName(QStringLiteral("cmdRedo"));
    redo->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    redo->setShortcuts({ QKeySequence(tr("Ctrl+Shift+Z")), QKeySequence(tr("Ctrl+Y")) });
    edit->addActions({ undo, redo });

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

    // The wizard strip runs the same commands as the Wizard menu.
    connect(ui->cmdPhoto, &QPushButton::clicked, this,
        [this] { runCommand([this] { showPhotoPage(); }); });
    connect(ui->cmdFilter, &QPushButton::clicked, this,
        [this] { runCommand([this] { showFilterPage(); }); });
    connect(ui->cmdOutput, &QPushButton::clicked, this,
        [this] { runCommand([this] { showOutputPage(); }); });
    connect(ui->cmdProcess, &QPushButton::clicked, this,
        [this] { runCommand([this] { processPhotos(); }, true); });
    connect(ui->cmdProcessNow, &QPushButton::clicked, this, [this] {
        processPhotos();
        syncStepMarks();
    });
}

void MainWindow::runCommand(const std::function<void()>& command, bool returnsFocus)
{
    command();
    // A pressed button or a ticked entry always shows the step really current,
    // whatever the command did.
    syncStepMarks();
    if (returnsFocus)
        focusCurrentPage();
}

// --- wizard pages -------------------------------------------------------------------

void MainWindow::showPhotoPage()
{
    showStep(1);
}

void MainWindow::showFilterPage()
{
    showStep(2);
}

void MainWindow::showOutputPage()
{
    showStep(3);
}

void MainWindow::showProcessStep()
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
    for (int i = 0; i < 4; ++i) {
        const bool current = (i + 1 == m_step);
        // Exclusive buttons: releasing one needs the exclusivity lifted for a moment.
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(current);
        buttons[i]->setAutoExclusive(true);
        m_stepActions[i]->setChecked(current);
    }
}

void MainWindow::openHelpFile()
{
    const QString path = helpFilePath();
    if (path.isEmpty()) {
        dialogs().message(this, QMessageBox::Information, tr("Help"),
            tr("The help pages are not installed."), QMessageBox::Ok, QMessageBox::Ok);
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

void MainWindow::openOutputFolder()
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

void MainWindow::showAbout()
{
    AboutDialog about(this);
    about.exec();
}

// --- project state --------------------------------------------------------------------

void MainWindow::setProjectPath(const QString& path)
{
    m_projectPath = path;
    setWindowTitle(windowCaption(path));
}

bool MainWindow::isModified() const
{
    return m_modified;
}

void MainWindow::setModified(bool modified)
{
    if (modified)
        m_history->record();
    else
        m_history->markSaved();
}

void MainWindow::restartHistory()
{
    m_history->restart();
}

void MainWindow::setJobState(const JobState& state)
{
    const Job& job = state.job;
    m_photoPage->replacePhotos(job.photos);
    m_chain = job.chain;
    refreshChainList();
    setWholeJobSettings(job.settings);
    showOutput(state.shownOutput);
    ui->txtOutputFolder->setText(
        QDir::toNativeSeparators(job.settings.outputAt(m_shownOutput).folder.path));
}

QGroupBox* MainWindow::filterPageBox() const
{
    return ui->gbFilters;
}

QGroupBox* MainWindow::outputPageBox() const
{
    return ui->gbOutput;
}

PhotoListModel* MainWindow::photoModel() const
{
    return m_photoPage->model();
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

// --- the job and its run -------------------------------------------------------------

Job MainWindow::currentJob() const
{
    Job job;
    job.photos = photoModel()->entries();
    job.chain = m_chain;
    job.settings = wholeJobSettings();
    job.settings.outputAt(m_shownOutput).folder.path
        = QDir::fromNativeSeparators(ui->txtOutputFolder->text().trimmed());
    return job;
}

JobSettings MainWindow::wholeJobSettings() const
{
    JobSettings whole = m_settings;
    QList<OutputSpec> all = m_outputs;
    if (all.isEmpty())
        all << m_settings.output;
    all[m_shownOutput] = m_settings.output;
    whole.output = all.takeFirst();
    whole.moreOutputs = all;
    return whole;
}

void MainWindow::setWholeJobSettings(const JobSettings& settings)
{
    m_outputs = settings.outputs();
    m_shownOutput = 0;
    m_settings = settings;
    m_settings.moreOutputs.clear();
    refreshJobControls();
    Q_EMIT outputsChanged();
}

void MainWindow::showOutput(int index)
{
    QList<OutputSpec> all = outputs();
    if (index < 0 || index >= all.size() || index == m_shownOutput)
        return;
    m_outputs = all;
    m_shownOutput = index;
    m_settings.output = m_outputs.at(index);
    refreshJobControls();
    Q_EMIT outputsChanged();
}

void MainWindow::addOutput(const OutputSpec& output)
{
    m_outputs = outputs();
    m_outputs << output;
    m_shownOutput = static_cast<int>(m_outputs.size()) - 1;
    m_settings.output = output;
    refreshJobControls();
    setModified(true);
    Q_EMIT outputsChanged();
}

void MainWindow::removeShownOutput()
{
    QList<OutputSpec> all = outputs();
    if (all.size() < 2)
        return;
    all.removeAt(m_shownOutput);
    m_outputs = all;
    m_shownOutput = std::min(m_shownOutput, static_cast<int>(all.size()) - 1);
    m_settings.output = m_outputs.at(m_shownOutput);
    refreshJobControls();
    setModified(true);
    Q_EMIT outputsChanged();
}

void MainWindow::renameShownOutput(const QString& name)
{
    if (m_settings.output.name == name)
        return;
    m_settings.output.name = name;
    setModified(true);
    Q_EMIT outputsChanged();
}

void MainWindow::processPhotos()
{
    PhotoListModel* photos = photoModel();
    if (photos->rowCount() == 0) {
        dialogs().warning(
            this, QString::fromLatin1(kProductName), tr("Please add photo for processing!"));
        showPhotoPage();
        return;
    }
    showProcessStep();
    const Job job = currentJob();
    // the output folder is made, with its parents, before the run; when it
    // cannot be made the run does not start
    if (const Outcome folder = prepareOutputFolders(job.settings); !folder) {
        dialogs().warning(this, QString::fromLatin1(kProductName), folder.reason());
        return;
    }
    ProcessWindow::Options options;
    options.logFolder = m_logFolder;
    ProcessWindow window(job, options, this);
    photos->clearStatuses();
    connect(&window, &ProcessWindow::rowStatusChanged, this,
        [photos](int row, const QString& status, const QString& reason) {
            photos->setStatus(row, status, reason);
        });
    QStringList written;
    connect(&window, &ProcessWindow::outputWritten, this,
        [&written](const QString& path) { written << path; });
    Q_EMIT processWindowOpened(&window);
    window.exec();
    m_photoPage->refreshRewrittenPhoto(written);
    // the status line tells how the run ended instead of "Process Now"
    m_statusLabel->setText(runOutcomeCaption(window.summary()));
}

void MainWindow::setPreviewPhoto(const QString& path, int position)
{
    if (m_chainPreviewPath == path && m_chainPreviewPosition == position)
        return;
    m_chainPreviewPath = path;
    m_chainPreviewPosition = position;
    Q_EMIT previewPhotoChanged(path, position);
}

void MainWindow::refreshJobControls()
{
    m_outputPage->refresh();
}

void MainWindow::refreshChainList()
{
    m_filterPage->refreshChainList();
}

void MainWindow::setInitialJobState()
{
    setWholeJobSettings(JobSettings::startupDefaults(defaultOutputFolder()));
    setProjectPath(QString::fromLatin1(kUntitledProject));
    restartHistory();
}

// --- closing ----------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closeConfirmed && m_modified) {
        // A project never saved is asked about too: closing must not lose work.
        const auto answer = dialogs().askYesNoCancel(this, QString::fromLatin1(kProductName),
            tr("Save changes to %1?").arg(shownProjectName(m_projectPath)));
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes && !m_projectCommands->saveProject()) {
            // Not saved (cancelled or failed): the window stays with the work.
            event->ignore();
            return;
        }
    }
    m_closeConfirmed = true;
    m_photoPage->clearPhotoPreview();
    m_filterPage->clearChainPreview();
    event->accept();
}

} // namespace kelbrin::gui
