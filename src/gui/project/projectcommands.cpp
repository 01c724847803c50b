// The project commands of the main window: New, Open, Save, Save As and the
// project named on the command line.
#include "core/app/appinfo.h"
#include "core/ini/mdini.h"
#include "core/photos/photopaths.h"
#include "core/project/projectfile.h"
#include "gui/app/lastfolders.h"
#include "gui/app/mainwindow.h"
#include "gui/dialogs/dialogs.h"
#include "gui/photos/photolistmodel.h"
#include "gui/project/openprogress.h"

#include <QDir>
#include <QLineEdit>

#include <algorithm>

namespace kelbrin::gui {

namespace {

const QString kFilter = QStringLiteral("Kelbrin Project (*.kbpj)");

QString title()
{
    return QString::fromLatin1(kProductName);
}

QString withExtension(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".kbpj"), Qt::CaseInsensitive))
        path += QLatin1String(".kbpj");
    return path;
}

} // namespace

void MainWindow::NewProject()
{
    if (dialogs().askYesNo(
            this, title(), QStringLiteral("All current settings will be discarded. Continue?"))
        != QMessageBox::Yes)
        return;
    ShowPhotoPage();
    RemoveAll();
    m_chain.clear();
    m_settings = JobSettings::newProjectDefaults(defaultOutputFolder());
    outputFolderEdit()->setText(QDir::toNativeSeparators(m_settings.txtOutputFolder));
    refreshJobControls();
    refreshChainList();
    setProjectPath(QString::fromLatin1(kUntitledProject));
    setModified(false);
}

bool MainWindow::WriteProjectFile(const QString& path)
{
    if (const Outcome written = kelbrin::WriteProjectFile(path, currentJob()); !written) {
        // the project stays modified: nothing of the work is lost
        dialogs().warning(this, title(), written.reason());
        return false;
    }
    setModified(false);
    return true;
}

bool MainWindow::SaveProjectAs()
{
    // a named project is offered under its own name, an untitled one in the
    // folder projects were last kept in
    const bool named = m_projectPath != QLatin1String(kUntitledProject);
    const QString offered = named ? m_projectPath : lastFolder(FolderKind::Projects);
    const QString chosen = withExtension(
        dialogs().saveFileName(this, QStringLiteral("Save Project"), offered, { kFilter }));
    if (chosen.isEmpty())
        return false;
    rememberFolder(FolderKind::Projects, chosen);
    if (!WriteProjectFile(chosen))
        return false; // not renamed after a file it could not write
    setProjectPath(chosen);
    setModified(false);
    return true;
}

void MainWindow::OpenProject()
{
    if (isModified()) {
        const bool named = m_projectPath != QLatin1String(kUntitledProject);
        const QString name = named ? GetFileName(m_projectPath) : m_projectPath;
        const QMessageBox::StandardButton answer = dialogs().askYesNoCancel(
            this, title(), QStringLiteral("Save changes to ") + name + QLatin1Char('?'));
        if (answer == QMessageBox::Cancel)
            return;
        // Yes, then a save that is cancelled or fails: the opening stops, so
        // the changes the user asked to keep are not discarded
        if (answer == QMessageBox::Yes && !SaveProject())
            return;
    }
    const QString chosen = dialogs().openFileName(
        this, QStringLiteral("Open Project"), lastFolder(FolderKind::Projects), { kFilter });
    if (chosen.isEmpty())
        return;
    rememberFolder(FolderKind::Projects, chosen);
    setProjectPath(chosen);
    readProjectFile(chosen);
    setModified(false);
}

void MainWindow::OpenProjectFromCommandLine(const QString& commandLine)
{
    const std::optional<QString> path = projectFromCommandLine(commandLine);
    if (!path)
        return;
    const QString absolute = QDir::fromNativeSeparators(QFileInfo(*path).absoluteFilePath());
    setProjectPath(absolute);
    readProjectFile(absolute);
    setModified(false);
}

namespace {

// "3 photos of the project were not found:" and their paths, one a line (the
// first twenty, and how many more).
QString missingPhotosMessage(const QStringList& missing)
{
    constexpr qsizetype kShown = 20;
    QString text = missing.size() == 1
        ? QStringLiteral("1 photo of the project was not found:")
        : QStringLiteral("%1 photos of the project were not found:").arg(missing.size());
    for (qsizetype i = 0; i < std::min(missing.size(), kShown); ++i)
        text += QLatin1Char('\n') + QDir::toNativeSeparators(missing[i]);
    if (missing.size() > kShown)
        text += QStringLiteral("\n... and %1 more").arg(missing.size() - kShown);
    return text;
}

} // namespace

bool MainWindow::readProjectFile(const QString& path)
{
    mdINI::setMissingFileHandler([this](const QString& boxTitle, const QString& text) {
        dialogs().message(
            this, QMessageBox::Warning, boxTitle, text, QMessageBox::Ok, QMessageBox::Ok);
    });
    RemoveAll();
    m_chain.clear();

    Job job;
    job.settings = m_settings;
    OpenProgress progress(this);
    const ProjectReadResult result = progress.read(path, job);
    mdINI::setMissingFileHandler({});

    photoModel()->append(job.photos);
    m_chain = job.chain;
    m_settings = job.settings;
    outputFolderEdit()->setText(QDir::toNativeSeparators(m_settings.txtOutputFolder));
    refreshJobControls();
    refreshChainList();
    UpdateTotal();
    UpdatePhotoPreviewCombo();
    focusPhotoIfNone();
    SetSelectedPhotoDetails();
    setModified(false);
    if (!result.missingPhotos.isEmpty())
        dialogs().message(this, QMessageBox::Warning, QStringLiteral("Open Project"),
            missingPhotosMessage(result.missingPhotos), QMessageBox::Ok, QMessageBox::Ok);
    return result.complete;
}

} // namespace kelbrin::gui
