#include "gui/filters/chainpreview.h"

#include "core/imaging/previewcache.h"
#include "gui/app/workpool.h"
#include "gui/viewer/imageconvert.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace kelbrin::gui {

namespace {

// One computation at a time: a full-size photo with its filtered copies is
// large, and a superseded computation stops at its next entry or pass anyway.
QThreadPool& chainPool()
{
    static QThreadPool* pool = newWorkPool(1);
    return *pool;
}

bool isSet(const std::atomic<bool>* flag)
{
    return flag && flag->load();
}

ChainPreviewResult toPreviewResult(const Result<imaging::Rendering>& rendering,
    const QSize& maxSize, const std::atomic<bool>* cancel)
{
    ChainPreviewResult result;
    if (isSet(cancel))
        return result; // superseded: no result and no error
    if (!rendering) {
        result.error = rendering.reason();
        return result;
    }
    result.photoSize = rendering->photoSize;
    result.fullSize = rendering->fullSize;
    result.exact = rendering->exact;
    if (!maxSize.isEmpty()) {
        result.image = toQImage(rendering->pixels);
        if (result.image.isNull()) {
            result.error = QCoreApplication::translate(
                "kelbrin::gui::ImageViewer", "The photo could not be rendered.");
            return result;
        }
    }
    result.opened = true;
    return result;
}

imaging::RenderRequest renderRequest(const QString& path, const QList<FilterEntry>& chain,
    const QSize& maxSize, const std::atomic<bool>* cancel)
{
    imaging::RenderRequest request;
    request.path = path;
    request.page = 0; // the first page of a PDF or a multi-page file
    request.chain = chain;
    request.maxSize = maxSize;
    request.control.stop = [cancel] { return isSet(cancel); };
    request.control.cancel = cancel;
    request.control.computeEachStep = true;
    return request;
}

} // namespace

ChainPreviewResult computeChainPreview(const QString& path, const QList<FilterEntry>& chain,
    const QSize& maxSize, const std::atomic<bool>* cancel,
    const std::function<void(int done)>& progress)
{
    imaging::RenderRequest request = renderRequest(path, chain, maxSize, cancel);
    if (progress)
        request.control.afterEntry = [&progress](int index) { progress(index + 1); };
    return toPreviewResult(imaging::render(request), maxSize, cancel);
}

ChainPreviewer::ChainPreviewer(QObject* parent)
    : QObject(parent)
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
    , m_cancel(std::make_shared<std::atomic<bool>>(false))
    , m_cache(std::make_shared<imaging::PreviewCache>())
{
    qRegisterMetaType<ChainPreviewResult>();
}

ChainPreviewer::~ChainPreviewer()
{
    cancel();
}

quint64 ChainPreviewer::request(
    const QString& path, const QList<FilterEntry>& chain, const QSize& maxSize)
{
    // The computation before this one stops at its next entry.
    m_cancel->store(true);
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const quint64 ticket = ++*m_latest;
    ++m_pending;
    QPointer<ChainPreviewer> self(this);
    std::shared_ptr<std::atomic<quint64>> latest = m_latest;
    std::shared_ptr<std::atomic<bool>> cancelled = m_cancel;
    std::shared_ptr<imaging::PreviewCache> cache = m_cache;
    chainPool().start([self, latest, cancelled, cache, ticket, path, chain, maxSize] {
        // Hands a result to the GUI thread; the last one ends the request.
        const auto deliver = [&](ChainPreviewResult result, bool last) {
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app,
                    [self, latest, ticket, path, last, result = std::move(result)] {
                        if (!self)
                            return;
                        if (last)
                            --self->m_pending;
                        if (latest->load() == ticket)
                            Q_EMIT self->finished(ticket, path, result);
                    },
                    Qt::QueuedConnection);
        };
        if (cancelled->load())
            return deliver({}, true);
        FilterContext context;
        context.sourcePath = path;
        imaging::RenderRequest request = renderRequest(path, chain, maxSize, cancelled.get());
        // An approximate result that failed is not shown: the exact step
        // says why (or shows the photo after all). Nor is one when the
        // exact result is kept already (the same chain shown again).
        if (!cache->exactReady(request)) {
            ChainPreviewResult first
                = toPreviewResult(cache->approximate(request, context), maxSize, cancelled.get());
            if (first.opened && first.exact)
                return deliver(std::move(first), true);
            if (first.opened)
                deliver(std::move(first), false);
        }
        request.control.afterEntry = [self, latest, ticket](int index) {
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app,
                    [self, latest, ticket, done = index + 1] {
                        if (self && latest->load() == ticket)
                            Q_EMIT self->progress(ticket, done);
                    },
                    Qt::QueuedConnection);
        };
        deliver(toPreviewResult(cache->exact(request, context), maxSize, cancelled.get()), true);
    });
    return ticket;
}

void ChainPreviewer::cancel()
{
    m_cancel->store(true);
    ++*m_latest;
}

void ChainPreviewer::prefetch(const QStringList& paths, const QSize& maxSize)
{
    // its own thread: a request that comes meanwhile does not wait for it
    static QThreadPool* pool = newWorkPool(1);
    const quint64 ticket = m_latest->load();
    pool->start([cache = m_cache, latest = m_latest, ticket, paths, maxSize] {
        for (const QString& path : paths) {
            if (latest->load() != ticket)
                return;
            cache->prefetch(path, 0, maxSize); // a photo it cannot open is opened when chosen
        }
    });
}

void ChainPreviewer::forgetPhotos()
{
    cancel();
    // on the pool's thread, after the computation that may still use them
    chainPool().start([cache = m_cache] { cache->clear(); });
}

} // namespace kelbrin::gui
