#pragma once
// The project commands of the main window: New, Open, Save, Save As and the
// project named on the command line. They replace or write the window's job
// and keep its project path and modified flag; every question goes through
// the dialog seam.
#include <QCoreApplication>
#include <QString>

namespace kelbrin::gui {

class MainWindow;

// A project as prompts name it: its file name, or the untitled project's
// name in the window's language.
QString shownProjectName(const QString& projectPath);

class ProjectCommands {
    Q_DECLARE_TR_FUNCTIONS(ProjectCommands)

public:
    explicit ProjectCommands(MainWindow& window);
    virtual ~ProjectCommands() = default;
    ProjectCommands(const ProjectCommands&) = delete;
    ProjectCommands& operator=(const ProjectCommands&) = delete;

    // Offers to save a modified project, then empties the job and sets the
    // New defaults.
    virtual void newProject();
    // Offers to save a modified project, then opens the chosen file.
    virtual void openProject();
    // Writes the project to `path`; false when it could not be written.
    virtual bool writeProjectFile(const QString& path);
    // Asks for a name and writes the project; false when cancelled or failed.
    virtual bool saveProjectAs();
    // Writes to the project path, or Save As for a new project.
    bool saveProject();
    // Opens the project named by the first command-line argument (quotes allowed).
    void openProjectFromCommandLine(const QString& commandLine);
    // Offers to save a modified project, then opens one of the recent ones.
    void openRecentProject(const QString& path);
    // Replaces the job with a project file's content (the loading window).
    // Returns false when the file could not be read to its end.
    bool readProjectFile(const QString& path);

protected:
    MainWindow& window() const { return m_window; }

private:
    // A modified project: "Save changes to ...?" Yes saves, No drops them,
    // Cancel (or a save that did not happen) stops the command: false.
    bool changesKeptOrDropped();

    MainWindow& m_window;
};

} // namespace kelbrin::gui
