/*
 * Keeps per-user preferences in one INI file in the application's configuration folder: the last
 * folder of each dialog kind, the recent projects and the include-subfolders flag. Each function
 * opens its own QSettings on that file, and writers keep it in a named local so the value is
 * stored when it goes out of scope. Reads fall back to standard folders when a remembered one no
 * longer exists.
 */
#include "gui/app/lastfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kelbrin::gui {

namespace {

QString keyOf(FolderKind kind)
{
    switch (kind) {
    case FolderKind::Photos:
        return QStringLiteral("Folders/Photos");
    case FolderKind::Output:
        return QStringLiteral("Folders/Output");
    case FolderKind::Projects:
        return QStringLiteral("Folders/Projects");
    case FolderKind::WatermarkImages:
        return QStringLiteral("Folders/WatermarkImages");
    }
    // Reached only for a value outside the enum; callers then get an empty key.
    return {};
}

QSettings settings()
{
    return QSettings(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
            + QStringLiteral("/kelbrin.conf"),
        QSettings::IniFormat);
}

QString fallback(FolderKind kind)
{
    const auto location = [](QStandardPaths::StandardLocation where) {
        const QString path = QStandardPaths::writableLocation(where);
        // A standard location that is not an existing folder gives way to the home folder.
        return QFileInfo(path).isDir() ? path : QDir::homePath();
    };
    switch (kind) {
    case FolderKind::Photos:
    case FolderKind::WatermarkImages:
        return location(QStandardPaths::PicturesLocation);
    case FolderKind::Projects:
        return location(QStandardPaths::DocumentsLocation);
    case FolderKind::Output:
        break;
    }
    return QDir::homePath();
}

} // namespace

QString lastFolder(FolderKind kind)
{
    const QString remembered = settings().value(keyOf(kind)).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return fallback(kind);
}

namespace {

const QString kRecentKey = QStringLiteral("Recent/Projects");
constexpr int kRecentCount = 8;

} // namespace

QStringList recentProjects()
{
    QStringList recent;
    // Missing files and repeats are dropped before the cut, so ten stored entries with two deleted
    // still yield eight.
    for (const QString& path : settings().value(kRecentKey).toStringList()) {
        if (QFileInfo(path).isFile() && !recent.contains(path))
            recent << path;
    }
    return recent.mid(0, kRecentCount);
}

void rememberRecentProject(const QString& path)
{
    if (path.isEmpty())
        return;
    // An absolute path with forward slashes lets removeAll find the same project given relatively
    // or with native separators, so it moves to the front instead of appearing twice.
    const QString absolute = QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath());
    QStringList recent = settings().value(kRecentKey).toStringList();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    QSettings s = settings();
    // Missing files are not pruned here, only when the list is read.
    s.setValue(kRecentKey, recent.mid(0, kRecentCount));
}

void forgetRecentProjects()
{
    QSettings s = settings();
    s.remove(kRecentKey);
}

bool includeSubfolders()
{
    return settings().value(QStringLiteral("Photos/IncludeSubfolders"), false).toBool();
}

void rememberIncludeSubfolders(bool on)
{
    QSettings s = settings();
    s.setValue(QStringLiteral("Photos/IncludeSubfolders"), on);
}

void rememberFolder(FolderKind kind, const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // A file path stores its containing folder.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    QSettings s = settings();
    s.setValue(keyOf(kind), QDir::fromNativeSeparators(folder));
}

} // namespace kelbrin::gui
