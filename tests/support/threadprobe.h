/*
 * Wraps the engine's page workers: wrap() turns a worker factory into one whose workers record
 * imaging::threadsPerPipeline() at each open() and forward every call, unchanged, to the wrapped
 * worker. The mutex guards threadsSeen because workers may run on different threads. The probe
 * must outlive every factory and worker made from it, since both refer back to it.
 */
#pragma once
// A page worker that notes how many threads the engine computes a pipeline
// with while it opens each photo, then does the real worker's work.
#include "core/imaging/batch.h"
#include "core/process/processingrun.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace kelbrin::test {

struct ThreadProbe {
    QMutex mutex;
    // One entry per open() call, in the order the calls took the lock.
    QList<int> threadsSeen;

    PageWorkerFactory wrap(PageWorkerFactory inner)
    {
        // Each call of the returned factory makes a fresh inner worker and wraps it.
        return [this, inner] { return std::make_unique<Worker>(*this, inner()); };
    }

private:
    class Worker : public PageWorker {
    public:
        Worker(ThreadProbe& probe, std::unique_ptr<PageWorker> inner)
            : m_probe(probe)
            , m_inner(std::move(inner))
        {
        }
        void begin(const QList<OutputSpec>& s, const QList<FilterEntry>& chain) override
        {
            m_inner->begin(s, chain);
        }
        Outcome open(const QString& source, int page, int pages) override
        {
            {
                // The inner scope releases the lock before the real open runs, so the probe does
                // not hold other workers up while a photo opens.
                QMutexLocker lock(&m_probe.mutex);
                m_probe.threadsSeen << imaging::threadsPerPipeline();
            }
            return m_inner->open(source, page, pages);
        }
        Outcome applyChain(const QList<FilterEntry>& chain, const QString& source,
            const std::atomic<bool>& cancel,
            const std::function<void(const FilterEntry&)>& applying) override
        {
            return m_inner->applyChain(chain, source, cancel, applying);
        }
        Result<QSize> save(const OutputSpec& s, const SaveRequest& r) override
        {
            return m_inner->save(s, r);
        }
        Outcome finishDocument(const OutputSpec& s, const SaveRequest& r) override
        {
            return m_inner->finishDocument(s, r);
        }
        void release() override { m_inner->release(); }

    private:
        ThreadProbe& m_probe;
        std::unique_ptr<PageWorker> m_inner;
    };
};

} // namespace kelbrin::test
