#pragma once
// The command-line face of the executable: --help, --version and the batch
// mode that runs a project file without a window.
#include "core/process/processingrun.h"

#include <QStringList>

#include <functional>

namespace kelbrin::cli {

// True when the arguments ask for something the command line answers itself
// (help, version, a batch run); the GUI is then not started.
bool wantsCommandLine(int argc, char** argv);

// Runs the command line and returns the process exit status.
int run(int argc, char** argv);

// The same with the application object made already; tests may wrap the
// run's workers (to look inside one) with `wrapWorkers`.
using WorkerWrapper = std::function<PageWorkerFactory(PageWorkerFactory)>;
int runArguments(const QStringList& arguments, const WorkerWrapper& wrapWorkers = {});

} // namespace kelbrin::cli
