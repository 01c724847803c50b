#pragma once
// frmMain: the one main window. It holds the whole job for a run of the
// application and composes the three pages that show and edit it: the photo
// grid (PhotoPage), the filter chain (FilterPage) and the output settings
// (OutputPage), switched by the wizard strip on the left and the commands of
// the menu bar and tool bar. The project commands are ProjectCommands; the
// process command opens the processing window.
#include "core/job/job.h"
#include "core/photos/photoentry.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QActionGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace Ui {
class MainWindow;
}

namespace kelbrin::gui {

class FilterPage;
class JobHistory;
struct JobState;
class OutputPage;
class PhotoListModel;
class PhotoPage;
class ProjectCommands;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        // The folder of "settings.ini" and the help page; the executable's
        // folder when empty.
        QString programFolder;
    };

    // Runs the load sequence: settings, data folder, icons, commands, pages,
    // caption, default output folder, initial job state, photo page. A project
    // named on the command line is opened afterwards through
    // projectCommands()->openProjectFromCommandLine().
    explicit MainWindow(QWidget* parent = nullptr);
    explicit MainWindow(const Options& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- folders and start-up settings ---------------------------------------
    const QString& programFolder() const { return m_programFolder; }
    // The application data folder (sound, logs).
    const QString& strLogFolder() const { return m_logFolder; }
    // One value of "settings.ini" in the program folder, blanks trimmed; ""
    // when the file, the section or the key is missing.
    QString readSetting(const QString& section, const QString& key) const;
    bool isVista() const { return m_vista; }
    // Finds or makes the application data folder and remembers it.
    void setLogPath();
    // Puts the default output folder (home + "/Kelbrin") into txtOutputFolder.
    void setDefaultOutputFolder();
    static QString defaultOutputFolder();

    // --- the pages and the commands ---------------------------------------------
    PhotoPage* photoPage() const { return m_photoPage; }
    FilterPage* filterPage() const { return m_filterPage; }
    OutputPage* outputPage() const { return m_outputPage; }
    ProjectCommands* projectCommands() const { return m_projectCommands.get(); }
    // Replaces the project commands (tests record the calls instead).
    void setProjectCommands(std::unique_ptr<ProjectCommands> commands);
    // The group boxes the pages fill.
    QGroupBox* filterPageBox() const;
    QGroupBox* outputPageBox() const;
    QLineEdit* outputFolderEdit() const;
    QProgressBar* progressBar() const;
    QLabel* statusLabel() const;

    // --- wizard -------------------------------------------------------------------
    void showPhotoPage();
    void showFilterPage();
    void showOutputPage();
    // Marks the process step as the current one (cmdProcess pressed, its menu
    // entry ticked, "Process Now"); the processing run calls it when it starts.
    void showProcessStep();
    // 1, 2 or 3 for the page shown; 4 while the process step is marked.
    int currentStep() const { return m_step; }
    // Makes the window active and gives the keyboard to the current page's
    // main control (the photo list, the filter chain, the output page).
    void focusCurrentPage();

    // --- help, output folder, About -------------------------------------------------
    void openHelpFile();
    void openOutputFolder();
    // The help page "help.html" of the application's data.
    QString helpFilePath() const;
    // A file of the application's data (help page, sound): beside the
    // executable or in the installed share/kelbrin folder; "" when missing.
    QString dataFilePath(const QString& relativePath) const;
    void showAbout();

    // --- project state --------------------------------------------------------
    const QString& projectPath() const { return m_projectPath; }
    // Sets the project path and the caption that shows its file name.
    void setProjectPath(const QString& path);
    // Modified: the job differs from the one last saved or opened, by the
    // undo history. setModified(true) reports a change of the job (a step is
    // recorded when the job really changed); setModified(false) marks the
    // job as saved.
    bool isModified() const;
    void setModified(bool modified);
    // Another project is shown (New, Open): undo starts again, unmodified.
    void restartHistory();
    JobHistory* history() const { return m_history; }
    // Puts the job back to a state the history recorded.
    void setJobState(const JobState& state);

    // --- the job as data ---------------------------------------------------------
    // The photo list (the photo page's rows).
    PhotoListModel* photoModel() const;
    // The option values of the output pages and token windows, and the filter
    // chain; the pages show and edit them. `output` is the output shown
    // (shownOutput()); the others wait in outputs().
    JobSettings& jobSettings() { return m_settings; }
    const JobSettings& jobSettings() const { return m_settings; }
    // The settings with every output in its place, as a project holds them.
    JobSettings wholeJobSettings() const;
    // Replaces the settings whole (New, Open), showing the first output.
    void setWholeJobSettings(const JobSettings& settings);
    // The job's outputs, one or more, and the one the output controls show.
    QList<OutputSpec> outputs() const { return wholeJobSettings().outputs(); }
    int shownOutput() const { return m_shownOutput; }
    void showOutput(int index);
    // Adds an output after the others and shows it.
    void addOutput(const OutputSpec& output);
    // Removes the shown output (not the last one left) and shows its neighbour.
    void removeShownOutput();
    void renameShownOutput(const QString& name);
    QList<FilterEntry>& chain() { return m_chain; }
    // A snapshot of the whole job, for a run or a save.
    Job currentJob() const;
    // The chain preview's chosen photo (cboPhotoPreview) and its 1-based place
    // in the list; "" and 0 when there is none. The rename preview follows it.
    const QString& previewPhotoPath() const { return m_chainPreviewPath; }
    int previewPhotoPosition() const { return m_chainPreviewPosition; }
    void setPreviewPhoto(const QString& path, int position);
    // The option values of the output pages at start-up: the start-up
    // defaults, an untitled and unmodified project.
    void setInitialJobState();

    // After the job's settings or chain were replaced as a whole (start-up,
    // New, Open): the filter page and the output pages show them again.
    void refreshJobControls();
    void refreshChainList();

    // --- processing ------------------------------------------------------------------
    // The process command (cmdProcess, cmdProcessNow, mnuRightProcess, the
    // Process Photos entry and tool button): with photos in the list, makes
    // the output folder and runs the job in the processing window. Virtual so
    // that tests can record it instead.
    virtual void processPhotos();

Q_SIGNALS:
    void modifiedChanged(bool modified);
    // Outputs were added, removed, renamed, or another is shown.
    void outputsChanged();
    // The chain preview's photo changed (path, 1-based position).
    void previewPhotoChanged(const QString& path, int position);
    // The processing window is about to run (tests drive it through this).
    void processWindowOpened(QDialog* window);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupIcons();
    void setupCommands();
    void setupPages();
    void setupStatusLine();
    void applyVistaLayout();
    // Runs a command of the menus, the tool bar or the wizard strip, then
    // shows the step really current; a command that may have shown a dialog
    // gives the keyboard back to the page.
    void runCommand(const std::function<void()>& command, bool returnsFocus = false);
    void showStep(int step);
    void syncStepMarks();

    std::unique_ptr<::Ui::MainWindow> ui;
    JobSettings m_settings;
    // every output of the job; the shown one's live values are m_settings.output
    QList<OutputSpec> m_outputs;
    int m_shownOutput = 0;
    QList<FilterEntry> m_chain;
    QString m_chainPreviewPath;
    int m_chainPreviewPosition = 0;
    PhotoPage* m_photoPage = nullptr;
    FilterPage* m_filterPage = nullptr;
    OutputPage* m_outputPage = nullptr;
    std::unique_ptr<ProjectCommands> m_projectCommands;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_helpLabel = nullptr;
    QProgressBar* m_progress = nullptr;

    // The step entries of the Wizard menu (photos, filters, output, process).
    QActionGroup* m_stepGroup = nullptr;
    QList<QAction*> m_stepActions;

    QString m_programFolder;
    QString m_logFolder;
    bool m_vista = false;
    int m_step = 1;
    QString m_projectPath;
    bool m_modified = false; // the mark shown in the title
    JobHistory* m_history = nullptr;
    bool m_closeConfirmed = false;
};

} // namespace kelbrin::gui
