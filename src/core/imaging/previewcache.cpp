#include "core/imaging/previewcache.h"

#include "core/app/numbers.h"
#include "core/filters/catalogue.h"
#include "core/imaging/enginetarget.h"
#include "engine/image.h"
#include "engine/preview.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace kelbrin::imaging {

// What one step keeps of the photo it shows.
struct PreviewCache::Track {
    QString path;
    int page = 0;
    QSize maxSize; // the display copy's box
    qint64 fileSize = -1;
    QDateTime modified;

    QSize photoSize; // the photo's own size, as opened
    double scaleX = 1; // the copy's size over the photo's
    double scaleY = 1;
    Photo opened; // null when dropped for memory: opened again when needed
    QList<FilterEntry> entries; // the ticked entries applied so far, in order
    QList<Photo> after; // the result after each of them; null when dropped
};

namespace {

QString stopped()
{
    return QStringLiteral("stopped");
}

bool anyTicked(const QList<FilterEntry>& chain)
{
    return std::any_of(chain.begin(), chain.end(), [](const FilterEntry& e) { return e.ticked; });
}

// The chain's ticked entries, in order, and (when asked) where they stand in it.
QList<FilterEntry> tickedOf(const QList<FilterEntry>& chain, QList<int>* indices = nullptr)
{
    QList<FilterEntry> ticked;
    for (int i = 0; i < chain.size(); ++i)
        if (chain[i].ticked) {
            ticked << chain[i];
            if (indices)
                *indices << i;
        }
    return ticked;
}

qint64 bytesOf(const Photo& photo)
{
    if (photo.isNull())
        return 0;
    return qint64(photo.size().width()) * photo.size().height()
        * std::max(1, photo.engineImage().bands());
}

// The track has opened this page of this file, as the file is now.
bool holds(const PreviewCache::Track& track, const QString& path, int page, qint64 fileSize,
    const QDateTime& modified)
{
    return !track.photoSize.isEmpty() && track.path == path && track.page == page
        && track.fileSize == fileSize && track.modified == modified;
}

// `copyBox`: the display copy's box (the request's own box when empty).
bool describesSameFile(const PreviewCache::Track& track, const RenderRequest& request, bool display,
    const QFileInfo& file, QSize copyBox = {})
{
    return holds(track, request.path, request.page, file.size(), file.lastModified())
        && (!display || track.maxSize == (copyBox.isEmpty() ? request.maxSize : copyBox));
}

// A track for the request's page of the file as it is now, with nothing
// opened yet.
PreviewCache::Track freshTrack(
    const RenderRequest& request, const QFileInfo& file, QSize copyBox = {})
{
    PreviewCache::Track track;
    track.path = request.path;
    track.page = request.page;
    track.maxSize = copyBox.isEmpty() ? request.maxSize : copyBox;
    track.fileSize = file.size();
    track.modified = file.lastModified();
    return track;
}

// The photo of `from` (its file, page and stamps), decoded whole, handed to
// the full-size step: it becomes that step's photo as opened, unless the
// step shows another photo's results, which it then drops. Kept results of
// the same photo stay (the photo itself may have been dropped for memory).
void offerWhole(PreviewCache::Track& full, const PreviewCache::Track& from, const Photo& whole)
{
    if (holds(full, from.path, from.page, from.fileSize, from.modified)) {
        if (full.opened.isNull())
            full.opened = whole;
        return;
    }
    full = PreviewCache::Track();
    full.path = from.path;
    full.page = from.page;
    full.fileSize = from.fileSize;
    full.modified = from.modified;
    full.opened = whole;
    full.photoSize = whole.size();
}

// Opens the track's photo. A display copy of a photo that cannot be decoded
// small comes from the photo decoded whole, which is then offered to `full`
// (when given), so that the exact step does not decode it a second time.
Outcome openTrack(PreviewCache::Track& track, bool display, PreviewCache::Track* full = nullptr)
{
    if (display) {
        // decoded small where the format allows it (a JPEG down to 1/8 of
        // its size, even a little short of the box)
        const engine::Result<engine::DisplayLoad> loaded
            = engine::loadForDisplay(track.path.toStdString(), track.page, track.maxSize.width(),
                track.maxSize.height(), /*quick=*/true);
        if (!loaded)
            return Outcome::failure(QString::fromStdString(loaded.reason()));
        track.opened = Photo(loaded->image);
        track.photoSize = QSize(loaded->fullWidth, loaded->fullHeight);
        if (full && !loaded->whole.isNull())
            offerWhole(*full, track, Photo(loaded->whole));
        track.scaleX = double(track.opened.size().width()) / std::max(1, loaded->fullWidth);
        track.scaleY = double(track.opened.size().height()) / std::max(1, loaded->fullHeight);
        return {};
    }
    OpenOptions options;
    options.page = track.page;
    const Result<Photo> opened = openPhoto(track.path, options);
    if (!opened)
        return Outcome::failure(opened.reason());
    track.opened = *opened;
    track.photoSize = opened->size();
    return {};
}

// Keeps the full-size results within the budget: the photo as opened and the
// earliest results go first. The result at `keep` (-1: the photo as opened),
// the one a change of the chain's last entry starts from, stays even over
// the budget.
void keepWithin(PreviewCache::Track& track, qint64 budget, qsizetype keep)
{
    qint64 total = bytesOf(track.opened);
    for (const Photo& p : std::as_const(track.after))
        total += bytesOf(p);
    if (total > budget && keep != -1) {
        total -= bytesOf(track.opened);
        track.opened = Photo();
    }
    for (qsizetype i = 0; i < track.after.size() && total > budget; ++i)
        if (i != keep) {
            total -= bytesOf(track.after[i]);
            track.after[i] = Photo();
        }
}

using PrefetchTaker = std::function<std::optional<PreviewCache::Track>(
    const RenderRequest& request, const QFileInfo& file)>;

// Effects whose result rests on detail finer than a display copy holds: a
// rank filter or a relief turns the photo's fine texture into brightness and
// shading that a copy reduced 8 times no longer has. Their quick look works
// on a copy twice the display's size (a JPEG decoded at 1/4 rather than 1/8).
bool restsOnFineDetail(const QList<FilterEntry>& chain)
{
    return std::any_of(chain.begin(), chain.end(), [](const FilterEntry& entry) {
        if (!entry.ticked)
            return false;
        const FilterKindInfo* info = findFilterByName(entry.displayName);
        return info
            && (info->kind == FilterKind::Dilate || info->kind == FilterKind::Erode
                || info->kind == FilterKind::Relief);
    });
}

Result<Rendering> run(PreviewCache::Track& track, bool display, const RenderRequest& request,
    const FilterContext& context, qint64 budget, const PrefetchTaker& takePrefetched = {},
    PreviewCache::Track* full = nullptr, QSize copyBox = {})
{
    const ChainControl& control = request.control;
    const auto isStopped = [&control] { return control.stop && control.stop(); };
    if (isStopped())
        return Result<Rendering>::failure(stopped());

    const QFileInfo file(request.path);
    if (display && !describesSameFile(track, request, display, file, copyBox) && takePrefetched) {
        // a copy opened ahead of time
        if (std::optional<PreviewCache::Track> ready = takePrefetched(request, file))
            track = std::move(*ready);
    }
    if (!describesSameFile(track, request, display, file, copyBox))
        track = freshTrack(request, file, copyBox);

    QList<int> indices; // of the ticked entries in the chain
    const QList<FilterEntry> ticked = tickedOf(request.chain, &indices);
    qsizetype same = 0;
    while (
        same < ticked.size() && same < track.entries.size() && track.entries[same] == ticked[same])
        ++same;
    track.entries.resize(same);
    track.after.resize(same);

    // start from the latest result kept within the unchanged entries
    qsizetype from = same;
    while (from > 0 && track.after[from - 1].isNull())
        --from;
    if (from == 0 && track.opened.isNull()) {
        const Outcome opened = openTrack(track, display, full);
        if (!opened) {
            track = PreviewCache::Track();
            return Result<Rendering>::failure(opened.reason());
        }
    }
    Photo current = from > 0 ? track.after[from - 1] : track.opened;

    int reported = 0; // chain entries reported done
    const auto reportUpTo = [&](int last) {
        for (; reported <= last; ++reported)
            if (control.afterEntry)
                control.afterEntry(reported);
    };
    if (from > 0)
        reportUpTo(indices[from - 1]);

    for (qsizetype k = from; k < ticked.size(); ++k) {
        if (isStopped())
            return Result<Rendering>::failure(stopped());
        ChainControl step;
        step.stop = control.stop;
        step.pass = control.pass;
        step.computeEachStep = true; // kept in memory for the next request
        // but the full-size result of the last entry is read once, by the
        // display fit: a change of that entry starts from the one before
        step.lastStepLazy = !display && k == ticked.size() - 1;
        if (control.applying)
            step.applying
                = [&](int, const FilterEntry& entry) { control.applying(indices[k], entry); };
        const Result<Photo> applied = applyChain(current, { ticked[k] }, context, step,
            display ? std::pair { track.scaleX, track.scaleY } : std::pair { 1.0, 1.0 });
        if (isStopped()) // a result cut short is not kept
            return Result<Rendering>::failure(stopped());
        if (!applied)
            return Result<Rendering>::failure(applied.reason());
        current = *applied;
        if (k < track.entries.size()) {
            track.after[k] = current;
        } else {
            track.entries << ticked[k];
            track.after << current;
        }
        if (!display)
            keepWithin(track, budget, ticked.size() - 2);
        reportUpTo(indices[k]);
    }
    reportUpTo(int(request.chain.size()) - 1);

    Rendering rendering;
    rendering.exact = !display;
    rendering.photoSize = track.photoSize;
    rendering.fullSize = current.size();
    if (display)
        rendering.fullSize = QSize(roundedInt(current.size().width() / track.scaleX),
            roundedInt(current.size().height() / track.scaleY));
    if (request.maxSize.isEmpty())
        return rendering;
    const Result<DisplayPixels> pixels = displayPixels(current, request.maxSize);
    if (!pixels)
        return Result<Rendering>::failure(pixels.reason());
    rendering.pixels = *pixels;
    return rendering;
}

} // namespace

