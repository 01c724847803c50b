#pragma once
// The one way a photo is opened, filtered and shown. The processing run, the
// chain preview, the filter editor and the photo page all come through here,
// on the same loaders and the same dispatcher, so that what a window shows is
// what the run writes.
//
// Blocking and thread-safe: call from a worker thread, never from the GUI
// thread for a photo of unknown size. A Photo may be shared read-only between
// threads.
#include "core/app/result.h"
#include "core/filters/catalogue.h"
#include "core/filters/dispatcher.h"
#include "core/filters/filterentry.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelbrin::engine {
class Image;
}

namespace kelbrin::imaging {

// An opened photo (or page): upright, 8-bit sRGB, alpha kept. Its pixels are
// computed when something reads them; copies share them.
class Photo {
public:
    Photo() = default;
    explicit Photo(const engine::Image& image);

    bool isNull() const { return !m_image; }
    QSize size() const { return m_size; }
    // For core code that hands the photo on to the engine (the run's saving).
    const engine::Image& engineImage() const;

private:
    std::shared_ptr<const engine::Image> m_image;
    QSize m_size;
};

struct OpenOptions {
    int page = 0; // 0-based page of a PDF or multi-page file, frame of a GIF
    // With a size, a JPEG is decoded at 1/2 or 1/4 of its own size where that
    // still gives this size (given the photo's upright size). Only for a
    // photo that is resized and not filtered: filters see the full pixels.
    std::function<QSize(QSize photo)> sizeNeeded;
    // Stream the pixels from the file when the chain and the saver read rows
    // in an order the decoder can serve; otherwise (and without streaming)
    // the photo is decoded whole here, so a damaged file fails now.
    bool stream = false;
    QList<FilterEntry> streamedChain; // the chain that will read a streamed photo
    RowAccess savedAs = RowAccess::TopToBottom; // how the saver reads it after the chain
    // set when the decoder gets past errors in the photo's data, as its
    // pixels are decoded (for a streamed photo, while it is saved)
    std::shared_ptr<std::atomic<bool>> dataErrors;
};

Result<Photo> openPhoto(const QString& path, const OpenOptions& options = {});

// The least orderly way the chain's ticked entries read the photo's rows
// (catalogue): whether a photo can stream to them from its decoder.
RowAccess chainRowAccess(const QList<FilterEntry>& chain);

// Who watches a chain being applied.
struct ChainControl {
    // asked before every pass of an effect: true skips the rest (a preview
    // that has been superseded; its result is dropped)
    std::function<bool()> stop;
    // the run's Cancel: seen after every entry, ticked or not; the photo
    // keeps the entries applied so far
    const std::atomic<bool>* cancel = nullptr;
    // before a ticked entry
    std::function<void(int index, const FilterEntry& entry)> applying;
    // after every entry, ticked or not
    std::function<void(int index)> afterEntry;
    // after each pass of a repeat-count entry (pass, passes)
    std::function<void(int pass, int passes)> pass;
    // compute the pixels after every ticked entry (and pass), so that
    // progress follows the work: previews do, the run streams instead
    bool computeEachStep = false;
    // with computeEachStep: the result of the chain's last ticked entry
    // (after its last pass) stays lazy, computed by whatever reads it (a
    // display fit reads a few rows of a 150 MP photo at a time instead of
    // copying it whole first)
    bool lastStepLazy = false;
};

// The ticked entries of the chain applied in order. A filter that fails
// fails the whole photo, with the entry's name and the reason. A photo that
// is a smaller copy of the real one (a preview's) gives its scale, the
// copy's size over the photo's: the entries' positions and sizes, in the
// photo's pixels, are then drawn scaled (EngineTarget::setScale).
Result<Photo> applyChain(const Photo& photo, const QList<FilterEntry>& chain,
    const FilterContext& context, const ChainControl& control = {},
    std::pair<double, double> scale = { 1.0, 1.0 });

// Pixels ready for a display: red, green, blue bytes, rows one after the other,
// alpha composed on white.
struct DisplayPixels {
    int width = 0;
    int height = 0;
    QByteArray rgb;
    bool isNull() const { return width < 1 || height < 1; }
};

// The photo made to fit inside maxSize (never enlarged; an empty size keeps
// it whole) by the resampler the run resizes with, as display pixels.
Result<DisplayPixels> displayPixels(const Photo& photo, const QSize& maxSize);

struct RenderRequest {
    QString path;
    int page = 0; // 0-based
    QList<FilterEntry> chain; // only ticked entries are applied
    QSize maxSize; // empty: only open the photo, no pixels
    ChainControl control; // stop, progress
};

struct Rendering {
    DisplayPixels pixels;
    QSize photoSize; // the photo as opened, before the chain
    QSize fullSize; // after the chain, before fitting the display
    // computed on the full-size photo, as the run does; false for a preview
    // computed on a display-size copy (PreviewCache::approximate)
    bool exact = true;
};

// Opens the photo, applies the chain, fits the display. Without a ticked
// entry a JPEG is decoded at a reduced size where the display allows it, as
// the run does for a photo it only resizes; a format that cannot be decoded
// small is decoded whole, and that photo is handed to `whole` when given
// (a caller that needs it next need not decode it again).
Result<Rendering> render(const RenderRequest& request, Photo* whole = nullptr);

// The same on a photo opened already (the filter editor keeps its photo
// and applies one entry at a time).
Result<Rendering> render(const Photo& photo, const QList<FilterEntry>& chain,
    const FilterContext& context, const QSize& maxSize, const ChainControl& control = {});

// What a photo's header says, without decoding its pixels.
struct PhotoFacts {
    int pages = 1; // of a TIFF or PDF, frames of a GIF
    QSize size; // of the first page, upright
    std::optional<QDateTime> taken; // EXIF DateTimeOriginal (a raw's time stamp), when valid
    QString camera; // the camera model
};
Result<PhotoFacts> inspectPhoto(const QString& path);

} // namespace kelbrin::imaging
