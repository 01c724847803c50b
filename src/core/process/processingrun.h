#pragma once
// The processing run: every photo of a job, every page of a multi-page
// source, opened, filtered and saved under its output name.
//
// The run keeps the order of decisions of a one-at-a-time run while the work
// overlaps on several cores. One decider walks the photos in list order: it
// counts pages, builds the output names, tests whether they exist and asks
// about replacing them, so names, counters and questions come exactly in list
// order. Each decided photo goes through a small bounded queue to a pool of
// workers that open, filter and save it. An output path that a photo still in
// the queue or being written will produce counts as existing: the decider
// waits for that write before it decides, so two photos with the same output
// name behave as one after the other.
//
// Workers write each output under a temporary name of the run beside it. A
// photo is published (its files renamed into place, its status and progress
// reported) only once every earlier photo of the list has been published, so
// outputs appear in list order and a Cancel never leaves later photos written
// before the photo in hand. The worker does not wait for that: it hands the
// finished photo over and takes the next one.
//
// Threading: PhotoProcessingNow() blocks its caller (run it on a worker thread
// of the window, or on the main thread of the command line). Observer and
// resolver calls come from the run's threads; implementations pass them on
// to their own thread. cancel() may be called from any thread.
#include "core/app/result.h"
#include "core/imaging/batch.h"
#include "core/imaging/pageworker.h"
#include "core/job/job.h"
#include "core/output/naming.h"
#include "core/process/overwrite.h"

#include <QDateTime>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kelbrin {

// How a photo or page ended.
enum class PageStatus {
    Saved,
    Skipped,
    Failed,
};

// Its word in the photo's Status cell and in the command line's line:
// "100 %", "skip", "fail".
QString statusCellText(PageStatus status);
// Its word in a run report: "saved", "skipped", "failed".
QString statusReportWord(PageStatus status);

// One photo or page as published: page 0 for a single-page photo.
struct PageResult {
    int row = 0;
    QString source;
    int page = 0;
    int output = 0; // which of the job's outputs, from 0
    PageStatus status = PageStatus::Saved;
    QString reason; // why it failed or was skipped, when known
    QString outputPath; // the file written, or the one kept by a skip
    double seconds = 0; // the photo's time with its worker, opening to saving
    QSize size; // the pixel size written, when the worker told it
    FailureKind kind = FailureKind::BadInput; // of a failure
    bool upToDate = false; // skipped: an earlier run made it from the same source and settings
    // the quality an output with a size limit was saved at (101: lossless); 0: its own
    int quality = 0;
    bool overLimit = false; // saved over its size limit, at the lowest quality
};

struct RunSummary {
    int saved = 0; // pages or photos saved
    int skipped = 0;
    int upToDate = 0; // of the skipped: up to date, made by an earlier run
    int failed = 0;
    int photosFinished = 0; // photos published: saved, skipped or failed
    int failedToWrite = 0; // of the failed: the output could not be written for a
                           // reason that may pass (a full disk, an I/O error)
    bool cancelled = false; // by Cancel, or by the answer Abort
    bool aborted = false; // by the answer Abort
};

// Whether the reason of a saved photo tells of something wrong (damaged data,
// metadata the format cannot hold, a size limit not met) rather than only
// the quality a size limit chose ("saved; quality 62 for at most 500 KB").
bool savedWithWarning(const QString& reason);

// The last status of a run: "Completed: 7 saved, 1 skipped, 2 failed.",
// with "990 up to date, " before the skipped (who are then the others) when
// outputs were up to date,
// "Cancelled: ...", "Aborted: ...", or "Failed: no photo was saved." for a
// run that went to its end with failures and nothing saved.
QString runOutcomeText(const RunSummary& summary);

// What the run is doing, as its status line tells.
enum class RunStep {
    Reading, // "Status: Reading image..."
    ApplyingFilter, // "Status: Applying Filter - Blur"
    Saving, // "Status: Saving image..."
    Skipped, // "Status: Image Processing Skipped..."
    OpeningFailed, // "Status: Opening image failed..."
    Finished, // "Status: " and runOutcomeText()
};

// What the run reports. Calls come from the decider and the workers; the
// results of photos come in list order, one call at a time.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // a photo is taken up: "Processing Image: <name>"
    virtual void photoStarted(int /*row*/, const QString& /*source*/) { }
    // "Status: Reading image...", "Status: Applying Filter - Blur", ...
    virtual void statusText(const QString& /*text*/) { }
    // The same status as data, for a window that words it in its own
    // language: the step, with the display name of the filter being applied
    // (ApplyingFilter only). Comes right after statusText().
    virtual void stepChanged(RunStep /*step*/, const QString& /*filterName*/) { }
    // how the row's photo ended, with the reason (a failure's or a skip's, or
    // a note on a saved photo)
    virtual void rowStatus(int /*row*/, PageStatus /*status*/, const QString& /*reason*/) { }
    // one photo or page published
    virtual void pageDone(const PageResult& /*result*/) { }
    // photos published of all photos
    virtual void progress(int /*done*/, int /*total*/) { }
    // the run is over; its last status ("Status: " and runOutcomeText) was sent
    virtual void finished(const RunSummary& /*summary*/) { }
};