PreviewCache::PreviewCache(qint64 budget)
    : m_display(std::make_unique<Track>())
    , m_full(std::make_unique<Track>())
    , m_budget(budget)
{
}

PreviewCache::~PreviewCache() = default;

Result<Rendering> PreviewCache::approximate(
    const RenderRequest& request, const FilterContext& context)
{
    // Nothing to apply: the photo decoded for the display is what the run
    // makes of a photo it only resizes, exact at once.
    if (!anyTicked(request.chain))
        return unfiltered(request);
    const QMutexLocker lock(&m_mutex);
    if (request.maxSize.isEmpty())
        return run(*m_full, false, request, context, m_budget);
    const QSize copyBox = restsOnFineDetail(request.chain) ? request.maxSize * 4 : request.maxSize;
    const PrefetchTaker take = [this, copyBox](const RenderRequest& r, const QFileInfo& file) {
        std::optional<Track> found;
        for (qsizetype i = 0; i < m_prefetched.size(); ++i)
            if (describesSameFile(*m_prefetched[i], r, true, file, copyBox)) {
                found = std::move(*m_prefetched[i]);
                m_prefetched.removeAt(i);
                break;
            }
        return found;
    };
    return run(*m_display, true, request, context, m_budget, take, m_full.get(), copyBox);
}

