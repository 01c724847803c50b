/*
 * Holds the engine at one thread per pipeline for the life of a BatchSetup and restores the
 * previous count afterwards. Workers are the core count held to 1 through 4.
 */
#include "core/imaging/batch.h"

#include "engine/engine.h"

#include <QThread>

#include <algorithm>

namespace kelbrin::imaging {

BatchSetup::BatchSetup()
    : m_workers(std::clamp(QThread::idealThreadCount(), 1, 4))
    , m_previousThreads(engine::concurrency())
{
    engine::setConcurrency(1);
}

BatchSetup::~BatchSetup()
{
    engine::setConcurrency(m_previousThreads);
}

int threadsPerPipeline()
{
    return engine::concurrency();
}

} // namespace kelbrin::imaging