// What happens after a completed run, when the options ask for it.
class RunCompletionActions {
public:
    virtual ~RunCompletionActions() = default;
    virtual void openFolder(const QString& folder) = 0;
    virtual void playNotifySound() = 0;
};

class OutputRecords;

struct RunServices {
    PageWorkerFactory workers;
    PageCounter pageCounter;
    OverwriteResolver* resolver = nullptr;
    RunObserver* observer = nullptr;
    RunCompletionActions* completion = nullptr; // optional
    int workerCount = 2;
    // the clock for [Date] and [Time]; default: now
    std::function<QDateTime()> now;
    // what a photo's header tells for [TakenDate], [Camera], [Width] ...;
    // default: nothing (the file's date, no camera, size unknown)
    PhotoDetailsReader photoDetails;
    // A share of the list (a shard): only the photos it owns are processed,
    // named and counted as in a run of the whole list. Where photos of the
    // list share an output name, only the photo whose file the whole run
    // would leave is written: the last one, or the first when existing files
    // are kept (skip-all). Default: every photo.
    std::function<bool(int row)> ownsRow;
    bool keepsExisting = false; // the overwrite answer is skip-all
    // The answers to overwrite questions are known before the run (the
    // command line's yes-all or skip-all): photos of the list that share an
    // output name are settled before the run, as when nothing is asked.
    bool answersKnown = false;
    // A photo or page an earlier run saved (a resumed run): reported saved
    // ("saved by an earlier run") and not done again. Default: none.
    std::function<bool(const QString& source, int page, const QString& output)> doneEarlier;
    // The folder below which outputs that keep the folder structure follow
    // their photos' folders; default: the deepest folder all photos of the
    // list share. (A watch keeps the folders it watches, however few photos
    // a round has.)
    QString structureRoot;
    // With "skip what is up to date": the records to read and add to, shared
    // by runs one after another (a watch); default: the run's own.
    OutputRecords* records = nullptr;
};

// Fills in the engine's page workers, page counter and photo details, with
// `batch`'s worker count.
void useBatch(RunServices& services, const imaging::BatchSetup& batch);

class ProcessingRun {
public:
    ProcessingRun(Job job, RunServices services);
    ~ProcessingRun();

    // The whole run; returns when every photo has been handled or the run was
    // cancelled.
    RunSummary PhotoProcessingNow();

    // Cancel: the run stops after the chain entry, page and photo in hand (the
    // earliest photo of the list not yet published, when a worker has it);
    // later photos stop at their next check, and nothing of theirs is written.
    // A single document in hand stops at its next page and is not written: a
    // document without all its pages would pass for the whole one.
    void cancel();
    // Stops at once: the photo in hand too is left unfinished and unwritten
    // (a second Ctrl+C).
    void stopNow();

    // What a run of the job would write, decided as the run decides names
    // (same counters, pages, tokens, case option and numbers for names that
    // photos share), without asking or writing anything. A photo that cannot
    // be found has one line with its problem.
    struct PlannedOutput {
        int row = 0; // the photo's place in the list, from 0
        QString source;
        int page = 0; // 0 for a single-page photo
        int outputIndex = 0; // which of the job's outputs, from 0
        bool listDocument = false; // a page of the document of the whole list
        QString output; // empty when the name cannot be built
        QString problem; // why it cannot be built
        bool collides = false; // another photo, page or output of the job gets the same name
        bool replacesSource = false; // the output is a photo of the list itself
        int listPhoto = -1; // that photo's row (its own row for its own source)
        bool exists = false; // a file of that name is there already
    };
    static std::vector<PlannedOutput> plan(const Job& job, const RunServices& services);

private:
    struct State;
    std::unique_ptr<State> d;
};

// The number of ticked chain entries.
int countTickedFilters(const QList<FilterEntry>& chain);

// Creates the output folder (with its parents) when it does not exist.
// Says why when it cannot be created.
Outcome prepareOutputFolder(const OutputFolder& output);
// The same for the folder of every output of the job.
Outcome prepareOutputFolders(const JobSettings& settings);

// Whether a source's pages are counted: TIFF, GIF, PDF and WebP (animated:
// its frames) by the path's ending.
bool isCountedMultiPageSource(const QString& path);

} // namespace kelbrin
