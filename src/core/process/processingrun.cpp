#include "core/process/processingrun.h"

#include "core/output/naming.h"
#include "core/photos/photopaths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kelbrin {

namespace {

const QString kReading = QStringLiteral("Status: Reading image...");
const QString kSaving = QStringLiteral("Status: Saving image...");
const QString kSkipped = QStringLiteral("Status: Image Processing Skipped...");
const QString kOpenFailed = QStringLiteral("Status: Opening image failed...");
const QString kApplying = QStringLiteral("Status: Applying Filter - ");
const QString kDone = QStringLiteral("100 %");
const QString kSkip = QStringLiteral("skip");
const QString kFail = QStringLiteral("fail");

// One page as decided: skipped, or saved to its output path.
struct PageTask {
    int page = 0;
    bool skip = false;
    bool abortHere = false; // the answer Abort was given for this page
    QString outputPath; // final path (case option applied)
};

// One photo as decided, ready for a worker.
struct PhotoTask {
    int row = 0;
    QString source;
    int pageCount = 1;
    bool singleDocument = false;
    QString failure; // decided to fail before opening (its name cannot be built)
    bool aborted = false; // the answer Abort was given for one of its pages
    std::vector<PageTask> pages;
};

} // namespace

struct ProcessingRun::State {
    Job job;
    RunServices services;
    std::atomic<bool> cancel { false };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<PhotoTask> queue;
    bool decidingDone = false;
    bool aborted = false;
    QHash<QString, int> inFlight; // output paths still to be written
    int finishedPhotos = 0;
    RunSummary summary;

    static constexpr std::size_t kQueueLimit = 2;

    void notePage(
        int row, const QString& source, int page, const QString& status, const QString& reason)
    {
        {
            std::lock_guard lock(mutex);
            if (status == kDone)
                ++summary.saved;
            else if (status == kSkip)
                ++summary.skipped;
            else
                ++summary.failed;
        }
        if (RunObserver* o = services.observer) {
            o->rowStatus(row, status, reason);
            o->pageDone(row, source, page, status, reason);
        }
    }

    void status(const QString& text)
    {
        if (services.observer)
            services.observer->statusText(text);
    }

    void releasePath(const QString& path)
    {
        std::lock_guard lock(mutex);
        auto it = inFlight.find(path);
        if (it != inFlight.end() && --it.value() <= 0)
            inFlight.erase(it);
        changed.notify_all();
    }

    void decide();
    void work();
    void processPhoto(PageWorker& worker, PhotoTask& task);
};

ProcessingRun::ProcessingRun(Job job, RunServices services)
    : d(std::make_unique<State>())
{
    d->job = std::move(job);
    d->services = std::move(services);
}

ProcessingRun::~ProcessingRun() = default;

void ProcessingRun::cancel()
{
    d->cancel = true;
    std::lock_guard lock(d->mutex);
    d->changed.notify_all();
}

bool ProcessingRun::cancelRequested() const
{
    return d->cancel.load();
}

int CountTickedFilters(const QList<FilterEntry>& chain)
{
    return static_cast<int>(
        std::count_if(chain.begin(), chain.end(), [](const FilterEntry& e) { return e.ticked; }));
}

Outcome prepareOutputFolder(const JobSettings& settings)
{
    const QString folder = settings.txtOutputFolder;
    if (folder.isEmpty())
        return Outcome::failure(QStringLiteral("No output folder is set."));
    const QFileInfo info(folder);
    if (info.isDir())
        return {};
    if (info.exists())
        return Outcome::failure(
            QStringLiteral("The output folder %1 is a file, not a folder.").arg(folder));
    if (!QDir().mkpath(folder))
        return Outcome::failure(
            QStringLiteral("The output folder %1 cannot be created.").arg(folder));
    return {};
}

bool isCountedMultiPageSource(const QString& path)
{
    const QString upper = path.toUpper();
    return upper.endsWith(QLatin1String(".TIF")) || upper.endsWith(QLatin1String(".TIFF"))
        || upper.endsWith(QLatin1String(".GIF")) || upper.endsWith(QLatin1String(".PDF"));
}

