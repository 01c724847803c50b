#pragma once
// The set-up of a processing run, one for the window's run and the command
// line: up to four workers (one per core), each photo's pipeline computed on
// one thread, so that the cores go to photos rather than to tiles of one
// photo. The engine's operation cache is off for the whole process from
// start-up (startup.h).
//
// A BatchSetup holds the engine at one thread per pipeline while it lives
// and gives back the previous count when it goes (the window's previews use
// every core again once its run is over). Create it before the run starts
// and keep it until the run has returned. The run's services come from
// useBatch() (processingrun.h).

namespace kelbrin::imaging {

class BatchSetup {
public:
    BatchSetup();
    ~BatchSetup();
    BatchSetup(const BatchSetup&) = delete;
    BatchSetup& operator=(const BatchSetup&) = delete;

    // Workers for this machine: one per core, at least 1, at most 4.
    int workerCount() const { return m_workers; }

private:
    int m_workers = 1;
    int m_previousThreads = 1;
};

// Threads the engine computes one pipeline with, as set now.
int threadsPerPipeline();

} // namespace kelbrin::imaging
