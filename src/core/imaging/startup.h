#pragma once
// Starting the imaging engine, and the facts about it the windows show.
#include "core/app/result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kelbrin::imaging {

// Starts the engine once per process (later calls do nothing): its operation
// cache off, so that a file rewritten under the same name never comes back
// as stale pixels, and ImageMagick pointed at our own policy. A batch
// without a window (`batch`) loads the format modules at the first photo
// that needs them rather than at start-up.
Outcome startEngine(const char* argv0, bool batch = false);

// Sends the imaging libraries' warnings (a damaged but readable file, a
// codec's remarks) to `show`; without it they are not shown anywhere. Call
// before startEngine().
void showLibraryWarnings(std::function<void(const QString&)> show);

// "8.14.1": the version of the imaging library.
QString engineVersion();

// The installed font families, sorted by name ignoring case, each once: the
// families the text filters can draw with.
QStringList fontFamilies();

} // namespace kelbrin::imaging
