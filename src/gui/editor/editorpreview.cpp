#include "gui/editor/editorpreview.h"

#include "core/imaging/previewcache.h"
#include "gui/app/workpool.h"
#include "gui/viewer/imageconvert.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>

namespace kelbrin::gui::editor {

struct EditorPreview::Session {
    QString path;
    QSize renderingSize;
    QList<FilterEntry> before; // the chain's entries before the one edited
    // The photo as opened (at display size and at full size) and the last
    // results; used by the jobs on the one worker thread, in order.
    imaging::PreviewCache cache;
    QString openError; // set by the opening job
    std::atomic<bool> released { false };
    std::atomic<quint64> latest { 0 };

    bool stale(quint64 ticket) const { return released.load() || latest.load() != ticket; }
};

namespace {

// One computation at a time: a full-size photo and its filtered copy are
// large, and a superseded computation stops at its next pass anyway.
QThreadPool& editorPool()
{
    static QThreadPool* pool = newWorkPool(1);
    return *pool;
}

// Runs `work` on the GUI thread, unless the application is going away.
void toGui(std::function<void()> work)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

EditorRendering toEditorRendering(const Result<imaging::Rendering>& rendering)
{
    EditorRendering result;
    if (!rendering) {
        result.rendered = Outcome::failure(rendering.reason(), rendering.kind());
        return result;
    }
    result.fullSize = rendering->fullSize;
    result.exact = rendering->exact;
    result.image = toQImage(rendering->pixels);
    result.rendered = result.image.isNull()
        ? Outcome::failure(QCoreApplication::translate(
                               "kelbrin::gui::ImageViewer", "The photo could not be rendered."),
            FailureKind::Internal)
        : Outcome();
    return result;
}

imaging::RenderRequest renderRequest(
    const EditorPreview::Session& session, const QList<FilterEntry>& chain)
{
    imaging::RenderRequest request;
    request.path = session.path;
    request.page = 0; // the first page of a PDF or a multi-page file
    request.chain = chain;
    request.maxSize = session.renderingSize;
    request.control.computeEachStep = true;
    return request;
}

} // namespace

EditorPreview::EditorPreview(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<EditorRendering>();
}

EditorPreview::~EditorPreview()
{
    release();
}

void EditorPreview::open(
    const QString& path, const QSize& renderingSize, const QList<FilterEntry>& before)
{
    release();
    auto session = std::make_shared<Session>();
    session->path = path;
    session->renderingSize = renderingSize;
    for (const FilterEntry& entry : before)
        if (entry.ticked)
            session->before << entry;
    m_session = session;
    m_requests = 0;
    ++m_pending;
    QPointer<EditorPreview> self(this);
    editorPool().start([self, session] {
        EditorRendering original;
        FilterContext context;
        context.sourcePath = session->path;
        if (!session->released.load()) {
            // quick, at display size: a chain with nothing to apply is exact
            original = toEditorRendering(
                session->cache.approximate(renderRequest(*session, session->before), context));
            if (!original.ok())
                session->openError = original.rendered.reason();
        }
        toGui([self, session, original] {
            if (!self)
                return;
            if (self->m_session == session && !session->released.load())
                Q_EMIT self->opened(original);
        });
        if (original.ok() && !session->released.load()) {
            // the full-size photo (after the entries before), opened now for
            // the first request
            imaging::RenderRequest whole = renderRequest(*session, session->before);
            if (session->before.isEmpty())
                whole.maxSize = QSize();
            whole.control.stop = [&session] { return session->released.load(); };
            const Result<imaging::Rendering> opened = session->cache.exact(whole, context);
            if (!opened && !session->released.load())
                session->openError = opened.reason();
            if (!session->before.isEmpty() && !session->released.load()) {
                const EditorRendering exact = toEditorRendering(opened);
                toGui([self, session, exact] {
                    if (self && self->m_session == session && !session->released.load())
                        Q_EMIT self->originalExact(exact);
                });
            }
        }
        toGui([self] {
            if (self)
                --self->m_pending;
        });
    });
}

quint64 EditorPreview::request(const QString& displayName, const QString& value)
{
    const std::shared_ptr<Session> session = m_session;
    if (!session)
        return 0;
    const quint64 ticket = ++session->latest;
    ++m_pending;
    ++m_requests;
    QPointer<EditorPreview> self(this);
    editorPool().start([self, session, ticket, displayName, value] {
        // Hands a result to the GUI thread; the last one ends the request.
        const auto deliver = [&](EditorRendering result, bool last) {
            toGui([self, session, ticket, last, result = std::move(result)] {
                if (!self)
                    return;
                if (last)
                    --self->m_pending;
                if (self->m_session == session && !session->stale(ticket))
                    Q_EMIT self->computed(ticket, result);
            });
        };
        const auto finish = [&] {
            toGui([self] {
                if (self)
                    --self->m_pending;
            });
        };
        if (session->stale(ticket))
            return finish();
        if (!session->openError.isEmpty()) {
            EditorRendering failed; // no photo to show: an empty result
            failed.rendered = Outcome::failure(session->openError);
            return deliver(std::move(failed), true);
        }
        FilterContext context;
        context.sourcePath = session->path;
        imaging::RenderRequest request = renderRequest(
            *session, session->before + QList<FilterEntry> { { displayName, value, true } });
        request.control.stop = [&session, ticket] { return session->stale(ticket); };
        // the quick look at display size first, unless the exact result is
        // kept already (the same setting asked again); one that failed is not
        // shown: the exact step says why
        if (!session->cache.exactReady(request)) {
            EditorRendering first = toEditorRendering(session->cache.approximate(request, context));
            if (session->stale(ticket))
                return finish();
            if (first.ok() && first.exact)
                return deliver(std::move(first), true);
            if (first.ok())
                deliver(std::move(first), false);
        }
        request.control.pass = [&](int pass, int passes) {
            if (session->stale(ticket))
                return;
            toGui([self, session, ticket, pass, passes] {
                if (self && self->m_session == session && !session->stale(ticket))
                    Q_EMIT self->passDone(ticket, pass, passes);
            });
        };
        EditorRendering exact = toEditorRendering(session->cache.exact(request, context));
        if (session->stale(ticket))
            return finish();
        deliver(std::move(exact), true);
    });
    return ticket;
}

void EditorPreview::release()
{
    if (m_session) {
        m_session->released.store(true);
        m_session.reset();
    }
}

} // namespace kelbrin::gui::editor
