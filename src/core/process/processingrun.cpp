#include "core/process/processingrun.h"

#include "core/output/naming.h"
#include "core/photos/photopaths.h"
#include "engine/tempfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <set>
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
    QString skipReason; // "output is the source photo" for a kept source
    bool abortHere = false; // the answer Abort was given for this page
    bool doneEarlier = false; // saved by an earlier run: skipped, reported saved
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

// One page as a worker left it, waiting to be published.
struct PageDone {
    int page = 0;
    QString status;
    QString reason;
    QString outputPath;
    QString staged; // the temporary file holding the output, when one was written
    QSize size; // as the worker wrote it; empty when not told
};

// One photo as a worker left it.
struct PhotoDone {
    PhotoTask task;
    std::vector<PageDone> pages;
    QString documentStaged; // a single document's temporary file
    QString documentPath;
    bool abandoned = false; // stopped by Cancel before it was finished
    double seconds = 0; // with its worker
};

// A new empty file beside `outputPath`, under a short name of the run's own.
Result<QString> stageBeside(const QString& outputPath)
{
    const engine::Result<std::string> made
        = engine::createTemporaryBeside(QFile::encodeName(outputPath).toStdString());
    if (!made)
        return Result<QString>::failure(QString::fromStdString(made.error()));
    return QFile::decodeName(QByteArray::fromStdString(*made));
}

// A writer's message names the temporary file it wrote; the user knows the output.
QString namingOutput(QString reason, const QString& staged, const QString& outputPath)
{
    if (!staged.isEmpty())
        reason.replace(staged, outputPath);
    return reason;
}

void removeStaged(const QString& staged)
{
    if (!staged.isEmpty())
        QFile::remove(staged);
}

// Puts a staged file in place of the output, replacing any file there.
Outcome putInPlace(const QString& staged, const QString& outputPath)
{
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(outputPath).constData())
        == 0)
        return {};
    const QString reason = QStringLiteral("cannot write \"%1\": %2")
                               .arg(outputPath, QString::fromLocal8Bit(std::strerror(errno)));
    removeStaged(staged);
    return Outcome::failure(reason);
}

} // namespace

QString runOutcomeText(const RunSummary& summary)
{
    const QString counts = QStringLiteral("%1 saved, %2 skipped, %3 failed.")
                               .arg(summary.saved)
                               .arg(summary.skipped)
                               .arg(summary.failed);
    if (summary.aborted)
        return QStringLiteral("Aborted: ") + counts;
    if (summary.cancelled)
        return QStringLiteral("Cancelled: ") + counts;
    if (summary.saved == 0 && summary.failed > 0)
        return QStringLiteral("Failed: no photo was saved.");
    return QStringLiteral("Completed: ") + counts;
}

struct ProcessingRun::State {
    Job job;
    RunServices services;
    std::atomic<bool> cancel { false };
    // the photo in hand when Cancel came: it is finished and published; -1
    // when no worker had the earliest unpublished photo
    std::atomic<int> handRow { -1 };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<PhotoTask> queue;
    bool decidingDone = false;
    bool aborted = false;
    QHash<QString, int> inFlight; // output paths still to be published
    std::set<int> started; // photos a worker has taken up and not handed over
    std::map<int, PhotoDone> waiting; // finished photos waiting for earlier ones
    int nextRow = 0; // the earliest photo not yet published
    bool publishing = false; // a thread is publishing
    RunSummary summary;
    std::vector<int> pageCounts; // per photo; 0 until counted
    std::time_t runStart = 0; // when the run began
    QSet<QString> cleanedFolders; // output folders rid of temporary files left behind

    // what a one-at-a-time run would do when the prompt is off and outputs
    // are their own sources, as answered before the run
    std::optional<SourceReplacement> sources;

    static constexpr std::size_t kQueueLimit = 2;

    void status(const QString& text)
    {
        if (services.observer)
            services.observer->statusText(text);
    }

