#include "core/app/appinfo.h"

#include "core/photos/photopaths.h"

namespace kelbrin {

QString windowCaption(const QString& projectPath)
{
    if (projectPath.isEmpty() || projectPath == QLatin1String(kUntitledProject))
        return QString::fromLatin1(kProductName);
    return QString::fromLatin1(kProductName) + QStringLiteral(" - ") + GetFileName(projectPath);
}

}  // namespace kelbrin