Outcome PreviewCache::prefetch(const QString& path, int page, const QSize& maxSize)
{
    RenderRequest request;
    request.path = path;
    request.page = page;
    request.maxSize = maxSize;
    const QFileInfo file(path);
    {
        const QMutexLocker lock(&m_mutex);
        if (describesSameFile(*m_display, request, true, file))
            return {}; // shown now
        for (const std::shared_ptr<Track>& kept : std::as_const(m_prefetched))
            if (describesSameFile(*kept, request, true, file))
                return {};
    }
    // decoded without holding the previews up
    auto track = std::make_shared<Track>(freshTrack(request, file));
    if (const Outcome opened = openTrack(*track, true); !opened)
        return opened;
    // its pixels now, while nothing else waits
    track->opened = Photo(engine::computedNow(track->opened.engineImage()));
    const QMutexLocker lock(&m_mutex);
    m_prefetched << track;
    while (m_prefetched.size() > kPrefetched)
        m_prefetched.removeFirst();
    return {};
}

Result<Rendering> PreviewCache::exact(const RenderRequest& request, const FilterContext& context)
{
    if (!anyTicked(request.chain) && !request.maxSize.isEmpty())
        return unfiltered(request);
    const QMutexLocker lock(&m_mutex);
    return run(*m_full, false, request, context, m_budget);
}

Result<Rendering> PreviewCache::unfiltered(const RenderRequest& request)
{
    // A photo decoded whole for it (a format that cannot be decoded small)
    // is what the full-size step opens next (the filter editor asks for it
    // right after the unfiltered photo): it starts from that photo.
    Photo whole;
    const QFileInfo file(request.path);
    Result<Rendering> shown = render(request, &whole);
    if (shown && !whole.isNull()) {
        const QMutexLocker lock(&m_mutex);
        offerWhole(*m_full, freshTrack(request, file), whole);
    }
    return shown;
}

bool PreviewCache::exactReady(const RenderRequest& request)
{
    if (!anyTicked(request.chain))
        return false; // decoded for the display each time
    const QFileInfo file(request.path);
    const QMutexLocker lock(&m_mutex);
    const Track& full = *m_full;
    if (!holds(full, request.path, request.page, file.size(), file.lastModified()))
        return false;
    return full.entries == tickedOf(request.chain) && !full.after.isEmpty()
        && !full.after.constLast().isNull();
}

void PreviewCache::clear()
{
    const QMutexLocker lock(&m_mutex);
    *m_display = Track();
    *m_full = Track();
    m_prefetched.clear();
}

} // namespace kelbrin::imaging
