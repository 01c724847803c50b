#pragma once
// What a processing run asks of the imaging side for each page: open it,
// apply the chain, save it. The run owns the order and the files' fate; a
// page worker only computes. Each worker thread of a run has its own.
#include "core/app/result.h"
#include "core/filters/filterentry.h"
#include "core/output/outputspec.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace kelbrin {

// Opens, filters and saves pages. Each worker thread has its own.
class PageWorker {
public:
    virtual ~PageWorker() = default;

    // Called once before the worker's first photo, with the job it works on:
    // its outputs (one or more, each saved from the same filtered page) and
    // its chain.
    virtual void begin(const QList<OutputSpec>& outputs, const QList<FilterEntry>& chain)
    {
        (void)outputs;
        (void)chain;
    }
    void begin(const OutputSpec& output, const QList<FilterEntry>& chain)
    {
        begin(QList<OutputSpec> { output }, chain);
    }

    // Makes page `page` of the source (0: a single-page photo) the current
    // image, or says why it cannot be opened.
    virtual Outcome open(const QString& source, int page, int pageCount) = 0;

    // Applies the chain to the current image; `applying` is called before each
    // ticked entry. Stops early when the cancel flag is set. A filter that
    // fails fails the page, with the entry and the reason.
    virtual Outcome applyChain(const QList<FilterEntry>& chain, const QString& source,
        const std::atomic<bool>& cancel, const std::function<void(const FilterEntry&)>& applying)
        = 0;

    struct SaveRequest {
        QString source;
        QString outputPath; // the final path, case option applied
        // where the file is written: a temporary file of the run beside the
        // final path, renamed to it when the photo is published
        QString writePath;
        int page = 0; // 0 for a single-page photo
        int pageCount = 1;
        bool singleDocument = false; // add to the document of this source
        int output = 0; // which of the job's outputs: each has its own document
        // true once the output is no longer wanted (Cancel behind the photo in
        // hand): the saving may stop half-way, its file is thrown away
        std::function<bool()> stop;
    };
    // Resizes, sets the resolution, converts and saves the current image, or
    // adds it to the single document under construction. The current image
    // stays as it was: the next output of the job is saved from it too. Returns the pixel
    // size written, or an empty size where the saver settles the size itself
    // (the file's header then tells it).
    virtual Result<QSize> save(const OutputSpec& output, const SaveRequest& request) = 0;

    // What the last save chose or met besides saving: the quality a size
    // limit led to, metadata the format cannot hold.
    struct SaveNotes {
        QStringList notes; // each told after "saved; "
        int quality = 0; // chosen for a size limit (kLosslessQuality: lossless); 0: none
        bool overLimit = false; // the limit was not met even at the lowest quality
    };
    static constexpr int kLosslessQuality = 101;
    virtual SaveNotes lastSaveNotes() const { return {}; }

    // What decoding the current page met that did not stop it, to be told
    // with its save ("the photo's data has errors"); empty when nothing.
    virtual QString readWarning() const { return {}; }

    // Writes the single document of the source with the pages added so far;
    // success when no page was added (there is nothing to write).
    virtual Outcome finishDocument(const OutputSpec& output, const SaveRequest& request) = 0;

    // Releases the images held for the photo.
    virtual void release() = 0;
};

using PageWorkerFactory = std::function<std::unique_ptr<PageWorker>()>;

// The number of pages of a TIFF, GIF (frames) or PDF source, read from its
// header; 1 when it cannot be read.
using PageCounter = std::function<int(const QString& path)>;

} // namespace kelbrin