void ProcessingRun::State::decide()
{
    const JobSettings& settings = job.settings;
    OverwriteState overwrite;
    const int total = static_cast<int>(job.photos.size());

    for (int i = 0; i < total && !cancel; ++i) {
        PhotoTask task;
        task.row = i;
        // read-only access: the workers share the job (no copy-on-write detach)
        task.source = std::as_const(job.photos).at(i).path.trimmed();
        if (isCountedMultiPageSource(task.source) && services.pageCounter)
            task.pageCount = std::max(1, services.pageCounter(task.source));
        const bool multi = task.pageCount >= 2;
        task.singleDocument = multi && isSingleDocumentFormat(settings);

        std::optional<OverwriteAnswer> photoAnswer;
        bool abortSeen = false;
        const int first = multi ? 1 : 0;
        const int last = multi ? task.pageCount : 0;
        for (int page = first; page <= last; ++page) {
            PageTask p;
            p.page = page;
            NamingInput in;
            in.sourcePath = task.source;
            in.page = page;
            in.photoIndex = i + 1;
            in.photoCounter = i + 1;
            in.now = services.now ? services.now() : QDateTime::currentDateTime();
            const OutputPath out = outputPathFor(settings, in, task.singleDocument);
            if (!out.ok()) {
                task.failure = out.error;
                task.pages.clear();
                break;
            }
            p.outputPath = applyCaseOption(settings, out.path);
            if (task.singleDocument && page > 1) {
                p.skip = skipsLaterPages(photoAnswer);
            } else {
                bool exists = false;
                {
                    // an output still to be written by an earlier photo counts
                    // as existing: wait for it, then look
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return cancel || !inFlight.contains(p.outputPath); });
                    if (cancel)
                        break;
                }
                // the name as it will be written, after the case option: on a
                // file system that tells case apart that is the file at stake
                exists = QFileInfo::exists(p.outputPath);
                const OverwriteDecision decision = overwrite.decide(
                    settings.chkOverwrite, exists, p.outputPath, *services.resolver);
                if (decision.given)
                    photoAnswer = decision.given;
                p.skip = decision.skip;
                p.abortHere = decision.abort;
                abortSeen = abortSeen || decision.abort;
            }
            task.pages.push_back(p);
            // after Abort the remaining pages of a single document are still
            // handled (as skipped); outside it the photo ends here
            if (abortSeen && !task.singleDocument)
                break;
        }
        if (cancel)
            break;

        std::unique_lock lock(mutex);
        for (const PageTask& p : task.pages) {
            if (!p.skip)
                ++inFlight[p.outputPath];
        }
        changed.wait(lock, [&] { return cancel || queue.size() < kQueueLimit; });
        if (cancel) {
            for (const PageTask& p : task.pages) {
                if (!p.skip && --inFlight[p.outputPath] <= 0)
                    inFlight.remove(p.outputPath);
            }
            break;
        }
        task.aborted = abortSeen;
        queue.push_back(std::move(task));
        changed.notify_all();
        if (abortSeen) {
            aborted = true;
            break;
        }
    }
    std::lock_guard lock(mutex);
    decidingDone = true;
    changed.notify_all();
}

