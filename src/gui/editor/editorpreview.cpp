#include "gui/editor/editorpreview.h"

#include "core/filters/dispatcher.h"
#include "core/filters/enginetarget.h"
#include "engine/convert.h"
#include "engine/load.h"
#include "engine/resample.h"
#include "gui/app/serialpool.h"
#include "gui/viewer/imageconvert.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <vips/vips8>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

namespace kelbrin::gui::editor {

struct EditorPreview::Session {
    QString path;
    QSize renderingSize;
    // Set by the opening job and read by the computations after it; all of
    // them run on the one worker thread, in order.
    engine::Image photo;
    std::atomic<bool> released { false };
    std::atomic<quint64> latest { 0 };

    bool stale(quint64 ticket) const { return released.load() || latest.load() != ticket; }
};

namespace {

// One computation at a time: a full-size photo and its filtered copy are
// large, and a superseded computation stops at its next pass anyway.
QThreadPool& editorPool()
{
    static QThreadPool* pool = newSerialPool();
    return *pool;
}

// Runs `work` on the GUI thread, unless the application is going away.
void toGui(std::function<void()> work)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

// A rendering of `image` that fits `maxSize`, never enlarged.
EditorRendering render(const engine::Image& image, const QSize& maxSize)
{
    EditorRendering result;
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return result;
    result.fullSize = QSize(image.width(), image.height());
    engine::Image shown = image;
    const double scale = std::min({ 1.0, double(maxSize.width()) / image.width(),
        double(maxSize.height()) / image.height() });
    if (scale < 1.0) {
        const int width = std::max(1, int(std::lround(image.width() * scale)));
        const int height = std::max(1, int(std::lround(image.height() * scale)));
        const engine::Result<engine::Image> resized = engine::resize(image, width, height);
        if (!resized)
            return result;
        shown = *resized;
    }
    result.image = toQImage(shown);
    result.ok = !result.image.isNull();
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
            engine::LoadOptions options;
            options.page = 0; // the first page of a PDF or a multi-page file
            const engine::Result<engine::Image> loaded
                = engine::load(session->path.toStdString(), options);
            if (loaded) {
                session->photo = *loaded;
                original = render(session->photo, session->renderingSize);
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
            EngineTarget target(session->photo);
            target.setStopCheck([&session, ticket] { return session->stale(ticket); });
            EngineTarget scratch;
            FilterContext context;
            context.sourcePath = session->path;
            applyFilterEntry(
                displayName, value, target, scratch, context, [&](int pass, int passes) {
                    if (session->stale(ticket))
                        return;
                    target.setImage(engine::computedNow(target.image()));
                    toGui([self, session, ticket, pass, passes] {
                        if (self && self->m_session == session && !session->stale(ticket))
                            Q_EMIT self->passDone(ticket, pass, passes);
                    });
                });
            if (!session->stale(ticket)) {
                result = render(target.image(), session->renderingSize);
                done = true;
            }
        } else if (!session->stale(ticket)) {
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
