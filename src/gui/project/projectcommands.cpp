/*
 * Runs the main window's project commands. New, Open and Open Recent first call
 * changesKeptOrDropped, which offers to save a modified project and stops the command on Cancel or
 * on a save that did not happen. Saving goes from saveProject to writeProjectFile, or through
 * saveProjectAs when the project is untitled, and only a file that was actually written clears the
 * modified flag or renames the project. Opening sets the project path first. readProjectFile then
 * empties the photo page and chain, reads the file into a fresh job behind the loading window, and
 * loads that job back into the window before the modified flag is cleared. Every question and
 * warning goes through dialogs().
 */
#include "gui/project/projectcommands.h"

#include "core/app/appinfo.h"
#include "core/ini/mdini.h"
#include "core/photos/photopaths.h"
#include "core/project/projectfile.h"
#include "gui/app/lastfolders.h"
#include "gui/app/mainwindow.h"
#include "gui/dialogs/dialogs.h"
#include "gui/filters/filterpage.h"
#include "gui/photos/photolistmodel.h"
#include "gui/photos/photopage.h"
#include "gui/project/openprogress.h"

#include <QDir>
#include <QLineEdit>

#include <algorithm>

namespace kelbrin::gui {

namespace {

QStringList projectFilter()
{
    return { ProjectCommands::tr("Kelbrin Project (*.kbpj)") };
}

QString title()
{
    return QString::fromLatin1(kProductName);
}

QString withExtension(QString path)
{
    // Appends the extension unless it is already there in any letter case: "trip" becomes
    // "trip.kbpj" and "TRIP.KBPJ" stays as it is. An empty path from a cancelled dialog stays
    // empty, so callers can still tell a cancel apart.
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".kbpj"), Qt::CaseInsensitive))
        path += QLatin1String(".kbpj");
    return path;
}

} // namespace

QString shownProjectName(const QString& projectPath)
{
    // The untitled marker is not a real file name, so prompts show the translated "Untitled.kbpj"
    // instead of the marker.
    if (projectPath == QLatin1String(kUntitledProject))
        return ProjectCommands::tr("Untitled.kbpj");
    const QString name = fileNameOf(projectPath);
    // A path with no file-name part falls back to the whole path, so a prompt never names an empty
    // project.
    return name.isEmpty() ? projectPath : name;
}

ProjectCommands::ProjectCommands(MainWindow& window)
    : m_window(window)
{
}

bool ProjectCommands::changesKeptOrDropped()
{
    // An unmodified project has nothing to lose, so the command goes on without a question.
    if (!m_window.isModified())
        return true;
    const QMessageBox::StandardButton answer = dialogs().askYesNoCancel(&m_window, title(),
        tr("Save changes to %1?").arg(shownProjectName(m_window.projectPath())));
    if (answer == QMessageBox::Cancel)
        return false;
    // Yes, then a save that is cancelled or fails: the command stops, so the
    // changes the user asked to keep are not discarded
    return answer != QMessageBox::Yes || saveProject();
}

void ProjectCommands::newProject()
{
    if (!changesKeptOrDropped())
        return;
    // The photo page is shown before it is emptied. The output folder edit is filled on its own
    // from the new settings, in native separators.
    m_window.showPhotoPage();
    m_window.photoPage()->removeAll();
    m_window.chain().clear();
    const JobSettings settings = JobSettings::newProjectDefaults(m_window.defaultOutputFolder());
    m_window.setWholeJobSettings(settings);
    m_window.outputFolderEdit()->setText(QDir::toNativeSeparators(settings.output.folder.path));
    m_window.refreshChainList();
    m_window.setProjectPath(QString::fromLatin1(kUntitledProject));
    m_window.restartHistory();
}

bool ProjectCommands::writeProjectFile(const QString& path)
{
    // The job is written as the window holds it now. On failure the Outcome's reason is shown and
    // the modified flag stays set, so New or Open will still offer to save.
    if (const Outcome written = kelbrin::writeProject(path, m_window.currentJob()); !written) {
        // the project stays modified: nothing of the work is lost
        dialogs().warning(&m_window, title(), written.reason());
        return false;
    }
    m_window.setModified(false);
    return true;
}

bool ProjectCommands::saveProject()
{
    // A named project is overwritten in place without a dialog; only the untitled one needs a name
    // chosen.
    if (m_window.projectPath() != QLatin1String(kUntitledProject))
        return writeProjectFile(m_window.projectPath());
    return saveProjectAs();
}

bool ProjectCommands::saveProjectAs()
{
    // a named project is offered under its own name, an untitled one in the
    // folder projects were last kept in
    const QString& projectPath = m_window.projectPath();
    const bool named = projectPath != QLatin1String(kUntitledProject);
    const QString offered = named ? projectPath : lastFolder(FolderKind::Projects);
    const QString chosen = withExtension(
        dialogs().saveFileName(&m_window, tr("Save Project"), offered, projectFilter()));
    // An empty name means the dialog was cancelled. Nothing is written and the project path stays
    // as it was.
    if (chosen.isEmpty())
        return false;
    // The folder is remembered even if the write then fails, so a retry starts in the same place.
    rememberFolder(FolderKind::Projects, chosen);
    if (!writeProjectFile(chosen))
        return false; // not renamed after a file it could not write
    m_window.setProjectPath(chosen);
    m_window.setModified(false);
    // Only a file that was written enters the recent list.
    rememberRecentProject(chosen);
    return true;
}