void ProcessingRun::State::processPhoto(PageWorker& worker, PhotoTask& task)
{
    if (RunObserver* o = services.observer)
        o->photoStarted(task.row, task.source);
    status(kReading);
    worker.release();

    if (!task.failure.isEmpty()) {
        status(kOpenFailed);
        notePage(task.row, task.source, 0, kFail, task.failure);
        return;
    }

    PageWorker::SaveRequest document;
    bool documentStarted = false;
    for (std::size_t k = 0; k < task.pages.size(); ++k) {
        const PageTask& p = task.pages[k];
        PageWorker::SaveRequest request { task.source, p.outputPath, p.page, task.pageCount,
            task.singleDocument };
        if (p.skip) {
            notePage(task.row, task.source, p.page, kSkip, {});
            status(kSkipped);
        } else {
            if (const Outcome opened = worker.open(task.source, p.page, task.pageCount); !opened) {
                notePage(task.row, task.source, p.page, kFail, opened.reason());
                status(kOpenFailed);
            } else {
                Outcome result;
                if (!job.chain.isEmpty())
                    result = worker.applyChain(job.chain, task.source, cancel,
                        [&](const FilterEntry& e) { status(kApplying + e.displayName); });
                if (result) {
                    status(kSaving);
                    result = worker.save(job.settings, request);
                }
                if (result) {
                    notePage(task.row, task.source, p.page, kDone, {});
                    if (task.singleDocument) {
                        document = request;
                        documentStarted = true;
                    }
                } else {
                    notePage(task.row, task.source, p.page, kFail, result.reason());
                }
            }
            if (!task.singleDocument)
                releasePath(p.outputPath);
        }
        // Abort ends the photo after this page (a single document still
        // handles its remaining pages, as skipped); earlier photos are not
        // disturbed, as they were decided before the question
        if ((cancel || p.abortHere) && !task.singleDocument) {
            // pages not reached keep their outputs free for nobody: release them
            for (std::size_t r = k + 1; r < task.pages.size(); ++r) {
                if (!task.pages[r].skip)
                    releasePath(task.pages[r].outputPath);
            }
            break;
        }
    }
    if (task.singleDocument) {
        if (documentStarted) {
            if (const Outcome written = worker.finishDocument(job.settings, document); !written)
                notePage(task.row, task.source, task.pageCount, kFail, written.reason());
        }
        for (const PageTask& p : task.pages) {
            if (!p.skip)
                releasePath(p.outputPath);
        }
    }
    worker.release();
}

void ProcessingRun::State::work()
{
    std::unique_ptr<PageWorker> worker = services.workers();
    worker->begin(job.settings, job.chain);
    const int total = static_cast<int>(job.photos.size());
    for (;;) {
        PhotoTask task;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !queue.empty() || decidingDone || cancel; });
            if (queue.empty() && (decidingDone || cancel))
                return;
            task = std::move(queue.front());
            queue.pop_front();
            changed.notify_all();
            if (cancel) {
                // taken up after Cancel: left untouched
                for (const PageTask& p : task.pages) {
                    if (!p.skip && --inFlight[p.outputPath] <= 0)
                        inFlight.remove(p.outputPath);
                }
                changed.notify_all();
                continue;
            }
        }
        processPhoto(*worker, task);
        int done = 0;
        {
            std::lock_guard lock(mutex);
            if (cancel || task.aborted)
                continue; // the progress of a photo that stopped the run is not shown
            done = ++finishedPhotos;
        }
        if (services.observer)
            services.observer->progress(done, total);
    }
}

RunSummary ProcessingRun::PhotoProcessingNow()
{
    State& s = *d;
    const int total = static_cast<int>(s.job.photos.size());
    if (s.services.observer)
        s.services.observer->progress(0, total);

    const int workerCount = std::max(1, std::min(s.services.workerCount, std::max(1, total)));
    std::vector<std::thread> pool;
    pool.reserve(workerCount);
    for (int w = 0; w < workerCount; ++w)
        pool.emplace_back([&s] { s.work(); });
    s.decide();
    for (std::thread& t : pool)
        t.join();

    s.summary.cancelled = s.cancel.load() || s.aborted;
    if (s.summary.cancelled) {
        s.status(QStringLiteral("Status: Cancelled."));
    } else {
        s.status(QStringLiteral("Status: Completed."));
        if (RunCompletionActions* actions = s.services.completion) {
            if (s.job.settings.chkOpenFolder)
                actions->openFolder(s.job.settings.txtOutputFolder);
            if (s.job.settings.chkNotify)
                actions->playNotifySound();
        }
    }
    if (s.services.observer) {
        s.services.observer->progress(total, total);
        s.services.observer->finished(s.summary.cancelled);
    }
    return s.summary;
}

} // namespace kelbrin
