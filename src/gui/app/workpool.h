#pragma once
// Thread pools for the work the windows do off the GUI thread (previews).
#include <QThreadPool>

namespace kelbrin::gui {

// A new pool that runs at most `threads` jobs at a time. When the application
// ends, every pool made here drops its queued jobs and waits for the running
// ones, before the objects the jobs report to go away.
QThreadPool* newWorkPool(int threads);

} // namespace kelbrin::gui
