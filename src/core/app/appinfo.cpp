#include "core/app/appinfo.h"

#include "core/photos/photopaths.h"

namespace kelbrin {

QString windowCaption(const QString& projectPath)
{
    // The project first, where a task bar that cuts the title still shows
    // it; ending with the product's name, so the platform does not add it
    // once more. [*] is where the window shows its unsaved-changes mark.
    if (projectPath.isEmpty() || projectPath == QLatin1String(kUntitledProject))
        return QStringLiteral("[*]") + QString::fromLatin1(kProductName);
    return fileNameOf(projectPath) + QStringLiteral("[*] \u2014 ")
        + QString::fromLatin1(kProductName);
}

} // namespace kelbrin
