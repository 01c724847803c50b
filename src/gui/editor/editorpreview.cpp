#include "gui/editor/editorpreview.h"

#include "core/imaging/render.h"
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
    // Set by the opening job and read by the computations after it; all of
    // them run on the one worker thread, in order.
    imaging::Photo photo;
    QString openError;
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
        result.error = rendering.reason();
        return result;
    }
    result.fullSize = rendering->fullSize;
    result.image = toQImage(rendering->pixels);
    result.ok = !result.image.isNull();
    if (!result.ok)
        result.error = QStringLiteral("The photo could not be rendered.");
    return result;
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

void EditorPreview::open(const QString& path, const QSize& renderingSize)
{
    release();
    auto session = std::make_shared<Session>();
    session->path = path;
    session->renderingSize = renderingSize;
    m_session = session;
    m_requests = 0;
    ++m_pending;
    QPointer<EditorPreview> self(this);
    editorPool().start([self, session] {
        EditorRendering original;
        if (!session->released.load()) {
            imaging::OpenOptions options;
            options.page = 0; // the first page of a PDF or a multi-page file
            const Result<imaging::Photo> opened = imaging::openPhoto(session->path, options);
            if (opened) {
                session->photo = *opened;
                original = toEditorRendering(
                    imaging::render(session->photo, {}, FilterContext(), session->renderingSize));
            } else {
                session->openError = opened.reason();
                original.error = opened.reason();
            }
        }
        toGui([self, session, original = std::move(original)] {
            if (!self)
                return;
            --self->m_pending;
            if (self->m_session == session && !session->released.load())
                Q_EMIT self->opened(original);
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
        EditorRendering result;
        bool done = false;
        if (!session->stale(ticket) && !session->photo.isNull()) {
            FilterContext context;
            context.sourcePath = session->path;
            imaging::ChainControl control;
            control.stop = [&session, ticket] { return session->stale(ticket); };
            control.computeEachStep = true;
            control.pass = [&](int pass, int passes) {
                if (session->stale(ticket))
                    return;
                toGui([self, session, ticket, pass, passes] {
                    if (self && self->m_session == session && !session->stale(ticket))
                        Q_EMIT self->passDone(ticket, pass, passes);
                });
            };
            const Result<imaging::Rendering> rendering
                = imaging::render(session->photo, { FilterEntry { displayName, value, true } },
                    context, session->renderingSize, control);
            if (!session->stale(ticket)) {
                result = toEditorRendering(rendering);
                done = true;
            }
        } else if (!session->stale(ticket)) {
            result.error = session->openError;
            done = true; // no photo to show: an empty result
        }
        toGui([self, session, ticket, done, result = std::move(result)] {
            if (!self)
                return;
            --self->m_pending;
            if (done && self->m_session == session && !session->stale(ticket))
                Q_EMIT self->computed(ticket, result);
        });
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
