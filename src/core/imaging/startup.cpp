#include "core/imaging/startup.h"

#include "engine/effects/annotate.h"
#include "engine/engine.h"

namespace kelbrin::imaging {

Outcome startEngine(const char* argv0, bool batch)
{
    std::string error;
    if (!engine::initialise(argv0, &error,
            batch ? engine::FormatModules::WhenNeeded : engine::FormatModules::AtStart))
        return Outcome::failure(QString::fromStdString(error));
    return {};
}

void showLibraryWarnings(std::function<void(const QString&)> show)
{
    engine::setWarningSink([show = std::move(show)](const std::string& warning) {
        show(QString::fromStdString(warning));
    });
}

QString engineVersion()
{
    return QString::fromStdString(engine::libraryVersion());
}

QStringList fontFamilies()
{
    QStringList families;
    for (const std::string& family : engine::fontFamilies())
        families << QString::fromStdString(family);
    return families;
}

} // namespace kelbrin::imaging
