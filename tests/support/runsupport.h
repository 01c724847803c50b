#pragma once
// Running a job through the real processing run (the engine's workers with
// the batch set-up of the window and the command line), for tests that check
// what the run writes, and the picture they run.
#include "core/process/processingrun.h"

#include <QStringList>

#include <vips/vips8>

namespace kelbrin::test {

struct EngineRun {
    RunSummary summary;
    QStringList failures; // "row N: <status> <reason>" for every photo not saved
    QList<PageResult> pages; // every page's result, in the order told
};

// Runs the job to its end; the output folder must exist.
EngineRun runWithEngine(const Job& job);

// A landscape picture that shows which way is up: light grey (210) with a
// black block over the top-left quarter of each side.
vips::VImage markedPicture(int width, int height);

} // namespace kelbrin::test
