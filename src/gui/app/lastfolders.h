#pragma once
// The folder each kind of file or folder dialog starts in: the one last
// used for that kind, remembered across runs of the application in the
// user's configuration folder (QSettings, in the standard location).
#include <QString>
#include <QStringList>

namespace kelbrin::gui {

enum class FolderKind {
    Photos, // Add Photos, Add Folder, dropped folders
    Output, // the output folder's Browse
    Projects, // Open and Save As of a project
    WatermarkImages, // the watermark image of the filter editor
};

// The remembered folder of the kind while it still exists; otherwise the
// user's pictures folder (photos, watermark images), documents folder
// (projects) or home folder (output).
QString lastFolder(FolderKind kind);

// Remembers the folder of `path` (a folder, or a file's folder) for the kind.
void rememberFolder(FolderKind kind, const QString& path);

// The projects opened or saved last, the latest first, those still there (at
// most eight).
QStringList recentProjects();
// Puts the project first among the recent ones.
void rememberRecentProject(const QString& path);
void forgetRecentProjects();

// Whether Add Folder and dropped folders take the photos of subfolders too.
bool includeSubfolders();
void rememberIncludeSubfolders(bool on);

} // namespace kelbrin::gui
