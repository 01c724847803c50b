#pragma once
// frmMain: the one main window. It holds the whole job for a run of the
// application: the photo grid (photo page), the filter chain (filter page) and
// the output settings (output page), switched by the wizard strip on the left
// and the commands of the menu bar and tool bar.
//
// The project, process, filter-page and output-page commands are entry points
// here (virtual, doing nothing yet) that their own windows and modules fill.
#include "core/job/job.h"
#include "core/photos/photoentry.h"

#include <QMainWindow>
#include <QSize>

#include <memory>

class QAction;
class QDialog;
class QActionGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;

namespace Ui {
class MainWindow;
}

namespace kelbrin::gui {

class ImageViewer;
class PhotoGridView;
class PhotoListModel;
class PreviewLoader;
struct PhotoPreview;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        // The folder of "settings.ini" and the help page; the executable's
        // folder when empty.
        QString programFolder;
    };

    // Runs the load sequence: settings, data folder, icons, commands, grid,
    // caption, default output folder, initial job state, photo page. A project
    // named on the command line is opened afterwards through
    // OpenProjectFromCommandLine().
    explicit MainWindow(QWidget* parent = nullptr);
    explicit MainWindow(const Options& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- folders and start-up settings ---------------------------------------
    const QString& programFolder() const { return m_programFolder; }
    // The application data folder (sound, logs).
    const QString& strLogFolder() const { return m_logFolder; }
    // One value of "settings.ini" in the program folder, blanks trimmed; ""
    // when the file, the section or the key is missing.
    QString ReadSetting(const QString& section, const QString& key) const;
    bool isVista() const { return m_vista; }
    // Finds or makes the application data folder and remembers it.
    void setLogPath();
    // Puts the default output folder (home + "/Kelbrin") into txtOutputFolder.
    void SetDefaultOutputFolder();
    static QString defaultOutputFolder();

    // --- command bar and wizard ------------------------------------------------
    // Runs the command with the given id; an unknown id does nothing.
    void ExecuteCommand(int id);
    QAction* commandAction(int id) const;
    void ShowPhotoPage();
    void ShowFilterPage();
    void ShowOutputPage();
    // Marks the process step as the current one (cmdProcess pressed, command
    // 1055 ticked, "Process Now"); the processing run calls it when it starts.
    void ShowProcessStep();
    // 1, 2 or 3 for the page shown; 4 while the process step is marked.
    int currentStep() const { return m_step; }
    // Makes the window active and gives the keyboard to the current page's
    // main control (the photo list, the filter chain, the output page).
    void focusCurrentPage();
    void OpenHelpFile();
    void OpenOutputFolder();
    // The help page "help.html" of the application's data.
    QString helpFilePath() const;
    // A file of the application's data (help page, sound): beside the
    // executable or in the installed share/kelbrin folder; "" when missing.
    QString dataFilePath(const QString& relativePath) const;
    void ShowAbout();

    // --- photo page -------------------------------------------------------------
    PhotoListModel* photoModel() const { return m_photos; }
    // Appends one row with the cell texts given (without their leading blanks).
    void AddRecord(const QString& strName, const QString& strFormat, const QString& strStatus,
        const QString& strPath);
    // "Add Photo(s)": the photo file dialog.
    void AddPhotosByDialog();
    // "Add Folder": the folder chooser, then AddPhotosFromFolder.
    void AddFolder();
    // Adds the photos directly inside `folder` (no subfolders, no hidden files),
    // in name order ignoring case. Returns false when the folder lists no file.
    bool AddPhotosFromFolder(const QString& folder);
    // Files dropped on the grid, in the drop's order; folders are ignored.
    void AddDroppedFiles(const QStringList& paths);
    // "Remove": with exactly one row, Remove All; otherwise the selected rows.
    void RemoveSelected();
    void RemoveSelectedPhotos();
    // "Remove All" (no confirmation).
    void RemoveAll();
    void UpdateTotal();

    // --- details and preview -----------------------------------------------------
    // Refreshes the preview and the five detail labels for the focused row. The
    // photo is read off the GUI thread; photoDetailsShown() says when the
    // labels have their final texts.
    void SetSelectedPhotoDetails();
    // Shows the selected photo's details again when the run wrote over it.
    void refreshRewrittenPhoto(const QStringList& written);
    void ClearPhotoPreview();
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

    // --- project state --------------------------------------------------------
    const QString& projectPath() const { return m_projectPath; }
    // Sets the project path and the caption that shows its file name.
    void setProjectPath(const QString& path);
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // --- the job as data ---------------------------------------------------------
    // The option values of the output pages and token windows, and the filter
    // chain; the pages show and edit them.
    JobSettings& jobSettings() { return m_settings; }
    const JobSettings& jobSettings() const { return m_settings; }
    QList<FilterEntry>& chain() { return m_chain; }
    // A snapshot of the whole job, for a run or a save.
    Job currentJob() const;
    // The chain preview's chosen photo (cboPhotoPreview) and its 1-based place
    // in the list; "" and 0 when there is none. The rename preview follows it.
    const QString& previewPhotoPath() const { return m_chainPreviewPath; }
    int previewPhotoPosition() const { return m_chainPreviewPosition; }
    void setPreviewPhoto(const QString& path, int position);

    // After the job's settings or chain were replaced as a whole (start-up,
    // New, Open): the filter page and the output pages show them again.
    void refreshJobControls();
    void refreshChainList();

    // Replaces the job with a project file's content (the loading window).
    // Returns false when the file could not be read to its end.
    bool readProjectFile(const QString& path);

    // --- the pages other windows fill -----------------------------------------
    QGroupBox* photoPage() const;
    QGroupBox* filterPage() const;
    QGroupBox* outputPage() const;
    QLineEdit* outputFolderEdit() const;
    QProgressBar* progressBar() const;
    QLabel* statusLabel() const;

public Q_SLOTS:
    // Project commands (1062, 1063, 1065), filled by the project issue.
    virtual void NewProject();
    virtual void OpenProject();
    // Writes the project to `path`; false when it could not be written.
    virtual bool WriteProjectFile(const QString& path);
    // Asks for a name and writes the project; false when cancelled or failed.
    virtual bool SaveProjectAs();
    // Command 1064: writes to the project path, or Save As for a new project.
    bool SaveProject();
    // Opens the project named by the first command-line argument (quotes allowed).
    virtual void OpenProjectFromCommandLine(const QString& commandLine);
    // The process command (cmdProcess, cmdProcessNow, mnuRightProcess, 1055, 1056).
    virtual void ProcessPhotos();
    // The chain preview's photo chooser and preview (filter page).
    virtual void UpdatePhotoPreviewCombo();
    virtual void ClearChainPreview();
    // The option values of the output pages at start-up and after New.
    virtual void SetInitialJobState();

Q_SIGNALS:
    void modifiedChanged(bool modified);
    // The chain preview's photo changed (path, 1-based position).
    void previewPhotoChanged(const QString& path, int position);
    // The processing window is about to run (tests drive it through this).
    void processWindowOpened(QDialog* window);
    // The photo list changed (rows added or removed).
    void photoListChanged();
    // The detail labels and the preview show their final state.
    void photoDetailsShown();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupIcons();
    void setupCommands();
    void setupPhotoPage();
    void setupStatusLine();
    // The filter page (gui/filters) and the output page with the resize and
    // rename boxes (gui/output) build their controls into their group boxes.
    void setupFilterPage();
    void setupOutputPage();
    void applyVistaLayout();
    void showStep(int step);
    void syncStepMarks();
    void addPhotoPaths(const QStringList& paths);
    void afterPhotosAdded();
    void focusPhotoIfNone();
    void setBareDetailCaptions();
    void setNotOpenedDetails(const PhotoEntry& entry, const QString& reason);
    void applyZoomChoice();
    void onPreviewLoaded(quint64 ticket, const QString& path, const PhotoPreview& preview);
    void sharpenPreviewIfNeeded();
    void onSharperPreviewLoaded(quint64 ticket, const QString& path, const PhotoPreview& preview);
    void popUp(QMenu* menu, const QPoint& globalPos);

    std::unique_ptr<::Ui::MainWindow> ui;
    JobSettings m_settings;
    QList<FilterEntry> m_chain;
    QString m_chainPreviewPath;
    int m_chainPreviewPosition = 0;
    PhotoListModel* m_photos = nullptr;
    PreviewLoader* m_previewLoader = nullptr;
    PreviewLoader* m_sharpLoader = nullptr; // larger renderings for zooming in
    QLabel* m_statusLabel = nullptr;
    QLabel* m_helpLabel = nullptr;
    QProgressBar* m_progress = nullptr;

    QActionGroup* m_stepGroup = nullptr;
    QMenu* m_addMenu = nullptr;
    QMenu* m_removeMenu = nullptr;
    QMenu* m_gridMenu = nullptr;
    QMenu* m_zoomMenu = nullptr;
    QAction* m_zoomFull = nullptr;
    QAction* m_zoomFullAspect = nullptr;

    QString m_programFolder;
    QString m_logFolder;
    bool m_vista = false;
    int m_step = 1;
    QString m_projectPath;
    bool m_modified = false;
    bool m_closeConfirmed = false;

    quint64 m_detailsTicket = 0;
    QSize m_previewImageSize;
    QString m_previewPath;
    quint64 m_sharpTicket = 0;
    QSize m_sharpRequested;
};

} // namespace kelbrin::gui
