#pragma once
// The hidden temporary files a run writes its outputs into before they are
// put in place, as the run sees them: made beside an output, owned by this
// process while a run needs them, and cleaned away where a run that is over
// left them. (The engine keeps the names and the locks that mark owners.)
#include "core/app/result.h"

#include <QString>

#include <ctime>
#include <memory>

namespace kelbrin::imaging {

// A new empty temporary file beside `outputPath`: its path, or why none can
// be made (a failure that may pass when the file system's answer says so).
Result<QString> stageBeside(const QString& outputPath);

// Removes the temporary files in `folder` that runs which are over left
// behind, never one modified at or after `runStart`.
void removeLeftoverTemporaries(const QString& folder, std::time_t runStart);

// While one lives, this process keeps the marks of ownership on the
// temporary files it makes; a processing run holds one for its whole length.
class TemporaryFilesInUse {
public:
    TemporaryFilesInUse();
    ~TemporaryFilesInUse();
    TemporaryFilesInUse(const TemporaryFilesInUse&) = delete;
    TemporaryFilesInUse& operator=(const TemporaryFilesInUse&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> m_held;
};

} // namespace kelbrin::imaging
