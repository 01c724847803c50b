/*
 * Makes thread pools capped at a given thread count and records each one in a single shared list,
 * so that one shutdown routine can clear and drain them all.
 */
#include "gui/app/workpool.h"

#include <QCoreApplication>

#include <vector>

namespace kelbrin::gui {

namespace {

std::vector<QThreadPool*>& pools()
{
    static std::vector<QThreadPool*> all;
    return all;
}

void finishAll()
{
    for (QThreadPool* pool : pools()) {
        pool->clear();
        pool->waitForDone();
    }
}

} // namespace

QThreadPool* newWorkPool(int threads)
{
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    // Registered only along with the first pool, so finishAll runs once at shutdown.
    if (pools().empty())
        qAddPostRoutine(finishAll);
    pools().push_back(pool);
    return pool;
}

} // namespace kelbrin::gui
