#include "gui/filters/chainpreview.h"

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
#include <cmath>
#include <cstring>

namespace kelbrin::gui {

namespace {

// One computation at a time: a full-size photo with its filtered copies is
// large, and a superseded computation stops at its next entry or pass anyway.
QThreadPool& chainPool()
{
    static QThreadPool* pool = newSerialPool();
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
    if (isSet(cancel))
        return result;
    engine::LoadOptions options;
    options.page = 0; // the first page of a PDF or a multi-page file
    const engine::Result<engine::Image> loaded = engine::load(path.toStdString(), options);
    if (!loaded) {
        result.error = QString::fromStdString(loaded.error());
        return result;
    }
    result.photoSize = QSize(loaded->width(), loaded->height());
    if (isSet(cancel))
        return result;

    engine::Image image = *loaded;
    if (std::any_of(chain.begin(), chain.end(), [](const FilterEntry& e) { return e.ticked; })) {
        EngineTarget target(image);
        target.setStopCheck([cancel] { return isSet(cancel); });
        EngineTarget scratch;
        FilterContext context;
        context.sourcePath = path;
        ChainCallbacks callbacks;
        callbacks.afterEntry = [&](int index) {
            if (chain[index].ticked && !isSet(cancel))
                target.setImage(engine::computedNow(target.image()));
            if (progress)
                progress(index + 1);
        };
        ApplyFilterChain(chain, target, scratch, context, callbacks, cancel);
        if (isSet(cancel))
            return result;
        image = target.image();
    } else if (progress) {
        progress(static_cast<int>(chain.size()));
    }
    if (image.isNull()) {
        result.error = QStringLiteral("The photo could not be rendered.");
        return result;
    }
    result.fullSize = QSize(image.width(), image.height());

    // The rendering for the display, never enlarged.
    if (!maxSize.isEmpty()) {
        const double scale = std::min({ 1.0, double(maxSize.width()) / image.width(),
            double(maxSize.height()) / image.height() });
        if (scale < 1.0) {
            const int width = std::max(1, int(std::lround(image.width() * scale)));
            const int height = std::max(1, int(std::lround(image.height() * scale)));
            const engine::Result<engine::Image> resized = engine::resize(image, width, height);
            if (!resized) {
                result.error = QString::fromStdString(resized.error());
                return result;
            }
            image = *resized;
        }
        result.image = toQImage(image);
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
