#pragma once
// The chain preview's computation: the photo is opened at its full size (the
// first page of a PDF), the ticked entries of the chain are applied through the
// dispatcher the processing run uses, so that sizes and placements are those of
// the run, and only then is a rendering made that fits the display.
//
// ChainPreviewer runs it off the GUI thread, one computation at a time, in two
// steps (imaging/previewcache.h): first on a display-size copy of the photo
// (delivered with `exact` false), then on the full-size photo (`exact` true);
// a chain with nothing ticked is exact at once. It keeps what it computed, so
// a change of one entry recomputes from that entry on. A newer request
// supersedes the older ones: a running computation is told to stop at its
// next entry or filter pass, one not yet started is dropped unread, and only
// the newest request's results are delivered. Created and used on the GUI
// thread; its signals arrive there through queued calls.
#include "core/filters/filterentry.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace kelbrin::imaging {
class PreviewCache;
}

namespace kelbrin::gui {

struct ChainPreviewResult {
    bool opened = false; // the photo could be read (and the computation finished)
    QString error; // why not; empty when the computation was superseded
    QImage image; // RGB888 rendering of the filtered photo, fitting maxSize
    QSize photoSize; // the photo as opened, before the chain
    QSize fullSize; // the filtered photo's full size
    bool exact = true; // false: computed on a display-size copy, the exact one follows
};

// Blocking; thread-safe. `progress` is called with the number of entries done
// after each entry. A set `cancel` flag stops the work at the next entry and
// gives a result that is not opened and has no error.
ChainPreviewResult computeChainPreview(const QString& path, const QList<FilterEntry>& chain,
    const QSize& maxSize, const std::atomic<bool>* cancel = nullptr,
    const std::function<void(int done)>& progress = {});

class ChainPreviewer : public QObject {
    Q_OBJECT
public:
    explicit ChainPreviewer(QObject* parent = nullptr);
    ~ChainPreviewer() override;

    // Starts a preview of `chain` on the photo at `path`; returns its ticket.
    quint64 request(const QString& path, const QList<FilterEntry>& chain, const QSize& maxSize);
    // Stops the running computation and forgets every pending request.
    void cancel();
    // Cancels, and lets go of the photos kept for the next request.
    void forgetPhotos();
    // Opens display-size copies of these photos (the chooser's neighbours)
    // in the background, so that choosing one shows its first preview at
    // once; a newer request stops what has not started.
    void prefetch(const QStringList& paths, const QSize& maxSize);
    // The ticket of the newest request, 0 before the first.
    quint64 latestTicket() const { return m_latest->load(); }
    // How many computations have been started and not yet handed back.
    int pending() const { return m_pending; }

Q_SIGNALS:
    // `done` entries of the newest request have been applied to the full-size photo.
    void progress(quint64 ticket, int done);
    // The newest request's result: its approximate one first (unless it is
    // exact at once), then its exact one, which ends the request.
    void finished(
        quint64 ticket, const QString& path, const kelbrin::gui::ChainPreviewResult& result);

private:
    std::shared_ptr<std::atomic<quint64>> m_latest;
    std::shared_ptr<std::atomic<bool>> m_cancel; // of the newest request
    std::shared_ptr<imaging::PreviewCache> m_cache; // used on the pool's thread only
    int m_pending = 0;
};

} // namespace kelbrin::gui

Q_DECLARE_METATYPE(kelbrin::gui::ChainPreviewResult)
