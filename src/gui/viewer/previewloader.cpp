/*
 * Each request takes a ticket from a counter shared with its task and runs on a preview pool made
 * once on first use. The result is posted back through a queued call on the application object and
 * is emitted only if no newer request or cancel() has raised the counter since.
 */
#include "gui/viewer/previewloader.h"

#include "gui/app/workpool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace kelbrin::gui {

namespace {

// Photo page previews get their own small pool, so that they never wait
// behind the chain preview or the filter editor.
QThreadPool& previewPool()
{
    static QThreadPool* pool = newWorkPool(2);
    return *pool;
}

} // namespace

PreviewLoader::PreviewLoader(QObject* parent)
    : QObject(parent)
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
{
}

PreviewLoader::~PreviewLoader()
{
    cancel();
}

quint64 PreviewLoader::request(const QString& path, int page, const QSize& maxSize)
{
    const quint64 ticket = ++*m_latest;
    ++m_pending;
    QPointer<PreviewLoader> self(this);
    std::shared_ptr<std::atomic<quint64>> latest = m_latest;
    previewPool().start([self, latest, ticket, path, page, maxSize] {
        PhotoPreview preview;
        // The ticket is checked before loading. If request 3's task starts after request 4 was
        // made, it skips the load but still posts back, so m_pending still falls.
        const bool wanted = latest->load() == ticket;
        if (wanted)
            preview = loadPreview(path, page, maxSize);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, latest, ticket, path, preview = std::move(preview)] {
                if (!self)
                    return;
                --self->m_pending;
                if (latest->load() == ticket)
                    Q_EMIT self->loaded(ticket, path, preview);
            },
            Qt::QueuedConnection);
    });
    return ticket;
}

void PreviewLoader::cancel()
{
    ++*m_latest;
}

} // namespace kelbrin::gui
