#include "gui/filters/chainpreview.h"

#include "core/imaging/render.h"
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

} // namespace

ChainPreviewResult computeChainPreview(const QString& path, const QList<FilterEntry>& chain,
    const QSize& maxSize, const std::atomic<bool>* cancel,
    const std::function<void(int done)>& progress)
{
    ChainPreviewResult result;
    imaging::RenderRequest request;
    request.path = path;
    request.page = 0; // the first page of a PDF or a multi-page file
    request.chain = chain;
    request.maxSize = maxSize;
    request.control.stop = [cancel] { return isSet(cancel); };
    request.control.cancel = cancel;
    request.control.computeEachStep = true;
    if (progress)
        request.control.afterEntry = [&progress](int index) { progress(index + 1); };
    const Result<imaging::Rendering> rendering = imaging::render(request);
    if (isSet(cancel))
        return result; // superseded: no result and no error
    if (!rendering) {
        result.error = rendering.reason();
        return result;
    }
    result.photoSize = rendering->photoSize;
    result.fullSize = rendering->fullSize;
    if (!maxSize.isEmpty()) {
        result.image = toQImage(rendering->pixels);
        if (result.image.isNull()) {
            result.error = QStringLiteral("The photo could not be rendered.");
            return result;
        }
    }
    result.opened = true;
    return result;
}

ChainPreviewer::ChainPreviewer(QObject* parent)
    : QObject(parent)
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
    , m_cancel(std::make_shared<std::atomic<bool>>(false))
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
    chainPool().start([self, latest, cancelled, ticket, path, chain, maxSize] {
        ChainPreviewResult result;
        if (!cancelled->load()) {
            result = computeChainPreview(
                path, chain, maxSize, cancelled.get(), [self, latest, ticket](int done) {
                    if (QCoreApplication* app = QCoreApplication::instance())
                        QMetaObject::invokeMethod(
                            app,
                            [self, latest, ticket, done] {
                                if (self && latest->load() == ticket)
                                    Q_EMIT self->progress(ticket, done);
                            },
                            Qt::QueuedConnection);
                });
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, latest, ticket, path, result = std::move(result)] {
                if (!self)
                    return;
                --self->m_pending;
                if (latest->load() == ticket)
                    Q_EMIT self->finished(ticket, path, result);
            },
            Qt::QueuedConnection);
    });
    return ticket;
}

void ChainPreviewer::cancel()
{
    m_cancel->store(true);
    ++*m_latest;
}

} // namespace kelbrin::gui