    // The first photo from `row` on that this run processes (a shard skips
    // the others).
    int ownedFrom(int row) const
    {
        const int total = static_cast<int>(job.photos.size());
        while (row < total && services.ownsRow && !services.ownsRow(row))
            ++row;
        return row;
    }
    int ownedTotal() const
    {
        const int total = static_cast<int>(job.photos.size());
        if (!services.ownsRow)
            return total;
        int owned = 0;
        for (int row = 0; row < total; ++row)
            owned += services.ownsRow(row) ? 1 : 0;
        return owned;
    }

    // a photo taken up after Cancel that is not the photo in hand
    bool abandoned(int row) const { return cancel && row != handRow; }

    void releasePaths(const PhotoTask& task)
    {
        for (const PageTask& p : task.pages) {
            if (p.skip)
                continue;
            auto it = inFlight.find(p.outputPath);
            if (it != inFlight.end() && --it.value() <= 0)
                inFlight.erase(it);
        }
    }

    int pageCountOf(int row, const QString& source)
    {
        int& count = pageCounts[static_cast<std::size_t>(row)];
        if (count == 0) {
            count = 1;
            if (isCountedMultiPageSource(source) && services.pageCounter)
                count = std::max(1, services.pageCounter(source));
        }
        return count;
    }

    OutputPath outputOf(const PhotoTask& task, int page)
    {
        NamingInput in;
        in.sourcePath = task.source;
        in.page = page;
        in.photoIndex = task.row + 1;
        in.photoCounter = task.row + 1;
        in.now = services.now ? services.now() : QDateTime::currentDateTime();
        in.photoDetails = services.photoDetails;
        OutputPath out = outputPathFor(job.settings, in, task.singleDocument);
        if (out.ok())
            out.path = applyCaseOption(job.settings, out.path);
        return out;
    }

    PhotoTask taskFor(int row)
    {
        PhotoTask task;
        task.row = row;
        // read-only access: the workers share the job (no copy-on-write detach)
        task.source = withoutLeadingBlanks(std::as_const(job.photos).at(row).path);
        task.pageCount = pageCountOf(row, task.source);
        task.singleDocument = task.pageCount >= 2 && isSingleDocumentFormat(job.settings);
        return task;
    }

    std::vector<PlannedOutput> planAll();
    void askAboutSources();
    void decide();
    void work();
    PhotoDone processPhoto(PageWorker& worker, PhotoTask task);
    PhotoDone processPhotoPages(PageWorker& worker, PhotoTask task);
    void handOver(PhotoDone done);
    void publish(PhotoDone& done);
    void discard(PhotoDone& done);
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
    std::lock_guard lock(d->mutex);
    if (!d->cancel) {
        d->handRow = d->started.count(d->nextRow) != 0 ? d->nextRow : -1;
        d->cancel = true;
    }
    d->changed.notify_all();
}

