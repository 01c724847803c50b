/*
 * Thin wrappers over the engine's start-up, warning sink, version and font list, turning its
 * std::string results and statuses into Qt strings and an Outcome.
 */
#include "core/imaging/startup.h"

#include "engine/effects/annotate.h"
#include "engine/engine.h"

namespace kelbrin::imaging {

Outcome startEngine(const char* argv0, bool batch)
{
    const engine::Status started = engine::initialise(
        argv0, batch ? engine::FormatModules::WhenNeeded : engine::FormatModules::AtStart);
    if (!started)
        return Outcome::failure(QString::fromStdString(started.reason()), started.kind());
    return {};
}

void showLibraryWarnings(std::function<void(const QString&)> show)
{
    // The handler is moved into the sink, which converts each engine warning to a QString before
    // passing it on.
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
    // Families are copied in the order the engine gives them.
    for (const std::string& family : engine::fontFamilies())
        families << QString::fromStdString(family);
    return families;
}

} // namespace kelbrin::imaging
