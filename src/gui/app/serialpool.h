#pragma once
// Thread pools that run one job at a time, for the previews computed off the
// GUI thread.
#include <QThreadPool>

namespace kelbrin::gui {

// A new pool that runs one job at a time. When the application ends, every
// pool made here drops its queued jobs and waits for the running one, before
// the objects the jobs report to go away.
QThreadPool* newSerialPool();

} // namespace kelbrin::gui
