#include "core/imaging/batch.h"

#include "core/process/engineworker.h"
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

void BatchSetup::fill(RunServices& services) const
{
    services.workers = enginePageWorkers();
    services.pageCounter = enginePageCounter();
    services.photoDetails = enginePhotoDetails();
    services.workerCount = m_workers;
}

int threadsPerPipeline()
{
    return engine::concurrency();
}

} // namespace kelbrin::imaging