void ProcessingRun::stopNow()
{
    std::lock_guard lock(d->mutex);
    d->handRow = -1;
    d->cancel = true;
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

bool failureMayPass(const QString& reason)
{
    // the words of the engine's savers, libc, libtiff and cairo for a write
    // that the file system refused
    static const char* const kPassing[] = { "disk full", "no space left", "disk quota exceeded",
        "input/output error", "write error", "error while writing" };
    for (const char* text : kPassing) {
        if (reason.contains(QLatin1String(text), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isCountedMultiPageSource(const QString& path)
{
    const QString upper = path.toUpper();
    return upper.endsWith(QLatin1String(".TIF")) || upper.endsWith(QLatin1String(".TIFF"))
        || upper.endsWith(QLatin1String(".GIF")) || upper.endsWith(QLatin1String(".PDF"))
        || upper.endsWith(QLatin1String(".WEBP"));
}

// With the prompt off nothing is asked during the run, so before it starts
// the run looks for outputs that are their own source photos and asks once.
void ProcessingRun::State::askAboutSources()
{
    if (job.settings.chkOverwrite || !services.resolver)
        return;
    int photos = 0;
    const int total = static_cast<int>(job.photos.size());
    for (int i = 0; i < total && !cancel; ++i) {
        const PhotoTask task = taskFor(i);
        const bool multi = task.pageCount >= 2;
        const int first = multi ? 1 : 0;
        const int last = multi ? (task.singleDocument ? 1 : task.pageCount) : 0;
        for (int page = first; page <= last; ++page) {
            const OutputPath out = outputOf(task, page);
            if (out.ok() && isSameFile(out.path, task.source)) {
                ++photos;
                break;
            }
        }
    }
    if (photos == 0 || cancel)
        return;
    sources = services.resolver->replaceSources(photos);
    if (sources == SourceReplacement::Cancel) {
        std::lock_guard lock(mutex);
        cancel = true;
    }
}

void ProcessingRun::State::decide()
{
    const JobSettings& settings = job.settings;
    OverwriteState overwrite;
    const int total = static_cast<int>(job.photos.size());

    // a shard: the outputs of the whole list, for the names that photos share
    QHash<QString, int> keeper; // output -> the photo whose file the whole run leaves
    if (services.ownsRow) {
        for (const PlannedOutput& line : planAll()) {
            if (!line.collides)
                continue;
            const auto it = keeper.find(line.output);
            if (it == keeper.end())
                keeper.insert(line.output, line.row);
            else if (!services.keepsExisting)
                *it = line.row; // a later photo replaces the file
        }
    }

    for (int i = 0; i < total && !cancel; ++i) {
        if (services.ownsRow && !services.ownsRow(i))
            continue;
        PhotoTask task = taskFor(i);
        const bool multi = task.pageCount >= 2;

        std::optional<OverwriteAnswer> photoAnswer;
        bool abortSeen = false;
        const int first = multi ? 1 : 0;
        const int last = multi ? task.pageCount : 0;
        for (int page = first; page <= last; ++page) {
            PageTask p;
            p.page = page;
            const OutputPath out = outputOf(task, page);
            if (!out.ok()) {
                task.failure = out.error;
                task.pages.clear();
                break;
            }
            p.outputPath = out.path;
            if (const auto kept = keeper.constFind(p.outputPath);
                kept != keeper.constEnd() && *kept != i) {
                // another photo of the list leaves its file under this name
                p.skip = true;
                p.skipReason = sharedNameReason();
                task.pages.push_back(p);
                continue;
            }
            if (services.doneEarlier && services.doneEarlier(task.source, page, p.outputPath)) {
                p.skip = p.doneEarlier = true;
                task.pages.push_back(p);
                continue;
            }
            // temporary files that runs killed before they could remove them
            // left in this output's folder
            if (const QString folder = QFileInfo(p.outputPath).absolutePath();
                !cleanedFolders.contains(folder)) {
                cleanedFolders.insert(folder);
                engine::removeStaleTemporaries(QFile::encodeName(folder).toStdString(), runStart);
            }
            if (task.singleDocument && page > 1) {
                p.skip = skipsLaterPages(photoAnswer);
                if (p.skip && !task.pages.empty())
                    p.skipReason = task.pages.front().skipReason;
            } else {
                {
                    // an output still to be published by an earlier photo
                    // counts as existing: wait for it, then look
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return cancel || !inFlight.contains(p.outputPath); });
                    if (cancel)
                        break;
                }
                // the name as it will be written, after the case option: on a
                // file system that tells case apart that is the file at stake
                const bool exists = QFileInfo::exists(p.outputPath);
                const bool isSource = exists && isSameFile(p.outputPath, task.source);
                if (isSource && !settings.chkOverwrite) {
                    // the answer given before the run decides
                    p.skip = sources != SourceReplacement::Replace;
                    if (p.skip)
                        photoAnswer = OverwriteAnswer::Skip;
                } else {
                    const OverwriteDecision decision = overwrite.decide(
                        settings.chkOverwrite, exists, p.outputPath, *services.resolver, isSource);
                    if (decision.given)
                        photoAnswer = decision.given;
                    p.skip = decision.skip;
                    p.abortHere = decision.abort;
                    abortSeen = abortSeen || decision.abort;
                }
                if (isSource && p.skip)
                    p.skipReason = keptSourceReason();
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
            releasePaths(task);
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

PhotoDone ProcessingRun::State::processPhoto(PageWorker& worker, PhotoTask task)
{
    const auto started = std::chrono::steady_clock::now();
    PhotoDone done = processPhotoPages(worker, std::move(task));
    done.seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return done;
}

PhotoDone ProcessingRun::State::processPhotoPages(PageWorker& worker, PhotoTask task)
{
    PhotoDone done;
    if (RunObserver* o = services.observer)
        o->photoStarted(task.row, task.source);
    status(kReading);
    worker.release();

    const auto note = [&](const PageTask& p, const QString& status, const QString& reason,
                          const QString& staged = {}, QSize size = {}) {
        done.pages.push_back({ p.page, status, reason, p.outputPath, staged, size });
    };

    if (!task.failure.isEmpty()) {
        status(kOpenFailed);
        done.pages.push_back({ 0, kFail, task.failure, {}, {} });
        done.task = std::move(task);
        return done;
    }

    PageWorker::SaveRequest document;
    bool documentStarted = false;
    bool documentCut = false; // Cancel came between the pages of a single document
    QString documentFile; // the temporary file of a single document
    for (std::size_t k = 0; k < task.pages.size(); ++k) {
        if (abandoned(task.row)) {
            done.abandoned = true;
            break;
        }
        if (task.singleDocument && cancel) {
            documentCut = true;
            break;
        }
        const PageTask& p = task.pages[k];
        PageWorker::SaveRequest request { task.source, p.outputPath, {}, p.page, task.pageCount,
            task.singleDocument, [this, row = task.row] { return abandoned(row); } };
        if (p.doneEarlier) {
            note(p, kDone, QStringLiteral("saved by an earlier run"));
        } else if (p.skip) {
            note(p, kSkip, p.skipReason);
            status(kSkipped);
        } else if (const Outcome opened = worker.open(task.source, p.page, task.pageCount);
                   !opened) {
            note(p, kFail, opened.reason());
            status(kOpenFailed);
        } else {
            Outcome result;
            if (!job.chain.isEmpty())
                result = worker.applyChain(job.chain, task.source, cancel,
                    [&](const FilterEntry& e) { status(kApplying + e.displayName); });
            if (abandoned(task.row)) {
                done.abandoned = true;
                break;
            }
            QString staged;
            if (result && !task.singleDocument) {
                const Result<QString> made = stageBeside(p.outputPath);
                if (made)
                    request.writePath = staged = *made;
                else
                    result = Outcome::failure(made.reason());
            } else if (result) {
                // a single document is written page by page into one file
                if (documentFile.isEmpty()) {
                    const Result<QString> made = stageBeside(p.outputPath);
                    if (made)
                        documentFile = *made;
                    else
                        result = Outcome::failure(made.reason());
                }
                request.writePath = documentFile;
            }
            QSize written;
            if (result) {
                status(kSaving);
                if (const Result<QSize> saved = worker.save(job.settings, request))
                    written = *saved;
                else
                    result = Outcome::failure(saved.reason());
            }
            if (result) {
                note(p, kDone, {}, staged, written);
                if (task.singleDocument) {
                    document = request;
                    documentStarted = true;
                }
            } else {
                removeStaged(staged);
                note(p, kFail, namingOutput(result.reason(), staged, p.outputPath));
            }
        }
        // Abort ends the photo after this page (a single document still
        // handles its remaining pages, as skipped; Cancel stops it at its next
        // page); earlier photos are not disturbed, as they were decided before
        // the question
        if ((cancel || p.abortHere) && !task.singleDocument)
            break;
    }
    if (documentCut) {
        // a document without all its pages is not written; its pages were not saved
        for (PageDone& page : done.pages) {
            if (page.status == kDone) {
                page.status = kFail;
                page.reason = QStringLiteral("cancelled before the document was complete");
            }
        }
    } else if (task.singleDocument && documentStarted && !done.abandoned) {
        const Outcome written = worker.finishDocument(job.settings, document);
        if (written) {
            done.documentStaged = document.writePath;
            done.documentPath = document.outputPath;
        } else {
            removeStaged(document.writePath);
            // the pages added to it were not saved after all
            const QString reason
                = namingOutput(written.reason(), document.writePath, document.outputPath);
            for (PageDone& page : done.pages) {
                if (page.status == kDone) {
                    page.status = kFail;
                    page.reason = reason;
                }
            }
        }
    }
    worker.release();
    if (done.documentStaged.isEmpty())
        removeStaged(documentFile);
    done.task = std::move(task);
    return done;
}

void ProcessingRun::State::publish(PhotoDone& done)
{
    const PhotoTask& task = done.task;
    if (!done.documentStaged.isEmpty()) {
        if (const Outcome placed = putInPlace(done.documentStaged, done.documentPath); !placed) {
            for (PageDone& page : done.pages) {
                if (page.status == kDone) {
                    page.status = kFail;
                    page.reason = placed.reason();
                }
            }
        }
    }
    for (PageDone& page : done.pages) {
        if (!page.staged.isEmpty()) {
            if (const Outcome placed = putInPlace(page.staged, page.outputPath); !placed) {
                page.status = kFail;
                page.reason = placed.reason();
            }
        }
        {
            std::lock_guard lock(mutex);
            if (page.status == kDone)
                ++summary.saved;
            else if (page.status == kSkip)
                ++summary.skipped;
            else
                ++summary.failed;
            if (page.status == kFail && failureMayPass(page.reason))
                ++summary.failedToWrite;
        }
        if (RunObserver* o = services.observer) {
            o->rowStatus(task.row, page.status, page.reason);
            o->pageDone({ task.row, task.source, page.page, page.status, page.reason,
                page.outputPath, done.seconds, page.size });
        }
    }
}

void ProcessingRun::State::discard(PhotoDone& done)
{
    for (const PageDone& page : done.pages)
        removeStaged(page.staged);
    removeStaged(done.documentStaged);
    done.pages.clear();
    done.documentStaged.clear();
}

// Takes a finished photo from a worker and publishes every photo that is now
// next in list order. One thread publishes at a time; the others leave their
// photo waiting and go on.
void ProcessingRun::State::handOver(PhotoDone done)
{
    std::unique_lock lock(mutex);
    started.erase(done.task.row);
    if (done.abandoned || abandoned(done.task.row)) {
        releasePaths(done.task);
        changed.notify_all();
        lock.unlock();
        discard(done);
        return;
    }
    const int row = done.task.row;
    waiting.emplace(row, std::move(done));
    if (publishing)
        return;
    publishing = true;
    const int total = ownedTotal();
    for (;;) {
        nextRow = ownedFrom(nextRow);
        auto it = waiting.find(nextRow);
        if (it == waiting.end() || abandoned(nextRow))
            break;
        PhotoDone next = std::move(it->second);
        waiting.erase(it);
        lock.unlock();
        publish(next);
        lock.lock();
        releasePaths(next.task);
        ++nextRow;
        const int finished = ++summary.photosFinished;
        changed.notify_all();
        lock.unlock();
        if (services.observer)
            services.observer->progress(finished, total);
        lock.lock();
    }
    publishing = false;
}

void ProcessingRun::State::work()
{
    std::unique_ptr<PageWorker> worker = services.workers();
    worker->begin(job.settings, job.chain);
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
            if (abandoned(task.row)) {
                // taken up after Cancel: left untouched
                releasePaths(task);
                changed.notify_all();
                continue;
            }
            started.insert(task.row);
        }
        handOver(processPhoto(*worker, std::move(task)));
    }
}

std::vector<ProcessingRun::PlannedOutput> ProcessingRun::plan(
    const Job& job, const RunServices& services)
{
    State s;
    s.job = job;
    s.services = services;
    s.pageCounts.assign(static_cast<std::size_t>(job.photos.size()), 0);
    return s.planAll();
}

// The page counts found here stay for the run that asks (a shard).
std::vector<ProcessingRun::PlannedOutput> ProcessingRun::State::planAll()
{
    const int total = static_cast<int>(job.photos.size());
    std::vector<PlannedOutput> lines;
    QHash<QString, int> rowOf; // output -> the first photo that gets it
    QSet<QString> collided;
    QSet<QString> sources; // the photos of the list, as files
    for (const PhotoEntry& photo : job.photos) {
        const QFileInfo info(withoutLeadingBlanks(photo.path));
        sources.insert(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
    }
    for (int row = 0; row < total; ++row) {
        const PhotoTask task = taskFor(row);
        const bool multi = task.pageCount >= 2;
        for (int page = multi ? 1 : 0; page <= (multi ? task.pageCount : 0); ++page) {
            PlannedOutput line;
            line.row = row;
            line.source = task.source;
            line.page = page;
            const OutputPath out = outputOf(task, page);
            if (!out.ok()) {
                line.problem = out.error;
                lines.push_back(line);
                break;
            }
            line.output = out.path;
            const QFileInfo info(out.path);
            line.exists = info.exists();
            line.replacesSource = sources.contains(
                line.exists ? info.canonicalFilePath() : info.absoluteFilePath());
            // the pages of one document share their name by design
            const auto first = rowOf.constFind(out.path);
            if (first == rowOf.constEnd())
                rowOf.insert(out.path, row);
            else if (*first != row || !task.singleDocument)
                collided.insert(out.path);
            lines.push_back(line);
        }
    }
    for (PlannedOutput& line : lines)
        line.collides = !line.output.isEmpty() && collided.contains(line.output);
    return lines;
}

RunSummary ProcessingRun::PhotoProcessingNow()
{
    State& s = *d;
    // the lock files that mark this run's temporary files as in use, from the
    // first to the last
    const engine::TemporaryFilesInUse temporaries;
    const int total = static_cast<int>(s.job.photos.size());
    s.pageCounts.assign(static_cast<std::size_t>(total), 0);
    s.nextRow = s.ownedFrom(0);
    s.runStart = std::time(nullptr);
    if (s.services.observer)
        s.services.observer->progress(0, s.ownedTotal());

    s.askAboutSources();
    const int workerCount = std::max(1, std::min(s.services.workerCount, std::max(1, total)));
    std::vector<std::thread> pool;
    pool.reserve(workerCount);
    for (int w = 0; w < workerCount; ++w)
        pool.emplace_back([&s] { s.work(); });
    s.decide();
    for (std::thread& t : pool)
        t.join();
    // photos finished after Cancel behind the photo in hand
    for (auto& [row, done] : s.waiting)
        s.discard(done);
    s.waiting.clear();

    s.summary.aborted = s.aborted;
    s.summary.cancelled = s.cancel.load() || s.aborted;
    s.status(QStringLiteral("Status: ") + runOutcomeText(s.summary));
    if (!s.summary.cancelled) {
        if (RunCompletionActions* actions = s.services.completion) {
            if (s.job.settings.chkOpenFolder)
                actions->openFolder(s.job.settings.txtOutputFolder);
            if (s.job.settings.chkNotify)
                actions->playNotifySound();
        }
    }
    if (s.services.observer)
        s.services.observer->finished(s.summary);
    return s.summary;
}

} // namespace kelbrin