void ProjectCommands::openProject()
{
    if (!changesKeptOrDropped())
        return;
    const QString chosen = dialogs().openFileName(
        &m_window, tr("Open Project"), lastFolder(FolderKind::Projects), projectFilter());
    if (chosen.isEmpty())
        return;
    // The path is set before the file is read, and the modified flag is cleared after, so the
    // loaded project starts unmodified.
    rememberFolder(FolderKind::Projects, chosen);
    m_window.setProjectPath(chosen);
    readProjectFile(chosen);
    m_window.setModified(false);
}

void ProjectCommands::openRecentProject(const QString& path)
{
    // The file is checked before the save question, so a vanished recent project is reported
    // without touching the current one.
    if (!QFileInfo(path).isFile()) {
        dialogs().warning(
            &m_window, tr("Open Project"), tr("The project %1 is no longer there.").arg(path));
        return;
    }
    if (!changesKeptOrDropped())
        return;
    m_window.setProjectPath(path);
    readProjectFile(path);
    m_window.setModified(false);
}

void ProjectCommands::openProjectFromCommandLine(const QString& commandLine)
{
    const std::optional<QString> path = projectFromCommandLine(commandLine);
    // Without a project on the command line the window keeps what it has. No save question is
    // asked on this path.
    if (!path)
        return;
    // The path is made absolute against the working directory and stored with forward slashes, so
    // on Windows "trips\a.kbpj" typed in C:\work becomes "C:/work/trips/a.kbpj".
    const QString absolute = QDir::fromNativeSeparators(QFileInfo(*path).absoluteFilePath());
    m_window.setProjectPath(absolute);
    readProjectFile(absolute);
    m_window.setModified(false);
}

namespace {

// "3 photos of the project were not found:" and their paths, one a line (the
// first twenty, and how many more).
QString missingPhotosMessage(const QStringList& missing)
{
    // Example: 23 missing paths give the heading, the first 20 paths and "... and 3 more". Exactly
    // 20 give no tail line.
    constexpr qsizetype kShown = 20;
    const int count = static_cast<int>(missing.size());
    // One photo gets its own sentence; any other count goes through Qt's %n plural form.
    QString text = count == 1
        ? ProjectCommands::tr("1 photo of the project was not found:")
        : ProjectCommands::tr("%n photos of the project were not found:", nullptr, count);
    for (qsizetype i = 0; i < std::min(missing.size(), kShown); ++i)
        text += QLatin1Char('\n') + QDir::toNativeSeparators(missing[i]);
    if (missing.size() > kShown)
        text += QLatin1Char('\n')
            + ProjectCommands::tr(
                "... and %n more", nullptr, static_cast<int>(missing.size() - kShown));
    return text;
}

} // namespace

bool ProjectCommands::readProjectFile(const QString& path)
{
    PhotoPage* photos = m_window.photoPage();
    // The current photos and chain are dropped before the read, so whatever the reader manages to
    // load is never mixed with the old project.
    photos->removeAll();
    m_window.chain().clear();

    Job job;
    // The job's settings start as the window's current ones before the reader fills the job.
    job.settings = m_window.wholeJobSettings();
    // The dialog lives on the stack: read() blocks until the reader finishes, and the dialog is
    // gone when this method returns.
    OpenProgress progress(&m_window);
    const ProjectReadResult result
        = progress.read(path, job, [this](const QString& boxTitle, const QString& text) {
              dialogs().message(&m_window, QMessageBox::Warning, boxTitle, text, QMessageBox::Ok,
                  QMessageBox::Ok);
          });

    // Whatever the reader put into the job is loaded, even when result.complete is false.
    photos->appendPhotos(job.photos);
    m_window.chain() = job.chain;
    m_window.setWholeJobSettings(job.settings);
    m_window.outputFolderEdit()->setText(QDir::toNativeSeparators(job.settings.output.folder.path));
    m_window.refreshChainList();
    // The totals, the preview combo, the focus and the details are refreshed from the photos just
    // appended.
    photos->updateTotal();
    m_window.filterPage()->updatePhotoPreviewCombo();
    photos->focusPhotoIfNone();
    photos->setSelectedPhotoDetails();
    m_window.restartHistory();
    // A file that was read only in part still enters the recent list.
    rememberRecentProject(path);
    // Missing photos are reported once, after the window is loaded, in a single box that lists
    // them.
    if (!result.missingPhotos.isEmpty())
        dialogs().message(&m_window, QMessageBox::Warning, tr("Open Project"),
            missingPhotosMessage(result.missingPhotos), QMessageBox::Ok, QMessageBox::Ok);
    return result.complete;
}

} // namespace kelbrin::gui
