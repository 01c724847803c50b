/*
 * Bridges the app's photo and chain types to the engine. openPhoto decodes one page of a file into
 * a Photo, applyChain runs a chain's ticked entries on it through an EngineTarget, and
 * displayPixels fits a result into a box and copies it out as RGB bytes. render joins these for
 * one request: with nothing ticked and a non-empty box it takes a copy decoded small and can hand
 * back the whole decode, otherwise it opens the full photo and filters it. Engine failures become
 * this code's results, keeping their sentence and kind; inspectPhoto reports pages, size, camera
 * and capture time.
 */
#include "core/imaging/render.h"

#include "core/imaging/enginetarget.h"
#include "engine/load.h"
#include "engine/preview.h"

#include <algorithm>
#include <cstring>

namespace kelbrin::imaging {

namespace {

// An engine's failure as one of ours: its sentence and its kind.
template<class T, class Failed> Result<T> fromEngine(const Failed& failed)
{
    return Result<T>::failure(QString::fromStdString(failed.reason()), failed.kind());
}

bool anyTicked(const QList<FilterEntry>& chain)
{
    return std::any_of(chain.begin(), chain.end(), [](const FilterEntry& e) { return e.ticked; });
}

// A chain without a ticked entry: its progress goes straight to the end.
void nothingToApply(const QList<FilterEntry>& chain, const ChainControl& control)
{
    // Every index is reported, ticked or not, so a progress display reaches the chain's end
    // although no filter ran; an empty chain reports nothing.
    if (control.afterEntry)
        for (int i = 0; i < chain.size(); ++i)
            control.afterEntry(i);
}

engine::RowOrder rowOrderOf(RowAccess access)
{
    switch (access) {
    case RowAccess::TopToBottom:
        return engine::RowOrder::TopToBottom;
    case RowAccess::MostlyTopToBottom:
        return engine::RowOrder::MostlyTopToBottom;
    case RowAccess::Any:
        break;
    }
    // Reached for Any and for any value the switch does not name.
    return engine::RowOrder::Any;
}

} // namespace

RowAccess chainRowAccess(const QList<FilterEntry>& chain)
{
    // Starts at the most orderly access; std::max keeps the least orderly of the ticked entries,
    // e.g. TopToBottom then MostlyTopToBottom gives MostlyTopToBottom. Unticked entries and names
    // not found in the catalogue do not count.
    RowAccess access = RowAccess::TopToBottom;
    for (const FilterEntry& e : chain)
        if (const FilterKindInfo* info = e.ticked ? findFilterByName(e.displayName) : nullptr)
            access = std::max(access, info->rows);
    return access;
}

// A null engine image leaves the Photo with no shared image, so isNull holds; the size is copied
// either way.
Photo::Photo(const engine::Image& image)
    : m_image(image.isNull() ? nullptr : std::make_shared<const engine::Image>(image))
    , m_size(image.width(), image.height())
{
}

const engine::Image& Photo::engineImage() const
{
    // A Photo with no image still returns a valid reference: this static empty image.
    static const engine::Image kNone;
    return m_image ? *m_image : kNone;
}

Result<Photo> openPhoto(const QString& path, const OpenOptions& options)
{
    engine::LoadOptions load;
    // A negative page opens the first one.
    load.page = std::max(0, options.page);
    load.decodeNow = !options.stream;
    load.dataErrors = options.dataErrors;
    // The one place that decides whether the photo streams: the chain's
    // entries and the saver each read rows in their own order, the least
    // orderly decides; the loader itself opens for random access a photo
    // whose turn upright reads rows out of order.
    if (options.stream)
        load.rowOrder
            = rowOrderOf(std::max(chainRowAccess(options.streamedChain), options.savedAs));
    // The lambda captures options by reference, so it is valid only while this call runs.
    if (options.sizeNeeded)
        load.sizeNeeded = [&options](int width, int height) {
            const QSize needed = options.sizeNeeded(QSize(width, height));
            return std::pair { needed.width(), needed.height() };
        };
    const engine::Result<engine::Image> loaded = engine::load(path.toStdString(), load);
    if (!loaded)
        return fromEngine<Photo>(loaded);
    return Photo(*loaded);
}

Result<Photo> applyChain(const Photo& photo, const QList<FilterEntry>& chain,
    const FilterContext& context, const ChainControl& control, std::pair<double, double> scale)
{
    if (photo.isNull())
        return Result<Photo>::failure(QStringLiteral("there is no photo to filter"));
    EngineTarget target(photo.engineImage());
    // The working copy's size over the photo's, so positions and sizes given in photo pixels are
    // drawn scaled to it; (1, 1) for the full-size photo.
    target.setScale(scale.first, scale.second);
    if (control.stop)
        target.setStopCheck(control.stop);
    EngineTarget scratch;
    ChainCallbacks callbacks;
    // pixels computed now rather than when the display reads them, so that
    // progress follows the work and a later pass starts from memory
    const auto computeNow = [&] {
        // Skipped once stop reports true, so a stopped chain does not pay for pixels it will throw
        // away.
        if (control.computeEachStep && !(control.stop && control.stop()))
            target.setImage(engine::computedNow(target.image()));
    };
    // Stays -1 when nothing is ticked, so lazyHere is then never true.
    int lastTicked = -1;
    for (int i = 0; i < chain.size(); ++i)
        if (chain[i].ticked)
            lastTicked = i;
    int entry = -1; // the entry being applied
    callbacks.applying = [&](int index, const FilterEntry& filter) {
        entry = index;
        if (control.applying)
            control.applying(index, filter);
    };
    // True only on the final pass of the last ticked entry when the caller asked for it: that
    // result stays uncomputed for its single later reader.
    const auto lazyHere
        = [&](bool finalPass) { return control.lastStepLazy && entry == lastTicked && finalPass; };
    callbacks.pass = [&](int pass, int passes) {
        // pass >= passes marks the final pass; earlier passes are always computed when
        // computeEachStep is set.
        if (!lazyHere(pass >= passes))
            computeNow();
        if (control.pass)
            control.pass(pass, passes);
    };
    callbacks.afterEntry = [&](int index) {
        // Unticked entries did no work, so nothing is computed for them.
        if (chain[index].ticked && !lazyHere(true))
            computeNow();
        if (control.afterEntry)
            control.afterEntry(index);
    };
    const Outcome applied
        = applyFilterChain(chain, target, scratch, context, callbacks, control.cancel);
    if (!applied)
        return Result<Photo>::failure(applied.reason());
    // Wraps the target's current image, which is still lazy when the last step was left so.
    return Photo(target.image());
}

Result<DisplayPixels> displayPixels(const Photo& photo, const QSize& maxSize)
{
    if (photo.isNull())
        return Result<DisplayPixels>::failure(QStringLiteral("there is no photo to show"));
    const engine::Result<engine::Image> fitted
        = engine::fitForDisplay(photo.engineImage(), maxSize.width(), maxSize.height());
    if (!fitted)
        return fromEngine<DisplayPixels>(fitted);
    const engine::Result<engine::RgbRows> rows = engine::rgbRows(*fitted);
    if (!rows)
        return fromEngine<DisplayPixels>(rows);
    DisplayPixels pixels;
    pixels.width = rows->width;
    pixels.height = rows->height;
    // The bytes are copied, so the pixels outlive the engine's rows.
    pixels.rgb = QByteArray(
        reinterpret_cast<const char*>(rows->bytes.data()), qsizetype(rows->bytes.size()));
    return pixels;
}

Result<Rendering> render(const Photo& photo, const QList<FilterEntry>& chain,
    const FilterContext& context, const QSize& maxSize, const ChainControl& control)
{
    Rendering rendering;
    rendering.photoSize = photo.size();
    // Shares the image with photo until a chain replaces it.
    Photo filtered = photo;
    if (anyTicked(chain)) {
        const Result<Photo> applied = applyChain(photo, chain, context, control);
        if (!applied)
            return Result<Rendering>::failure(applied.reason());
        filtered = *applied;
    } else {
        nothingToApply(chain, control);
    }
    // Checked after applying too, so a chain stopped partway is not returned as a result.
    if (control.stop && control.stop())
        return Result<Rendering>::failure(QStringLiteral("stopped"));
    rendering.fullSize = filtered.size();
    // An empty box asks for sizes only: no pixels are fitted or copied.
    if (maxSize.isEmpty())
        return rendering;
    const Result<DisplayPixels> pixels = displayPixels(filtered, maxSize);
    if (!pixels)
        return Result<Rendering>::failure(pixels.reason());
    rendering.pixels = *pixels;
    return rendering;
}

Result<Rendering> render(const RenderRequest& request, Photo* whole)
{
    if (request.control.stop && request.control.stop())
        return Result<Rendering>::failure(QStringLiteral("stopped"));
    if (!anyTicked(request.chain) && !request.maxSize.isEmpty()) {
        // Nothing to filter: decoded as small as the display allows, as the
        // run decodes a photo it only resizes.
        const engine::Result<engine::DisplayLoad> loaded
            = engine::loadForDisplay(request.path.toStdString(), request.page,
                request.maxSize.width(), request.maxSize.height());
        if (!loaded)
            return fromEngine<Rendering>(loaded);
        nothingToApply(request.chain, request.control);
        // A format that cannot be decoded small yields its whole decode here; passing it out lets
        // a caller reuse it instead of decoding again.
        if (whole && !loaded->whole.isNull())
            *whole = Photo(loaded->whole);
        Rendering rendering;
        // Both sizes are the full photo's, not the copy's, since nothing ticked changes the size.
        rendering.photoSize = QSize(loaded->fullWidth, loaded->fullHeight);
        rendering.fullSize = rendering.photoSize;
        const Result<DisplayPixels> pixels = displayPixels(Photo(loaded->image), QSize());
        if (!pixels)
            return Result<Rendering>::failure(pixels.reason());
        rendering.pixels = *pixels;
        return rendering;
    }
    OpenOptions options;
    options.page = request.page;
    const Result<Photo> opened = openPhoto(request.path, options);
    if (!opened)
        return Result<Rendering>::failure(opened.reason());
    // A fresh context carrying only the source path.
    FilterContext context;
    context.sourcePath = request.path;
    return render(*opened, request.chain, context, request.maxSize, request.control);
}

Result<PhotoFacts> inspectPhoto(const QString& path)
{
    const engine::Result<engine::DocumentInfo> info = engine::inspect(path.toStdString());
    if (!info)
        return fromEngine<PhotoFacts>(info);
    PhotoFacts facts;
    // A document reported with no pages still counts as one.
    facts.pages = std::max(1, info->pages);
    facts.size = QSize(info->width, info->height);
    facts.camera = QString::fromStdString(info->camera).trimmed();
    // "0000:00:00 00:00:00", blanks or text: no date
    const QDateTime taken = QDateTime::fromString(
        QString::fromStdString(info->taken).trimmed(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    // A string that does not parse leaves taken unset.
    if (taken.isValid())
        facts.taken = taken;
    return facts;
}

} // namespace kelbrin::imaging
