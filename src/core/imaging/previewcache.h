#pragma once
// Previews in two steps, for the windows that show a chain on a photo while
// the user changes it:
//
//  - approximate(): the chain on a display-size copy of the photo (decoded
//    small where the format allows: a JPEG down to 1/8 of its size, even a
//    little short of the display). A chain with nothing ticked is exact at
//    once: the photo decoded for the display is what the run makes of a
//    photo it only resizes. Positions, sizes, border widths and text sizes are given in
//    the photo's own pixels and drawn scaled to the copy, so placements match
//    the run; effects that work on neighbouring pixels reach as far, in
//    proportion, as on the photo (engine::ReducedCopy), and a chain with an
//    effect that rests on finer detail (dilate, erode, relief) works on a
//    copy four times the display's size. Quick: shown first.
//  - exact(): the chain on the full-size photo, as the run applies it, then
//    fitted to the display. Shown when it is ready, in place of the
//    approximate one.
//
// Each step keeps the photo it opened and the result after every ticked
// entry, so a request whose first entries are unchanged starts from the
// result of the last unchanged one (a change of the last entry applies that
// entry only). The kept results of the full-size step stay within a memory
// budget; what does not fit is computed again when needed. A file changed
// on disk (size or modification time) is opened again.
//
// Blocking; call from a worker thread. One object is used by one thread at
// a time (the calls are serialised inside).
#include "core/imaging/render.h"

#include <QMutex>

#include <memory>

namespace kelbrin::imaging {

class PreviewCache {
public:
    // Bytes of full-size results kept at most (the photo as opened counts).
    static constexpr qint64 kDefaultBudget = qint64(1) << 30;

    explicit PreviewCache(qint64 budget = kDefaultBudget);
    ~PreviewCache();
    PreviewCache(const PreviewCache&) = delete;
    PreviewCache& operator=(const PreviewCache&) = delete;

    // The request's chain on a display-size copy: Rendering::exact is false,
    // fullSize is the size the full photo would have after the chain.
    Result<Rendering> approximate(const RenderRequest& request, const FilterContext& context);
    // The request's chain on the full-size photo: what the run computes.
    Result<Rendering> exact(const RenderRequest& request, const FilterContext& context);
    // Whether exact() has the request's result kept already (this chain on
    // this photo, as the file is now) and only fits it to the display: a
    // window then shows it at once, without the approximate step first.
    bool exactReady(const RenderRequest& request);

    // Opens the display-size copy of another photo ahead of time (the next
    // and previous photos of a window's chooser), so that approximate() on
    // it starts from the copy. The last kPrefetched are kept. May run on
    // another thread than the previews: it decodes without blocking them.
    static constexpr int kPrefetched = 2;
    Outcome prefetch(const QString& path, int page, const QSize& maxSize);

    // Drops everything kept (the window no longer shows this photo).
    void clear();

    struct Track;

private:
    Result<Rendering> unfiltered(const RenderRequest& request);

    QMutex m_mutex;
    std::unique_ptr<Track> m_display;
    std::unique_ptr<Track> m_full;
    QList<std::shared_ptr<Track>> m_prefetched; // newest last
    qint64 m_budget;
};

} // namespace kelbrin::imaging
