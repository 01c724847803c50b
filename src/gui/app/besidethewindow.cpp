/*
 * Runs `work` on a worker thread while a local event loop, ignoring user input, spins; the queued
 * quit waits even if posted before exec starts.
 */
#include "gui/app/besidethewindow.h"

#include <QEventLoop>

#include <thread>

namespace kelbrin::gui {

void runBesideTheWindow(const std::function<void()>& work)
{
    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

} // namespace kelbrin::gui
