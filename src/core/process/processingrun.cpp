#include "core/process/processingrun.h"

#include "core/imaging/enginepageworker.h"

#include "core/app/writefailure.h"
#include "core/imaging/stagedfiles.h"
#include "core/output/naming.h"
#include "core/photos/photopaths.h"
#include "core/process/outputrecords.h"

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
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbrin {

namespace {

constexpr PageStatus kDone = PageStatus::Saved;
constexpr PageStatus kSkip = PageStatus::Skipped;
constexpr PageStatus kFail = PageStatus::Failed;

// A temporary file beside the output, its folder made first when it is not
// there yet (a subfolder of an output that keeps the folder structure).
Result<QString> stageOutput(const QString& outputPath)
{
    const QString folder = QFileInfo(outputPath).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return Result<QString>::failure(
            QStringLiteral("The folder %1 cannot be created.").arg(folder));
    return imaging::stageBeside(outputPath);
}

// One page as decided: skipped, or saved to its output path.
struct PageTask {
    int page = 0;
    int output = 0; // which of the job's outputs
    bool skip = false;
    QString skipReason; // "output is the source photo" for a kept source
    bool abortHere = false; // the answer Abort was given for this page
    bool doneEarlier = false; // saved by an earlier run: skipped, reported saved
    bool upToDate = false; // made by an earlier run from the same source and settings
    QString outputPath; // final path (case option applied)
    int replacesRow = -1; // the photo of the list whose file the output replaces
    bool inListDocument = false; // a page of the document of the whole list
};

// One photo as decided, ready for a worker.
struct PhotoTask {
    int row = 0;
    QString source;
    int pageCount = 1;
    // by output: its pages go into one document
    std::vector<bool> singleDocument;
    FileStamp stamp; // the source as it was decided, when outputs are recorded
    QString failure; // decided to fail before opening (its name cannot be built)
    bool aborted = false; // the answer Abort was given for one of its pages
    std::vector<PageTask> pages;
};

// One page as a worker left it, waiting to be published.
struct PageDone {
    int page = 0;
    int output = 0;
    PageStatus status = PageStatus::Saved;
    QString reason;
    QString outputPath;
    QString staged; // the temporary file holding the output, when one was written
    QSize size; // as the worker wrote it; empty when not told
    FailureKind kind = FailureKind::BadInput; // of a failure
    bool upToDate = false;
    int quality = 0; // chosen for a size limit
    bool overLimit = false;
};

// A single document being written page by page to a temporary file.
struct DocumentState {
    PageWorker::SaveRequest request; // of its last page added
    bool started = false; // a page was added
    QString file; // its temporary file
};

// A single document of a photo, written page by page to a temporary file.
struct DocumentDone {
    QString staged;
    QString path;
};

// One photo as a worker left it.
struct PhotoDone {
    PhotoTask task;
    std::vector<PageDone> pages;
    std::vector<DocumentDone> documents; // the single documents written
    bool abandoned = false; // stopped by Cancel before it was finished
    double seconds = 0; // with its worker
};

// Where a saver's failure came from. The saver's own writes happen on the
// engine's threads, out of reach; so the same file is written to once more.
// When that fails too (a full disk or quota, an I/O error), its errno tells
// the kind; when it succeeds, the writing side was sound and the photo's
// data, decoded as it was saved, was at fault.
struct SaverProbe {
    bool writes = true;
    FailureKind kind = FailureKind::BadInput; // when it does not
};
SaverProbe probeWriting(const QString& staged)
{
    if (staged.isEmpty())
        return {};
    const int fd = ::open(QFile::encodeName(staged).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return { false, writeFailureKind(errno) };
    static const char kProbe[64 * 1024] = {};
    const ssize_t written = ::write(fd, kProbe, sizeof kProbe);
    const int error = written < 0 ? errno : ::fsync(fd) != 0 ? errno : 0;
    const int truncated = ::ftruncate(fd, 0);
    (void)truncated; // the file is removed next
    ::close(fd);
    if (written >= 0 && written < static_cast<ssize_t>(sizeof kProbe))
        return { false, FailureKind::MayPass }; // a short write: the disk is all but full
    if (error != 0)
        return { false, writeFailureKind(error) };
    return {};
}

// A saver's failure whose writing side was sound: the photo's data could not
// be decoded to its end. The engine's words follow for a bug report, without
// the line that blames the writing.
QString readFaultReason(const QString& engineText)
{
    QStringList parts = engineText.split(QStringLiteral("; "), Qt::SkipEmptyParts);
    parts.removeIf(
        [](const QString& part) { return part.contains(QLatin1String("unable to write to")); });
    QString reason = QStringLiteral("the photo's data is damaged or incomplete");
    if (!parts.isEmpty())
        reason += QStringLiteral(" (") + parts.join(QStringLiteral("; ")) + QLatin1Char(')');
    return reason;
}

// The failure of a save: from its writing side, or from the photo's data.
Outcome saveFailure(const Outcome& failed, const QString& staged)
{
    if (failed.kind() != FailureKind::BadInput)
        return failed;
    // The writer said why (the library's words carry the system's): a disk
    // with some room left passes the probe below yet could not take the file.
    for (const int error : { ENOSPC, EDQUOT, EFBIG, EIO, EROFS }) {
        if (failed.reason().contains(QString::fromLocal8Bit(std::strerror(error))))
            return Outcome::failure(failed.reason(), writeFailureKind(error));
    }
    if (const SaverProbe probe = probeWriting(staged); !probe.writes)
        return Outcome::failure(failed.reason(), probe.kind);
    return Outcome::failure(readFaultReason(failed.reason()));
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
    const int error = errno;
    const QString reason = QStringLiteral("cannot write \"%1\": %2")
                               .arg(outputPath, QString::fromLocal8Bit(std::strerror(error)));
    removeStaged(staged);
    return Outcome::failure(reason, writeFailureKind(error));
}

} // namespace

QString statusCellText(PageStatus status)
{
    switch (status) {
    case PageStatus::Saved:
        return QStringLiteral("100 %");
    case PageStatus::Skipped:
        return QStringLiteral("skip");
    case PageStatus::Failed:
        break;
    }
    return QStringLiteral("fail");
}

QString statusReportWord(PageStatus status)
{
    switch (status) {
    case PageStatus::Saved:
        return QStringLiteral("saved");
    case PageStatus::Skipped:
        return QStringLiteral("skipped");
    case PageStatus::Failed:
        break;
    }
    return QStringLiteral("failed");
}

void useBatch(RunServices& services, const imaging::BatchSetup& batch)
{
    services.workers = imaging::enginePageWorkers();
    services.pageCounter = imaging::enginePageCounter();
    services.photoDetails = imaging::enginePhotoDetails();
    services.workerCount = batch.workerCount();
}

bool savedWithWarning(const QString& reason)
{
    static const QString kSaved = QStringLiteral("saved; ");
    if (!reason.startsWith(kSaved, Qt::CaseInsensitive))
        return !reason.isEmpty();
    const QStringList notes = reason.mid(kSaved.size()).split(QStringLiteral("; "));
    return std::any_of(notes.begin(), notes.end(), [](const QString& note) {
        return !note.startsWith(QLatin1String("quality "))
            && !note.startsWith(QLatin1String("lossless for "));
    });
}

QString runOutcomeText(const RunSummary& summary)
{
    const QString upToDate = summary.upToDate > 0
        ? QStringLiteral("%1 up to date, ").arg(summary.upToDate)
        : QString();
    const QString counts = QStringLiteral("%1 saved, %2%3 skipped, %4 failed.")
                               .arg(summary.saved)
                               .arg(upToDate)
                               .arg(summary.skipped - summary.upToDate)
                               .arg(summary.failed);
    if (summary.aborted)
        return QStringLiteral("Aborted: ") + counts;
    if (summary.cancelled)
        return QStringLiteral("Cancelled: ") + counts;
    // (outputs that are up to date are there: the run did not fail to make them)
    if (summary.saved == 0 && summary.upToDate == 0 && summary.failed > 0)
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
    std::map<int, int> awaitingReplacement; // photo -> earlier outputs still to replace its file
    std::set<int> started; // photos a worker has taken up and not handed over
    std::map<int, PhotoDone> waiting; // finished photos waiting for earlier ones
    std::map<int, PageStatus> rowWorst; // the worst status each photo has told
    int nextRow = 0; // the earliest photo not yet published
    bool publishing = false; // a thread is publishing
    RunSummary summary;
    std::vector<int> pageCounts; // per photo; 0 until counted
    std::time_t runStart = 0; // when the run began
    QDateTime runNow; // [Date] and [Time] of the current date: every name is decided at the start
    std::vector<PlannedOutput> planned; // every output of the list, decided at the start
    std::vector<std::size_t> firstLine; // per photo: its first line of `planned`
    QSet<QString> cleanedFolders; // output folders rid of temporary files left behind

    // what a one-at-a-time run would do when the prompt is off and outputs
    // are their own sources, as answered before the run
    std::optional<SourceReplacement> sources;

    // by output: its document holds every photo of the list (isListDocument)
    std::vector<bool> listOutputs;
    // A document of the whole list: its pages are added as the photos come,
    // in list order (the run then has one worker), and it is written after
    // the last photo; its pages are told then, saved or not.
    struct ListDocument {
        // the worker's side
        DocumentState document;
        int pages = 0; // the pages the plan gives it
        std::vector<PageResult> held; // its pages as published, told once it is written
        // the decider's side
        bool asked = false; // its first page was decided
        std::optional<OverwriteAnswer> answer; // given at its first page
        QString skipReason;
    };
    std::map<int, ListDocument> listDocuments;

    // with "skip what is up to date": what made each output, and each
    // output's settings as a hash
    std::optional<OutputRecords> ownRecords;
    OutputRecords* records = nullptr;
    std::vector<QByteArray> fingerprints;
    void setUpRecords()
    {
        if (!job.settings.skipUpToDate)
            return;
        records = services.records ? services.records : &ownRecords.emplace();
        for (int output = 0; output < job.settings.outputCount(); ++output)
            fingerprints.push_back(outputFingerprint(job, output));
    }
    bool hasListDocument() const { return !listDocuments.empty(); }
    void setUpListDocuments()
    {
        listOutputs.clear();
        listDocuments.clear();
        for (int output = 0; output < job.settings.outputCount(); ++output) {
            listOutputs.push_back(isListDocument(job.settings.outputAt(output)));
            if (listOutputs.back())
                listDocuments[output];
        }
    }

    static constexpr std::size_t kQueueLimit = 2;

    // The status line of a step, in English, and the step itself.
    void status(RunStep step, const QString& filterName = {})
    {
        RunObserver* observer = services.observer;
        if (!observer)
            return;
        QString text;
        switch (step) {
        case RunStep::Reading:
            text = QStringLiteral("Status: Reading image...");
            break;
        case RunStep::ApplyingFilter:
            text = QStringLiteral("Status: Applying Filter - ") + filterName;
            break;
        case RunStep::Saving:
            text = QStringLiteral("Status: Saving image...");
            break;
        case RunStep::Skipped:
            text = QStringLiteral("Status: Image Processing Skipped...");
            break;
        case RunStep::OpeningFailed:
            text = QStringLiteral("Status: Opening image failed...");
            break;
        case RunStep::Finished:
            text = QStringLiteral("Status: ") + runOutcomeText(summary);
            break;
        }
        observer->statusText(text);
        observer->stepChanged(step, filterName);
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

    // A decided photo's outputs are in flight until it is published (or
    // dropped); so are the later photos of the list whose files they replace,
    // which wait for that before they are read, as in a one-at-a-time run.
    void holdPaths(const PhotoTask& task)
    {
        for (const PageTask& p : task.pages) {
            if (p.skip || p.inListDocument)
                continue;
            ++inFlight[p.outputPath];
            if (p.replacesRow > task.row)
                ++awaitingReplacement[p.replacesRow];
        }
    }
    void releasePaths(const PhotoTask& task)
    {
        for (const PageTask& p : task.pages) {
            if (p.skip || p.inListDocument)
                continue;
            auto it = inFlight.find(p.outputPath);
            if (it != inFlight.end() && --it.value() <= 0)
                inFlight.erase(it);
            if (p.replacesRow > task.row && --awaitingReplacement[p.replacesRow] <= 0)
                awaitingReplacement.erase(p.replacesRow);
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

    OutputPath outputOf(const PhotoTask& task, int page, int output)
    {
        NamingInput in;
        in.sourcePath = task.source;
        in.page = page;
        in.photoIndex = task.row + 1;
        in.photoCounter = task.row + 1;
        if (listOutputs[static_cast<std::size_t>(output)]) {
            // the document of the whole list is named as its first photo
            in.sourcePath = withoutLeadingBlanks(std::as_const(job.photos).at(0).path);
            in.page = 0;
            in.photoIndex = in.photoCounter = 1;
        }
        in.now = runNow;
        in.photoDetails = services.photoDetails;
        const OutputSpec& spec = job.settings.outputAt(output);
        if (spec.keepFolders && !listOutputs[static_cast<std::size_t>(output)])
            in.subfolder = folderBelow(commonRoot, task.source);
        OutputPath out = outputPathFor(spec, in, task.singleDocument[output]);
        if (out.ok())
            out.path = applyCaseOption(spec, out.path);
        return out;
    }

    // the deepest folder all photos of the list share, for the outputs that
    // keep the folder structure below it
    QString commonRoot;
    void findCommonRoot()
    {
        const QList<OutputSpec> outputs = job.settings.outputs();
        if (std::none_of(
                outputs.begin(), outputs.end(), [](const OutputSpec& o) { return o.keepFolders; }))
            return;
        if (!services.structureRoot.isEmpty()) {
            commonRoot = services.structureRoot;
            return;
        }
        QStringList paths;
        paths.reserve(job.photos.size());
        for (const PhotoEntry& photo : std::as_const(job.photos))
            paths.append(photo.path);
        commonRoot = commonFolderOf(paths);
    }

    PhotoTask taskFor(int row)
    {
        PhotoTask task;
        task.row = row;
        // read-only access: the workers share the job (no copy-on-write detach)
        task.source = withoutLeadingBlanks(std::as_const(job.photos).at(row).path);
        task.pageCount = pageCountOf(row, task.source);
        for (int output = 0; output < job.settings.outputCount(); ++output)
            task.singleDocument.push_back(listOutputs[static_cast<std::size_t>(output)]
                || (task.pageCount >= 2 && isSingleDocumentFormat(job.settings.outputAt(output))));
        return task;
    }

    void startClock() { runNow = services.now ? services.now() : QDateTime::currentDateTime(); }
    std::vector<PlannedOutput> planAll();
    void planRun();
    QString sameNameReason(int row, int keeper, int keeperOutput) const;
    QString outputCaptionOf(int output) const
    {
        return outputCaption(job.settings.outputAt(output), output);
    }
    void askAboutSources();
    void decide();
    void work();
    PhotoDone processPhoto(PageWorker& worker, PhotoTask task);
    PhotoDone processPhotoPages(PageWorker& worker, PhotoTask task);
    void handOver(PhotoDone done);
    void publish(PhotoDone& done);
    void finishListDocuments(PageWorker& worker);
    void tell(const PageResult& result);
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

int countTickedFilters(const QList<FilterEntry>& chain)
{
    return static_cast<int>(
        std::count_if(chain.begin(), chain.end(), [](const FilterEntry& e) { return e.ticked; }));
}

Outcome prepareOutputFolder(const OutputFolder& output)
{
    const QString folder = output.path;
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

Outcome prepareOutputFolders(const JobSettings& settings)
{
    for (int output = 0; output < settings.outputCount(); ++output) {
        if (const Outcome prepared = prepareOutputFolder(settings.outputAt(output).folder);
            !prepared)
            return prepared;
    }
    return {};
}

bool isCountedMultiPageSource(const QString& path)
{
    const QString upper = path.toUpper();
    return upper.endsWith(QLatin1String(".TIF")) || upper.endsWith(QLatin1String(".TIFF"))
        || upper.endsWith(QLatin1String(".GIF")) || upper.endsWith(QLatin1String(".PDF"))
        || upper.endsWith(QLatin1String(".WEBP"));
}

// With the prompt off nothing is asked during the run, so before it starts
// the run looks for outputs that are photos of the list and asks once.
void ProcessingRun::State::askAboutSources()
{
    if (job.settings.askBeforeReplacing || !services.resolver)
        return;
    QSet<int> photos;
    for (const PlannedOutput& line : planned) {
        if (line.listPhoto >= 0 && (!services.ownsRow || services.ownsRow(line.row)))
            photos.insert(line.row);
    }
    if (photos.isEmpty() || cancel)
        return;
    sources = services.resolver->replaceSources(static_cast<int>(photos.size()));
    if (sources == SourceReplacement::Cancel) {
        std::lock_guard lock(mutex);
        cancel = true;
    }
}

QString ProcessingRun::State::sameNameReason(int row, int keeper, int keeperOutput) const
{
    if (keeper < 0)
        return QStringLiteral("the document of the whole list (%1) has the same name")
            .arg(outputCaptionOf(keeperOutput));
    if (keeper == row)
        return QStringLiteral("%1 of this photo has the same name")
            .arg(outputCaptionOf(keeperOutput));
    if (services.ownsRow && !services.ownsRow(keeper))
        return sharedNameReason();
    const QString source = withoutLeadingBlanks(std::as_const(job.photos).at(keeper).path);
    return keeper > row ? replacedByLaterReason(source) : keptForEarlierReason(source);
}

void ProcessingRun::State::decide()
{
    const JobSettings& settings = job.settings;
    OverwriteState overwrite;
    const int total = static_cast<int>(job.photos.size());

    // Photos of the list that share an output name, when no question will
    // settle it: only the photo whose file a one-at-a-time run leaves (the
    // last one, or the first when existing files are kept) writes it. A shard
    // decides this over the whole list, so that shards agree.
    // output -> the photo (and its output) whose file the whole run leaves;
    // a document of the whole list is written by no photo of its own (-1)
    QHash<QString, QPair<int, int>> keeper;
    if (services.ownsRow || !settings.askBeforeReplacing || services.answersKnown) {
        for (const PlannedOutput& line : planned) {
            if (!line.collides)
                continue;
            const auto it = keeper.find(line.output);
            const QPair<int, int> writer { line.listDocument ? -1 : line.row, line.outputIndex };
            if (it == keeper.end())
                keeper.insert(line.output, writer);
            else if (!services.keepsExisting)
                *it = writer; // a later photo replaces the file
        }
    }
    QHash<QString, int> writtenBy; // output -> the photo of this run that writes it

    for (int i = 0; i < total && !cancel; ++i) {
        if (services.ownsRow && !services.ownsRow(i))
            continue;
        PhotoTask task = taskFor(i);
        const std::size_t lineEnd = static_cast<std::size_t>(i) + 1 < firstLine.size()
            ? firstLine[static_cast<std::size_t>(i) + 1]
            : planned.size();

        // by output: the answer given for the photo's first page, which its
        // single document's later pages follow
        std::vector<std::optional<OverwriteAnswer>> photoAnswer(
            static_cast<std::size_t>(settings.outputCount()));
        // by output: why its first page of this photo was skipped, if it was
        std::vector<std::optional<QString>> firstSkipReason(
            static_cast<std::size_t>(settings.outputCount()));
        QHash<QString, int> writtenHere; // output path -> the output of this photo writing it
        const auto keep = [&](const PageTask& p) {
            std::optional<QString>& first = firstSkipReason[static_cast<std::size_t>(p.output)];
            if (!first)
                first = p.skipReason;
            if (!p.skip && !writtenHere.contains(p.outputPath))
                writtenHere.insert(p.outputPath, p.output);
            task.pages.push_back(p);
        };
        bool abortSeen = false;
        for (std::size_t l = firstLine[static_cast<std::size_t>(i)]; l < lineEnd; ++l) {
            const PlannedOutput& line = planned[l];
            PageTask p;
            p.page = line.page;
            p.output = line.outputIndex;
            p.inListDocument = line.listDocument;
            const bool inDocument = task.singleDocument[static_cast<std::size_t>(p.output)];
            ListDocument* list = p.inListDocument ? &listDocuments.at(p.output) : nullptr;
            // a page of a document whose first page was decided already
            const bool laterPage = list ? list->asked : inDocument && p.page > 1;
            if (!line.problem.isEmpty()) {
                task.failure = line.problem;
                task.pages.clear();
                break;
            }
            // after Abort only the remaining pages of a single document begun
            // before it are handled, as skipped
            if (abortSeen && !laterPage)
                continue;
            p.outputPath = line.output;
            if (const auto kept = keeper.constFind(p.outputPath);
                kept != keeper.constEnd() && *kept != qMakePair(list ? -1 : i, p.output)) {
                // another photo of the list (or another output of this one)
                // leaves its file under this name
                p.skip = true;
                p.skipReason = sameNameReason(i, kept->first, kept->second);
                keep(p);
                continue;
            }
            // another output of this photo writes this name already
            if (const auto same = writtenHere.constFind(p.outputPath);
                same != writtenHere.constEnd() && *same != p.output) {
                p.skip = true;
                p.skipReason = sameNameReason(i, i, *same);
                keep(p);
                continue;
            }
            // (a document of the whole list is written again whole)
            if (!list && services.doneEarlier
                && services.doneEarlier(task.source, p.page, p.outputPath)) {
                p.skip = p.doneEarlier = true;
                keep(p);
                continue;
            }
            if (!list && records) {
                if (task.stamp.path.isEmpty())
                    task.stamp = stampOf(task.source);
                if (records->isUpToDate(p.outputPath, task.stamp,
                        fingerprints[static_cast<std::size_t>(p.output)])) {
                    p.skip = p.upToDate = true;
                    p.skipReason = QStringLiteral("up to date");
                    keep(p);
                    continue;
                }
            }
            // temporary files that runs killed before they could remove them
            // left in this output's folder
            if (const QString folder = QFileInfo(p.outputPath).absolutePath();
                !cleanedFolders.contains(folder)) {
                cleanedFolders.insert(folder);
                imaging::removeLeftoverTemporaries(folder, runStart);
            }
            std::optional<OverwriteAnswer>& answer
                = list ? list->answer : photoAnswer[static_cast<std::size_t>(p.output)];
            if (laterPage) {
                p.skip = skipsLaterPages(answer);
                const std::optional<QString>& first
                    = firstSkipReason[static_cast<std::size_t>(p.output)];
                if (p.skip && list)
                    p.skipReason = list->skipReason;
                else if (p.skip && first)
                    p.skipReason = *first;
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
                // the output is a photo of the list: its own source, or another
                // photo, which must not be lost without an explicit yes
                const int listPhoto = exists && line.listPhoto >= 0
                        && isSameFile(p.outputPath,
                            withoutLeadingBlanks(std::as_const(job.photos).at(line.listPhoto).path))
                    ? line.listPhoto
                    : -1;
                const bool isSource = listPhoto >= 0;
                QString question;
                if (listPhoto >= 0 && listPhoto != i)
                    question = listPhotoOverwriteMessage(p.outputPath, listPhoto + 1);
                else if (const auto by = writtenBy.constFind(p.outputPath);
                         exists && by != writtenBy.constEnd() && *by != i)
                    question = writtenByRunMessage(
                        p.outputPath, withoutLeadingBlanks(std::as_const(job.photos).at(*by).path));
                if (isSource && !settings.askBeforeReplacing) {
                    // the answer given before the run decides
                    p.skip = sources != SourceReplacement::Replace;
                    if (p.skip)
                        answer = OverwriteAnswer::Skip;
                } else {
                    const OverwriteDecision decision = overwrite.decide(settings.askBeforeReplacing,
                        exists, p.outputPath, *services.resolver, isSource, question);
                    if (decision.given)
                        answer = decision.given;
                    p.skip = decision.skip;
                    p.abortHere = decision.abort;
                    abortSeen = abortSeen || decision.abort;
                }
                if (isSource && p.skip)
                    p.skipReason
                        = listPhoto == i ? keptSourceReason() : keptListPhotoReason(listPhoto + 1);
                if (list) {
                    list->asked = true;
                    list->skipReason = p.skipReason;
                }
            }
            if (!p.skip) {
                writtenBy.insert(p.outputPath, i);
                p.replacesRow = line.listPhoto;
            }
            keep(p);
        }
        if (cancel)
            break;

        std::unique_lock lock(mutex);
        holdPaths(task);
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
    status(RunStep::Reading);
    worker.release();

    const auto note = [&](const PageTask& p, PageStatus status, const QString& reason,
                          const QString& staged = {}, QSize size = {},
                          FailureKind kind = FailureKind::BadInput) {
        done.pages.push_back(
            { p.page, p.output, status, reason, p.outputPath, staged, size, kind });
    };

    if (!task.failure.isEmpty()) {
        status(RunStep::OpeningFailed);
        for (int output = 0; output < job.settings.outputCount(); ++output)
            done.pages.push_back({ 0, output, kFail, task.failure, {}, {} });
        done.task = std::move(task);
        return done;
    }

    // the single documents of the photo, by output
    std::map<int, DocumentState> documents;
    const bool anyDocument = std::find(task.singleDocument.begin(), task.singleDocument.end(), true)
        != task.singleDocument.end();
    bool documentCut = false; // Cancel came between the pages of a single document
    // The pages in order, each with its outputs: a page is opened and
    // filtered once, then saved for every output that wants it.
    for (std::size_t k = 0; k < task.pages.size();) {
        std::size_t end = k;
        while (end < task.pages.size() && task.pages[end].page == task.pages[k].page)
            ++end;
        if (abandoned(task.row)) {
            done.abandoned = true;
            break;
        }
        if (anyDocument && cancel) {
            documentCut = true;
            break;
        }
        Outcome opened;
        bool chainApplied = false;
        Outcome filtered;
        bool abortHere = false;
        for (std::size_t t = k; t < end; ++t) {
            const PageTask& p = task.pages[t];
            abortHere = abortHere || p.abortHere;
            const std::size_t output = static_cast<std::size_t>(p.output);
            const bool inDocument = task.singleDocument[output];
            ListDocument* list = p.inListDocument ? &listDocuments.at(p.output) : nullptr;
            PageWorker::SaveRequest request { task.source, p.outputPath, {}, p.page,
                list ? list->pages : task.pageCount, inDocument, p.output,
                [this, row = task.row] { return abandoned(row); } };
            if (p.doneEarlier) {
                note(p, kDone, QStringLiteral("saved by an earlier run"));
                continue;
            }
            if (p.skip) {
                note(p, kSkip, p.skipReason);
                done.pages.back().upToDate = p.upToDate;
                status(RunStep::Skipped);
                continue;
            }
            if (!chainApplied) {
                chainApplied = true;
                opened = worker.open(task.source, p.page, task.pageCount);
                if (!opened) {
                    status(RunStep::OpeningFailed);
                } else if (!job.chain.isEmpty()) {
                    filtered = worker.applyChain(
                        job.chain, task.source, cancel, [&](const FilterEntry& e) {
                            status(RunStep::ApplyingFilter, e.displayName);
                        });
                }
                if (abandoned(task.row)) {
                    done.abandoned = true;
                    break;
                }
            }
            if (!opened) {
                note(p, kFail, opened.reason(), {}, {}, opened.kind());
                continue;
            }
            Outcome result = filtered;
            QString staged;
            if (result && !inDocument) {
                const Result<QString> made = stageOutput(p.outputPath);
                if (made)
                    request.writePath = staged = *made;
                else
                    result = Outcome::failure(made.reason(), made.kind());
            } else if (result) {
                // a single document is written page by page into one file
                DocumentState& document = list ? list->document : documents[p.output];
                if (document.file.isEmpty()) {
                    const Result<QString> made = stageOutput(p.outputPath);
                    if (made)
                        document.file = *made;
                    else
                        result = Outcome::failure(made.reason(), made.kind());
                }
                request.writePath = document.file;
            }
            QSize written;
            if (result) {
                status(RunStep::Saving);
                if (const Result<QSize> saved
                    = worker.save(job.settings.outputAt(p.output), request))
                    written = *saved;
                else
                    result = saveFailure(
                        Outcome::failure(saved.reason(), saved.kind()), request.writePath);
            }
            if (result) {
                const PageWorker::SaveNotes saveNotes = worker.lastSaveNotes();
                QStringList notes = saveNotes.notes;
                if (const QString warning = worker.readWarning(); !warning.isEmpty())
                    notes.prepend(warning);
                note(p, kDone,
                    notes.isEmpty() ? QString() : QStringLiteral("saved; ") + notes.join(u"; "),
                    staged, written);
                done.pages.back().quality = saveNotes.quality;
                done.pages.back().overLimit = saveNotes.overLimit;
                if (inDocument) {
                    DocumentState& document = list ? list->document : documents[p.output];
                    document.request = request;
                    document.started = true;
                }
            } else {
                removeStaged(staged);
                note(p, kFail, namingOutput(result.reason(), staged, p.outputPath), {}, {},
                    result.kind());
            }
            if (abandoned(task.row)) {
                done.abandoned = true;
                break;
            }
        }
        if (done.abandoned)
            break;
        // Abort ends the photo after this page (a single document still
        // handles its remaining pages, as skipped; Cancel stops it at its next
        // page); earlier photos are not disturbed, as they were decided before
        // the question
        if ((cancel || abortHere) && !anyDocument)
            break;
        k = end;
    }
    if (documentCut) {
        // a document without all its pages is not written; its pages were not saved
        for (PageDone& page : done.pages) {
            if (page.status == kDone
                && task.singleDocument[static_cast<std::size_t>(page.output)]) {
                page.status = kFail;
                page.reason = QStringLiteral("cancelled before the document was complete");
            }
        }
    } else if (!done.abandoned) {
        for (auto& [output, document] : documents) {
            if (!document.started)
                continue;
            const Outcome written
                = worker.finishDocument(job.settings.outputAt(output), document.request);
            if (written) {
                done.documents.push_back(
                    { document.request.writePath, document.request.outputPath });
                continue;
            }
            const Outcome failed = saveFailure(written, document.request.writePath);
            const FailureKind kind = failed.kind();
            removeStaged(document.request.writePath);
            document.file.clear();
            // the pages added to it were not saved after all
            const QString reason = namingOutput(
                failed.reason(), document.request.writePath, document.request.outputPath);
            for (PageDone& page : done.pages) {
                if (page.status == kDone && page.output == output) {
                    page.status = kFail;
                    page.reason = reason;
                    page.kind = kind;
                }
            }
        }
    }
    worker.release();
    // the temporary files of documents not written
    for (auto& [output, document] : documents) {
        const bool kept = std::any_of(done.documents.begin(), done.documents.end(),
            [&](const DocumentDone& d) { return d.staged == document.file; });
        if (!kept)
            removeStaged(document.file);
    }
    done.task = std::move(task);
    return done;
}

void ProcessingRun::State::publish(PhotoDone& done)
{
    const PhotoTask& task = done.task;
    for (const DocumentDone& document : done.documents) {
        if (const Outcome placed = putInPlace(document.staged, document.path); !placed) {
            for (PageDone& page : done.pages) {
                if (page.status == kDone && page.outputPath == document.path) {
                    page.status = kFail;
                    page.reason = placed.reason();
                    page.kind = placed.kind();
                }
            }
        }
    }
    QSet<QString> recorded; // the pages of a document share their file
    for (PageDone& page : done.pages) {
        if (!page.staged.isEmpty()) {
            if (const Outcome placed = putInPlace(page.staged, page.outputPath); !placed) {
                page.status = kFail;
                page.reason = placed.reason();
                page.kind = placed.kind();
            }
        }
        // what this run wrote (not what an earlier run did, resumed)
        const bool writtenNow = !page.staged.isEmpty()
            || std::any_of(done.documents.begin(), done.documents.end(),
                [&](const DocumentDone& d) { return d.path == page.outputPath; });
        if (records && page.status == kDone && writtenNow
            && !listOutputs[static_cast<std::size_t>(page.output)]
            && !recorded.contains(page.outputPath)) {
            recorded.insert(page.outputPath);
            // when the record cannot be written the output is made again next
            // time: nothing is lost
            records->record(page.outputPath,
                task.stamp.path.isEmpty() ? stampOf(task.source) : task.stamp,
                fingerprints[static_cast<std::size_t>(page.output)]);
        }
        const PageResult result { task.row, task.source, page.page, page.output, page.status,
            page.reason, page.outputPath, done.seconds, page.size, page.kind, page.upToDate,
            page.quality, page.overLimit };
        // a page of the document of the whole list is told once the document
        // is written
        if (page.status == kDone && listOutputs[static_cast<std::size_t>(page.output)]) {
            listDocuments.at(page.output).held.push_back(result);
            continue;
        }
        tell(result);
    }
}

// Counts a page and tells the observer. The photo's status cell shows the
// worst of its pages and outputs, each told as it comes: a failure is not
// hidden by a later page saved.
void ProcessingRun::State::tell(const PageResult& result)
{
    bool worse = false;
    {
        std::lock_guard lock(mutex);
        if (result.status == kDone)
            ++summary.saved;
        else if (result.status == kSkip)
            ++summary.skipped;
        else
            ++summary.failed;
        if (result.upToDate)
            ++summary.upToDate;
        if (result.status == kFail && result.kind == FailureKind::MayPass)
            ++summary.failedToWrite;
        const auto severity = [](PageStatus s) { return s == kFail ? 2 : s == kSkip ? 1 : 0; };
        auto [it, first] = rowWorst.try_emplace(result.row, result.status);
        worse = first || severity(result.status) > severity(it->second)
            || (severity(result.status) == severity(it->second) && !result.reason.isEmpty());
        if (worse)
            it->second = result.status;
    }
    if (RunObserver* o = services.observer) {
        if (worse)
            o->rowStatus(result.row, result.status, result.reason);
        o->pageDone(result);
    }
}

void ProcessingRun::State::finishListDocuments(PageWorker& worker)
{
    for (auto& [output, list] : listDocuments) {
        DocumentState& document = list.document;
        if (list.held.empty()) { // no page was added: nothing to write
            removeStaged(document.file);
            continue;
        }
        Outcome written;
        if (cancel) {
            written
                = Outcome::failure(QStringLiteral("cancelled before the document was complete"));
        } else if (const Outcome finished
                   = worker.finishDocument(job.settings.outputAt(output), document.request);
                   !finished) {
            const Outcome failed = saveFailure(finished, document.file);
            written = Outcome::failure(
                namingOutput(failed.reason(), document.file, document.request.outputPath),
                failed.kind());
        } else {
            written = putInPlace(document.file, document.request.outputPath);
        }
        if (!written)
            removeStaged(document.file);
        for (PageResult& page : list.held) {
            if (!written) {
                page.status = kFail;
                page.reason = written.reason();
                page.kind = written.kind();
            }
            tell(page);
        }
        list.held.clear();
    }
}

void ProcessingRun::State::discard(PhotoDone& done)
{
    for (const PageDone& page : done.pages)
        removeStaged(page.staged);
    for (const DocumentDone& document : done.documents)
        removeStaged(document.staged);
    done.pages.clear();
    done.documents.clear();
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
    worker->begin(job.settings.outputs(), job.chain);
    for (;;) {
        PhotoTask task;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !queue.empty() || decidingDone || cancel; });
            if (queue.empty() && (decidingDone || cancel))
                break;
            task = std::move(queue.front());
            queue.pop_front();
            changed.notify_all();
            // its file is replaced by an earlier photo's output: read it once
            // that is in place
            changed.wait(lock, [&] { return cancel || !awaitingReplacement.count(task.row); });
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
    // the run has one worker when it writes a document of the whole list
    if (hasListDocument())
        finishListDocuments(*worker);
}

std::vector<ProcessingRun::PlannedOutput> ProcessingRun::plan(
    const Job& job, const RunServices& services)
{
    State s;
    s.job = job;
    s.services = services;
    s.pageCounts.assign(static_cast<std::size_t>(job.photos.size()), 0);
    s.setUpListDocuments();
    s.startClock();
    return s.planAll();
}

namespace {

// Why a photo of the list cannot be processed before it is opened: it is
// not there, or it is not a file.
QString sourceProblem(const QString& source)
{
    const QFileInfo info(source);
    if (!info.exists())
        return QStringLiteral("not found");
    if (!info.isFile())
        return info.isDir() ? QStringLiteral("a folder, not a photo")
                            : QStringLiteral("not a regular file");
    return {};
}

// A file as the file system knows it: two paths to one file (through links,
// "." or "..", or hard links) have one identity.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
size_t qHash(const FileIdentity& id, size_t seed = 0)
{
    return qHashMulti(seed, id.device, id.inode);
}
// Nothing when the path names no file.
std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity { st.st_dev, st.st_ino };
}

// Whether an output's name could be taken for a temporary file of a run:
// such a name is refused rather than risk its file being cleaned away.
bool namedLikeATemporaryFile(const QString& outputPath)
{
    return QFileInfo(outputPath).fileName().startsWith(QLatin1String(".kbtmp-"));
}

// Who writes a line's file: the photo and the output of the job. The pages of
// one document share it.
using Writer = QPair<int, int>;
Writer writerOf(const ProcessingRun::PlannedOutput& line)
{
    return { line.listDocument ? -1 : line.row, line.outputIndex };
}

// Gives the later photos of names that several photos of the list (or
// several outputs of one photo) share a number of their own
// ("IMG_0001_2.jpg"), one that no other output of the list has. The pages of
// one document keep sharing theirs.
void numberSharedNames(
    std::vector<ProcessingRun::PlannedOutput>& lines, const QList<OutputSpec>& outputs)
{
    QSet<QString> taken;
    for (const ProcessingRun::PlannedOutput& line : lines)
        taken.insert(line.output);
    QHash<QString, Writer> owner; // name -> who has it
    QHash<QPair<Writer, QString>, QString> given; // (who, name before) -> name after
    for (ProcessingRun::PlannedOutput& line : lines) {
        if (line.output.isEmpty())
            continue;
        // each output numbers by its own choice
        if (outputs.at(line.outputIndex).naming.sameName != SameNamePolicy::AddNumber) {
            owner.insert(line.output, writerOf(line));
            continue;
        }
        const auto key = qMakePair(writerOf(line), line.output);
        if (const auto again = given.constFind(key); again != given.constEnd()) {
            line.output = *again;
            continue;
        }
        const auto it = owner.constFind(line.output);
        if (it == owner.constEnd()) {
            owner.insert(line.output, writerOf(line));
            continue;
        }
        if (*it == writerOf(line))
            continue;
        QString numbered;
        for (int n = 2;; ++n) {
            numbered = numberedName(line.output, n);
            if (!taken.contains(numbered))
                break;
        }
        taken.insert(numbered);
        owner.insert(numbered, writerOf(line));
        given.insert(key, numbered);
        line.output = numbered;
    }
}

} // namespace

// The page counts found here stay for the run that asks.
std::vector<ProcessingRun::PlannedOutput> ProcessingRun::State::planAll()
{
    const int total = static_cast<int>(job.photos.size());
    findCommonRoot();
    std::vector<PlannedOutput> lines;
    // the photos of the list, as files (a link or another path to one is the
    // same file) -> their first row
    QHash<FileIdentity, int> listRow;
    for (int row = 0; row < total; ++row) {
        if (const std::optional<FileIdentity> id
            = identityOf(withoutLeadingBlanks(std::as_const(job.photos).at(row).path)))
            listRow.insert(*id, listRow.value(*id, row));
    }
    for (int row = 0; row < total; ++row) {
        const PhotoTask task = taskFor(row);
        const bool multi = task.pageCount >= 2;
        PlannedOutput line;
        line.row = row;
        line.source = task.source;
        if (line.problem = sourceProblem(task.source); !line.problem.isEmpty()) {
            lines.push_back(line);
            continue;
        }
        bool failed = false;
        for (int page = multi ? 1 : 0; page <= (multi ? task.pageCount : 0) && !failed; ++page) {
            line.page = page;
            for (int output = 0; output < job.settings.outputCount() && !failed; ++output) {
                line.outputIndex = output;
                line.listDocument = listOutputs[static_cast<std::size_t>(output)];
                const OutputPath out = outputOf(task, page, output);
                line.output = out.path;
                line.problem = out.error;
                if (out.ok() && namedLikeATemporaryFile(out.path)) {
                    line.output.clear();
                    line.problem
                        = QStringLiteral("the output name %1 begins with \".kbtmp-\", which "
                                         "is kept for the run's temporary files")
                              .arg(QFileInfo(out.path).fileName());
                }
                lines.push_back(line);
                failed = !line.problem.isEmpty();
            }
        }
    }
    numberSharedNames(lines, job.settings.outputs());

    QHash<QString, Writer> writerOfName; // output -> who first gets it
    QSet<QString> collided;
    for (PlannedOutput& line : lines) {
        if (line.output.isEmpty())
            continue;
        const std::optional<FileIdentity> id = identityOf(line.output);
        line.exists = id.has_value();
        line.listPhoto = id ? listRow.value(*id, -1) : -1;
        line.replacesSource = line.listPhoto >= 0;
        // the pages of one document share their name by design
        const auto first = writerOfName.constFind(line.output);
        if (first == writerOfName.constEnd())
            writerOfName.insert(line.output, writerOf(line));
        else if (*first != writerOf(line))
            collided.insert(line.output);
    }
    for (PlannedOutput& line : lines)
        line.collides = !line.output.isEmpty() && collided.contains(line.output);
    return lines;
}

void ProcessingRun::State::planRun()
{
    planned = planAll();
    for (const PlannedOutput& line : planned) {
        if (line.listDocument && line.problem.isEmpty()
            && (!services.ownsRow || services.ownsRow(line.row)))
            ++listDocuments.at(line.outputIndex).pages;
    }
    firstLine.assign(static_cast<std::size_t>(job.photos.size()), planned.size());
    for (std::size_t l = planned.size(); l-- > 0;)
        firstLine[static_cast<std::size_t>(planned[l].row)] = l;
}

RunSummary ProcessingRun::PhotoProcessingNow()
{
    State& s = *d;
    // the lock files that mark this run's temporary files as in use, from the
    // first to the last
    const imaging::TemporaryFilesInUse temporaries;
    const int total = static_cast<int>(s.job.photos.size());
    s.pageCounts.assign(static_cast<std::size_t>(total), 0);
    s.nextRow = s.ownedFrom(0);
    s.runStart = std::time(nullptr);
    s.startClock();
    if (s.services.observer)
        s.services.observer->progress(0, s.ownedTotal());

    s.setUpListDocuments();
    s.setUpRecords();
    s.planRun();
    s.askAboutSources();
    // a document of the whole list takes its pages in list order, from one worker
    const int workerCount = s.hasListDocument()
        ? 1
        : std::max(1, std::min(s.services.workerCount, std::max(1, total)));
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
    s.status(RunStep::Finished);
    if (!s.summary.cancelled) {
        if (RunCompletionActions* actions = s.services.completion) {
            if (s.job.settings.openFolderAfterRun)
                actions->openFolder(s.job.settings.output.folder.path);
            if (s.job.settings.notifyWhenDone)
                actions->playNotifySound();
        }
    }
    if (s.services.observer)
        s.services.observer->finished(s.summary);
    return s.summary;
}

} // namespace kelbrin
