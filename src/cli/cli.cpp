#include "cli/cli.h"

#include "core/app/appinfo.h"
#include "core/imaging/batch.h"
#include "core/imaging/enginepageworker.h"
#include "core/imaging/render.h"
#include "core/imaging/startup.h"
#include "core/ini/mdini.h"
#include "core/output/outputformat.h"
#include "core/photos/photopaths.h"
#include "core/process/outputrecords.h"
#include "core/process/photoarrivals.h"
#include "core/process/processingrun.h"
#include "core/process/progress.h"
#include "core/project/projectfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QString>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbrin::cli {

namespace {

const char* const kUsage
    = "Usage: kelbrin [PROJECT.kbpj]\n"
      "       kelbrin --process PROJECT.kbpj [--overwrite=ask|yes-all|skip-all] [--quiet]\n"
      "                       [--shard K/N] [--report FILE] [--resume FILE] [--plan]\n"
      "                       [--only-changed]\n"
      "       kelbrin --watch PROJECT.kbpj [--folder DIR]... [--subfolders]\n"
      "                       [--interval SECONDS]\n"
      "                       [--overwrite=yes-all|skip-all] [--report FILE] [--quiet]\n"
      "       kelbrin --help | --version\n"
      "\n"
      "Kelbrin is a batch photo processor. Without options it opens its window; a\n"
      "project file named on the command line is opened in that window.\n"
      "\n"
      "Options:\n"
      "  --process FILE      run the project FILE without a window: every photo and\n"
      "                      page is opened, filtered, resized and saved as the\n"
      "                      project says. One line per photo or page goes to\n"
      "                      standard output (\"<source>: 100 %\", \"<source>: skip\",\n"
      "                      \"<source>: fail: <reason>\"; pages of a multi-page\n"
      "                      source read \"<source> (page 2/3): ...\"), in list\n"
      "                      order; the last line counts them (\"Completed: 7 saved,\n"
      "                      1 skipped, 2 failed.\"). Progress goes to standard\n"
      "                      error. When standard output is a terminal, one line\n"
      "                      redraws itself instead (a bar, photos done, photos\n"
      "                      per second, time left); skips and failures keep a\n"
      "                      line of their own. Ctrl+C, SIGTERM or SIGHUP cancels\n"
      "                      after the photo in hand; nothing of later photos is\n"
      "                      written; a second one stops the photo in hand as\n"
      "                      well. When standard output can no longer be written\n"
      "                      (its reader stopped reading, as \"| head -1\" does),\n"
      "                      the run is cancelled the same way. Opening the\n"
      "                      output folder and the notify sound are not done in\n"
      "                      this mode.\n"
      "  --overwrite=MODE    what to do when an output file already exists and the\n"
      "                      project asks to be prompted (\"Prompt to replace\n"
      "                      existing files\"): \"ask\" (the default) asks on the\n"
      "                      terminal, and skips when standard input is not a\n"
      "                      terminal; \"yes-all\" replaces every existing file;\n"
      "                      \"skip-all\" keeps every existing file. Without the\n"
      "                      prompt option in the project, files are replaced.\n"
      "                      An output that is a photo of the list (its own source\n"
      "                      or another one) is replaced only with \"yes-all\";\n"
      "                      otherwise it is kept (\"skip: output is the source\n"
      "                      photo\", \"skip: output is photo 2 of the list\").\n"
      "  --shard K/N         process share K (0 .. N-1) of the photos: every Nth\n"
      "                      photo from the Kth. N shards, at once or one after\n"
      "                      another, on one machine or many sharing the output\n"
      "                      folder, write the files one run of the whole project\n"
      "                      writes (names, counters, pages), splitting the\n"
      "                      project's own list, photos missing here included.\n"
      "                      Where photos share an\n"
      "                      output name, only the one whose file the whole run\n"
      "                      would leave is written; the others are skipped\n"
      "                      (\"another photo of the list writes this name\").\n"
      "                      \"env/N\" takes K from JOB_COMPLETION_INDEX,\n"
      "                      SLURM_ARRAY_TASK_ID (minus SLURM_ARRAY_TASK_MIN) or\n"
      "                      AWS_BATCH_JOB_ARRAY_INDEX. A project that prompts\n"
      "                      before replacing needs --overwrite=yes-all or\n"
      "                      skip-all with --shard.\n"
      "  --report FILE       write one JSON object per photo or page to FILE as it\n"
      "                      finishes (source, page, output, status saved, skipped\n"
      "                      or failed, reason, width, height, bytes, seconds;\n"
      "                      with a size limit also quality and overLimit).\n"
      "                      FILE is a regular file, made when missing. When a\n"
      "                      line cannot be written (a full disk), the lines lost\n"
      "                      are counted on standard error.\n"
      "  --resume FILE       a report of an earlier run of this project (it may be\n"
      "                      the --report file): photos and pages it says were\n"
      "                      saved, whose files are still there, are not done\n"
      "                      again (\"100 %: saved by an earlier run\"). A FILE\n"
      "                      that does not exist yet resumes nothing; it must be\n"
      "                      a regular file of at most 256 MB.\n"
      "  --only-changed      skip every output that is up to date (\"skip: up to\n"
      "                      date\"): made by an earlier run with this option (or\n"
      "                      with \"Skip photos whose output is up to date\" in\n"
      "                      the project) from the same source file, unchanged\n"
      "                      since (size and time), with the same chain and output\n"
      "                      settings, and still there as that run left it. The\n"
      "                      record is a file \".kelbrin-outputs\" in each folder\n"
      "                      written to, shared safely by shards. Up-to-date\n"
      "                      outputs do not make the exit status 1.\n"
      "  --watch FILE        run the project FILE on the photos of its folders (the\n"
      "                      folders of its photos, or those given with --folder)\n"
      "                      as they appear, until Ctrl+C, SIGTERM or SIGHUP: a\n"
      "                      photo is taken once it is complete (its size and time\n"
      "                      unchanged over a look, and no program has it open for\n"
      "                      writing), named and saved as --process does, and\n"
      "                      skipped when its output is up to date (as with\n"
      "                      --only-changed), so that a restarted watch does not\n"
      "                      redo its work. One line per photo processed; a round\n"
      "                      that processed any ends with its counts. A folder\n"
      "                      that disappears is looked for again. Files the\n"
      "                      project's runs wrote are not taken as photos.\n"
      "  --folder DIR        with --watch: a folder to watch (repeatable).\n"
      "  --subfolders        with --watch: the folders below the watched ones too;\n"
      "                      with \"Keep the folder structure\" their outputs keep\n"
      "                      their folders below the watched ones.\n"
      "  --interval SECONDS  with --watch: the time between two looks at the\n"
      "                      folders (default 1; at least 0.05).\n"
      "  --plan              decide every output name and write nothing: one line\n"
      "                      per photo or page, \"<source> -> <output>\", with\n"
      "                      \"[same name as another photo]\", \"[would replace a\n"
      "                      photo of the list]\" or \"[would replace an existing\n"
      "                      file]\" where it applies.\n"
      "  --verbose           also show the imaging libraries' warnings (a damaged\n"
      "                      but readable file, a codec's remarks) on standard error.\n"
      "  --quiet             no progress on standard error; the last line, the\n"
      "                      counts, goes to standard error.\n"
      "  --no-splash         start the window without the splash screen.\n"
      "  --help              show this text.\n"
      "  --version           show the version.\n"
      "\n"
      "Every photo of the project's list has a line: one that is not found is\n"
      "\"fail: not found\".\n"
      "\n"
      "Exit status: 0 when every photo was saved (or up to date); 1 when any photo\n"
      "was skipped for another reason or failed, the run was aborted or cancelled\n"
      "(also when standard output could not be written), or the output folder\n"
      "cannot be made; 2 for a bad command\n"
      "line, project, report or resume file; 75 when an output could not be\n"
      "written for a reason that may pass (a full disk or quota, an I/O error), or\n"
      "when every photo was saved but lines of the report were lost: trying again\n"
      "later (with --resume) may succeed.\n";

enum class OverwriteMode { Ask, YesAll, SkipAll };

// The exit status of a run whose outputs could not all be written for a
// reason that may pass: sysexits' EX_TEMPFAIL.
constexpr int kTemporaryFailure = 75;

struct Options {
    QString project;
    OverwriteMode overwrite = OverwriteMode::Ask;
    bool overwriteGiven = false;
    bool quiet = false;
    bool verbose = false;
    bool plan = false;
    bool onlyChanged = false; // skip what is up to date
    bool watch = false; // --watch: process photos as they appear, until a signal
    QStringList folders; // --folder: the folders watched instead of the project's
    bool subfolders = false; // --subfolders: and the folders below them
    std::chrono::milliseconds interval { 1000 }; // between two looks at the folders
    QString report;
    QString resume;
    int shard = 0; // K of --shard K/N
    int shards = 0; // N; 0 without --shard
};

// K/N or env/N of --shard; a message when it is not one.
Result<std::pair<int, int>> parseShard(const QString& text)
{
    const auto bad = [&](const QString& why) {
        return Result<std::pair<int, int>>::failure(
            QStringLiteral("--shard %1: %2").arg(text, why));
    };
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return bad(QStringLiteral("expected K/N or env/N"));
    bool ok = false;
    const int n = text.mid(slash + 1).toInt(&ok);
    if (!ok || n < 1)
        return bad(QStringLiteral("N must be a whole number of at least 1"));
    const QString left = text.left(slash);
    int k = 0;
    if (left == QLatin1String("env")) {
        QString from;
        if (qEnvironmentVariableIsSet("JOB_COMPLETION_INDEX")) {
            k = qEnvironmentVariable("JOB_COMPLETION_INDEX").toInt(&ok);
            from = QStringLiteral("JOB_COMPLETION_INDEX");
        } else if (qEnvironmentVariableIsSet("SLURM_ARRAY_TASK_ID")) {
            k = qEnvironmentVariable("SLURM_ARRAY_TASK_ID").toInt(&ok);
            bool minOk = true;
            if (qEnvironmentVariableIsSet("SLURM_ARRAY_TASK_MIN"))
                k -= qEnvironmentVariable("SLURM_ARRAY_TASK_MIN").toInt(&minOk);
            ok = ok && minOk;
            from = QStringLiteral("SLURM_ARRAY_TASK_ID");
        } else if (qEnvironmentVariableIsSet("AWS_BATCH_JOB_ARRAY_INDEX")) {
            k = qEnvironmentVariable("AWS_BATCH_JOB_ARRAY_INDEX").toInt(&ok);
            from = QStringLiteral("AWS_BATCH_JOB_ARRAY_INDEX");
        } else {
            return bad(QStringLiteral("none of JOB_COMPLETION_INDEX, SLURM_ARRAY_TASK_ID, "
                                      "AWS_BATCH_JOB_ARRAY_INDEX is set"));
        }
        if (!ok)
            return bad(from + QStringLiteral(" is not a whole number"));
    } else {
        k = left.toInt(&ok);
        if (!ok)
            return bad(QStringLiteral("K must be a whole number"));
    }
    if (k < 0 || k >= n)
        return bad(QStringLiteral("K must be from 0 to %1").arg(n - 1));
    return std::pair { k, n };
}

bool is(const char* arg, const char* name)
{
    return std::strcmp(arg, name) == 0;
}

// Ctrl+C, SIGTERM and SIGHUP (the terminal went away) cancel the run. The
// signals are blocked in every thread made from the start of the command on
// (the run's and the engine's inherit the mask) and taken by one thread of
// their own, so cancelling runs as ordinary code, not inside a signal
// handler. A signal that comes before the run exists cancels it as soon as it
// is attached.
class SignalCanceller {
public:
    SignalCanceller()
    {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGINT);
        sigaddset(&m_signals, SIGTERM);
        sigaddset(&m_signals, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &m_signals, &m_previous);
        m_thread = std::thread([this] {
            for (;;) {
                int signal = 0;
                if (sigwait(&m_signals, &signal) != 0)
                    return;
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    return;
                // the first signal finishes the photo in hand, a second one
                // leaves it too
                if (m_run && m_signalled)
                    m_run->stopNow();
                else if (m_run)
                    m_run->cancel();
                m_signalled = true;
                m_wake.notify_all();
            }
        });
    }
    ~SignalCanceller()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        pthread_kill(m_thread.native_handle(), SIGTERM);
        m_thread.join();
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SignalCanceller(const SignalCanceller&) = delete;
    SignalCanceller& operator=(const SignalCanceller&) = delete;

    void attach(ProcessingRun* run)
    {
        std::lock_guard lock(m_mutex);
        m_run = run;
        if (m_run && m_signalled)
            m_run->cancel();
    }

    // Cancels the run as a first signal does: standard output was lost, so
    // nobody can read what the run reports.
    void cancelRun()
    {
        std::lock_guard lock(m_mutex);
        if (m_run && !m_signalled)
            m_run->cancel();
        m_signalled = true;
        m_wake.notify_all();
    }

    // Waits at most `timeout` for a signal (or the loss of standard output);
    // whether one came, now or before.
    bool waitForSignal(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, timeout, [this] { return m_signalled; });
        return m_signalled;
    }

private:
    sigset_t m_signals {};
    sigset_t m_previous {};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_signalled = false;
    ProcessingRun* m_run = nullptr;
    std::thread m_thread;
};

class TerminalResolver : public OverwriteResolver {
public:
    TerminalResolver(OverwriteMode mode, QMutex& outputMutex)
        : m_mode(mode)
        , m_mutex(outputMutex)
    {
    }

    // a source photo is replaced with --overwrite=yes-all only, never asked about
    OverwriteAnswer askAboutSource(const QString&, const QString&) override
    {
        return m_mode == OverwriteMode::YesAll ? OverwriteAnswer::YesAll : OverwriteAnswer::Skip;
    }
    SourceReplacement replaceSources(int) override
    {
        return m_mode == OverwriteMode::YesAll ? SourceReplacement::Replace
                                               : SourceReplacement::Skip;
    }

    OverwriteAnswer ask(const QString&, const QString& message) override
    {
        if (m_mode == OverwriteMode::YesAll)
            return OverwriteAnswer::YesAll;
        if (m_mode == OverwriteMode::SkipAll || !isatty(STDIN_FILENO))
            return OverwriteAnswer::SkipAll;
        QMutexLocker lock(&m_mutex);
        for (;;) {
            std::cerr << message.toStdString() << "\n"
                      << "[y] Yes  [a] Yes to All  [s] Skip  [k] Skip All  [x] Abort: "
                      << std::flush;
            std::string line;
            if (!std::getline(std::cin, line))
                return OverwriteAnswer::Abort;
            const QString answer = QString::fromStdString(line).trimmed().toLower();
            if (answer == QLatin1String("y") || answer == QLatin1String("yes"))
                return OverwriteAnswer::Yes;
            if (answer == QLatin1String("a") || answer == QLatin1String("yes to all"))
                return OverwriteAnswer::YesAll;
            if (answer == QLatin1String("s") || answer == QLatin1String("skip"))
                return OverwriteAnswer::Skip;
            if (answer == QLatin1String("k") || answer == QLatin1String("skip all"))
                return OverwriteAnswer::SkipAll;
            if (answer == QLatin1String("x") || answer == QLatin1String("abort"))
                return OverwriteAnswer::Abort;
        }
    }

private:
    OverwriteMode m_mode;
    QMutex& m_mutex;
};

// Plain lines for logs and pipes: one per photo or page on standard output,
// the progress on standard error. On a terminal (and not --quiet) one line
// that redraws itself instead: a bar, photos done of all, photos per second
// and the time left; skips and failures still get a line of their own. When
// standard output fails (a reader that closed the pipe, a full disk), nothing
// more is written there and whenOutputLost is called, once.
class ConsoleObserver : public RunObserver {
public:
    // With several outputs each line names the file it is about.
    ConsoleObserver(bool quiet, QMutex& outputMutex, bool namesOutputs)
        : m_quiet(quiet)
        , m_namesOutputs(namesOutputs)
        , m_bar(!quiet && isatty(STDOUT_FILENO))
        , m_mutex(outputMutex)
        , m_start(std::chrono::steady_clock::now())
    {
    }

    // A watch: no progress; outputs that are up to date, and rounds that did
    // nothing else, say nothing.
    void watching()
    {
        m_watching = true;
        m_bar = false;
    }

    void pageDone(const PageResult& r) override
    {
        if (m_watching && r.upToDate)
            return;
        QString line = r.source;
        if (r.page > 0)
            line += QStringLiteral(" (page %1)").arg(r.page);
        if (m_namesOutputs && !r.outputPath.isEmpty())
            line += QStringLiteral(" -> ") + r.outputPath;
        line += QStringLiteral(": ") + statusCellText(r.status);
        if (!r.reason.isEmpty())
            line += QStringLiteral(": ") + r.reason;
        QMutexLocker lock(&m_mutex);
        if (!m_bar) {
            writeOut(line.toStdString() + "\n");
            return;
        }
        if (r.status != PageStatus::Saved) {
            writeOut("\r\033[K" + line.toStdString() + "\n");
            drawBar();
        }
    }

    void progress(int done, int total) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_quiet || m_watching || total == 0 || done == m_lastDone)
            return;
        m_lastDone = done;
        m_total = total;
        if (m_bar) {
            drawBar();
            return;
        }
        std::cerr << kelbrin::progressCountText(done, total).toStdString() << "  "
                  << kelbrin::progressPercentText(done, total).toStdString() << std::endl;
    }

    // the counts, as the last line
    void finished(const RunSummary& summary) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_watching && summary.saved + summary.failed + summary.skipped == summary.upToDate)
            return;
        const std::string counts = runOutcomeText(summary).toStdString() + "\n";
        if (m_quiet)
            std::cerr << counts << std::flush;
        else
            writeOut(m_bar ? "\r\033[K" + counts : counts);
    }

    void whenOutputLost(std::function<void()> lost) { m_whenOutputLost = std::move(lost); }
    bool outputLost() const
    {
        QMutexLocker lock(&m_mutex);
        return m_outputLost;
    }

private:
    // Called with the mutex held.
    void writeOut(const std::string& text)
    {
        if (m_outputLost)
            return;
        std::cout << text << std::flush;
        if (std::cout)
            return;
        m_outputLost = true;
        if (m_whenOutputLost)
            m_whenOutputLost();
    }

    void drawBar()
    {
        const int done = std::max(0, m_lastDone);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        const double rate = seconds > 0 ? done / seconds : 0;
        constexpr int kWidth = 30;
        const int filled = m_total > 0 ? kWidth * done / m_total : 0;
        std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#')
            + std::string(static_cast<std::size_t>(kWidth - filled), '-') + "]";
        char text[160];
        if (done > 0 && rate > 0) {
            const long left = std::lround((m_total - done) / rate);
            std::snprintf(text, sizeof text, " %d/%d  %.1f photos/s  %ld:%02ld left", done, m_total,
                rate, left / 60, left % 60);
        } else {
            std::snprintf(text, sizeof text, " %d/%d", done, m_total);
        }
        writeOut("\r\033[K" + bar + text);
    }

    bool m_quiet;
    bool m_watching = false;
    bool m_namesOutputs;
    bool m_bar;
    QMutex& m_mutex;
    bool m_outputLost = false;
    std::function<void()> m_whenOutputLost;
    int m_lastDone = -1;
    int m_total = 0;
    std::chrono::steady_clock::time_point m_start;
};

// --report: one JSON object per photo or page, written as each is published
// straight to the file (no buffer in between), so that a shard killed mid-run
// leaves whole lines. A line that cannot be written (a full disk) is lost
// with every later one: after a cut line nothing more is appended.
class ReportWriter : public RunObserver {
public:
    ReportWriter(RunObserver& next, QFile& file, QString project)
        : m_next(next)
        , m_file(file)
        , m_project(std::move(project))
    {
    }

    // Opens `path` into `file` to append to, made when missing. A regular file
    // only: a FIFO would block the run, a device or a folder is no report; so
    // the kind is looked at before opening. A last line cut by a killed run is
    // ended first, so that the next line starts whole.
    static Outcome open(const QString& path, QFile& file)
    {
        const auto notRegular = [&] {
            return Outcome::failure(
                QStringLiteral("the report %1 is not a regular file").arg(path));
        };
        const auto cannot = [&](int error) {
            return Outcome::failure(QStringLiteral("the report %1 cannot be written: %2")
                                        .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        };
        const QByteArray name = QFile::encodeName(path);
        struct stat info { };
        if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return notRegular();
        // not blocking, should a FIFO have taken the name since
        const int fd
            = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd < 0)
            return cannot(errno);
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return notRegular();
        }
        char last = '\n';
        if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n'
            && ::write(fd, "\n", 1) != 1) {
            const int error = errno;
            ::close(fd);
            return cannot(error);
        }
        if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return cannot(EBADF);
        }
        return {};
    }

    // How many lines could not be written, and why the first one could not.
    int linesLost() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lost;
    }
    QString lossReason() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lossReason;
    }

    void photoStarted(int row, const QString& source) override { m_next.photoStarted(row, source); }
    void statusText(const QString& text) override { m_next.statusText(text); }
    void rowStatus(int row, PageStatus status, const QString& reason) override
    {
        m_next.rowStatus(row, status, reason);
    }
    void progress(int done, int total) override { m_next.progress(done, total); }
    void finished(const RunSummary& summary) override { m_next.finished(summary); }

    void pageDone(const PageResult& r) override
    {
        m_next.pageDone(r);
        QJsonObject line;
        line.insert(QStringLiteral("project"), m_project);
        line.insert(QStringLiteral("source"), r.source);
        line.insert(QStringLiteral("page"), r.page);
        line.insert(QStringLiteral("output"), r.outputPath);
        // which output of the job, from 1 ("output" is the file)
        line.insert(QStringLiteral("outputIndex"), r.output + 1);
        line.insert(QStringLiteral("status"), statusReportWord(r.status));
        line.insert(QStringLiteral("reason"), r.reason);
        int width = 0;
        int height = 0;
        qint64 bytes = 0;
        if (r.status == PageStatus::Saved) {
            bytes = QFileInfo(r.outputPath).size();
            // the size the worker wrote; the file's header where it did not
            // say (and for files an earlier run saved)
            QSize size = r.size;
            if (size.isEmpty()) {
                const Result<imaging::PhotoFacts> facts = imaging::inspectPhoto(r.outputPath);
                size = facts ? facts->size : QSize(0, 0);
            }
            width = size.width();
            height = size.height();
        }
        line.insert(QStringLiteral("width"), width);
        line.insert(QStringLiteral("height"), height);
        line.insert(QStringLiteral("bytes"), bytes);
        line.insert(QStringLiteral("seconds"), std::round(r.seconds * 1000) / 1000);
        if (r.quality > 0) {
            // the quality a size limit led to: a number, or "lossless"
            line.insert(QStringLiteral("quality"),
                r.quality == PageWorker::kLosslessQuality ? QJsonValue(QStringLiteral("lossless"))
                                                          : QJsonValue(r.quality));
            line.insert(QStringLiteral("overLimit"), r.overLimit);
        }
        const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
        QMutexLocker lock(&m_mutex);
        if (m_lost == 0 && m_file.write(text) == text.size() && m_file.flush())
            return;
        if (m_lost++ == 0)
            m_lossReason = m_file.errorString();
    }

private:
    RunObserver& m_next;
    QFile& m_file;
    QString m_project;
    mutable QMutex m_mutex;
    int m_lost = 0;
    QString m_lossReason;
};

// What identifies a project in a report: the project's settings, chain and
// photos, as a short hash.
QString projectFingerprint(const Job& job)
{
    const Result<QByteArray> text = projectFileText(job);
    return QString::fromLatin1(
        QCryptographicHash::hash(text ? *text : QByteArray(), QCryptographicHash::Sha256)
            .toHex()
            .left(16));
}

// --resume: the photos and pages an earlier report of this project says were
// saved and whose files are still there. A report of another project, or a
// file that is not one, is refused with the line at fault.
using DoneSet = QSet<QString>;
QString doneKey(const QString& source, int page, const QString& output)
{
    return source + QLatin1Char('\n') + QString::number(page) + QLatin1Char('\n') + output;
}

Result<DoneSet> readResume(const QString& path, const QString& project)
{
    // far more lines than any list of photos gives; a larger file is not a
    // report of this program
    constexpr qint64 kLargest = 256LL * 1024 * 1024;
    const auto refuse = [&](const QString& why) {
        return Result<DoneSet>::failure(QStringLiteral("the resume file %1 %2").arg(path, why));
    };
    const QByteArray name = QFile::encodeName(path);
    // the kind is looked at before opening: opening a FIFO would wait for a writer
    struct stat info { };
    if (::stat(name.constData(), &info) != 0) {
        // the first attempt of a job that always names its report: nothing done yet
        if (errno == ENOENT)
            return DoneSet();
        return refuse(
            QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!S_ISREG(info.st_mode))
        return refuse(QStringLiteral("is not a regular file"));
    if (info.st_size > kLargest)
        return refuse(QStringLiteral("is larger than 256 MB, too large for a report"));
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refuse(
            QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(QStringLiteral("is not a regular file"));
    }
    DoneSet done;
    qint64 read = 0;
    for (int number = 1; !file.atEnd(); ++number) {
        const QByteArray line = file.readLine(kLargest + 1 - read);
        if (line.isEmpty())
            break;
        read += line.size();
        if (read > kLargest)
            return refuse(QStringLiteral("is larger than 256 MB, too large for a report"));
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            // a line cut by a run killed while writing it: the last line, or
            // one a later run ended before appending its own
            if (!line.endsWith('\n') || line.startsWith('{'))
                continue;
            return refuse(QStringLiteral("is not a report (line %1)").arg(number));
        }
        const QJsonObject row = doc.object();
        if (row.value(QStringLiteral("project")).toString() != project)
            return refuse(QStringLiteral("is the report of another project (line %1)").arg(number));
        const QString output = row.value(QStringLiteral("output")).toString();
        if (row.value(QStringLiteral("status")).toString() == statusReportWord(PageStatus::Saved)
            && QFileInfo(output).isFile())
            done.insert(doneKey(row.value(QStringLiteral("source")).toString(),
                row.value(QStringLiteral("page")).toInt(), output));
    }
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("cannot be read: ") + file.errorString());
    return done;
}

// --plan: every output name, decided as the run decides, nothing written.
int printPlan(const Job& job, const RunServices& services)
{
    int problems = 0;
    for (const ProcessingRun::PlannedOutput& line : ProcessingRun::plan(job, services)) {
        if (services.ownsRow && !services.ownsRow(line.row))
            continue;
        QString text = line.source;
        if (line.page > 0)
            text += QStringLiteral(" (page %1)").arg(line.page);
        if (!line.problem.isEmpty()) {
            ++problems;
            std::cout << (text + QStringLiteral(": fail: ") + line.problem).toStdString() << "\n";
            continue;
        }
        text += QStringLiteral(" -> ") + line.output;
        if (line.collides)
            text += QStringLiteral(" [same name as another photo]");
        if (line.replacesSource)
            text += QStringLiteral(" [would replace a photo of the list]");
        else if (line.exists)
            text += QStringLiteral(" [would replace an existing file]");
        std::cout << text.toStdString() << "\n";
    }
    std::cout << std::flush;
    return problems == 0 ? 0 : 1;
}

// An option with a value, "--name VALUE" or "--name=VALUE": whether args[i]
// is it, with the value taken (empty when none follows).
bool takesValue(const QStringList& args, int& i, const char* name, QString& value)
{
    const QString& a = args[i];
    const QLatin1String option(name);
    if (a == option) {
        value = i + 1 < args.size() ? args[++i] : QString();
        return true;
    }
    if (a.startsWith(option) && a.size() > option.size() && a[option.size()] == QLatin1Char('=')) {
        value = a.mid(option.size() + 1);
        return true;
    }
    return false;
}

int usageError(const QString& message)
{
    std::cerr << "kelbrin: " << message.toStdString() << "\n"
              << "Try 'kelbrin --help'.\n";
    return 2;
}

// Whether an output of the job makes one document of the whole list.
bool makesListDocument(const Job& job)
{
    const QList<OutputSpec> outputs = job.settings.outputs();
    return std::any_of(outputs.begin(), outputs.end(),
        [](const OutputSpec& output) { return isListDocument(output); });
}

// A project that prompts before replacing, run where nobody answers (`who`:
// "a shard", "a watch") without an answer given: said, and true.
bool promptsUnanswered(const Job& job, const Options& options, const char* who)
{
    if (!job.settings.askBeforeReplacing || options.overwriteGiven)
        return false;
    std::cerr << "kelbrin: the project prompts before replacing files, which " << who
              << " cannot ask: give --overwrite=yes-all or --overwrite=skip-all\n";
    return true;
}

// The services of a run from the command line: the engine's workers (wrapped
// for tests), the terminal's answers, the observer.
RunServices commandLineServices(const imaging::BatchSetup& batch, const WorkerWrapper& wrapWorkers,
    TerminalResolver& resolver, RunObserver& observer)
{
    RunServices services;
    useBatch(services, batch);
    if (wrapWorkers)
        services.workers = wrapWorkers(services.workers);
    services.resolver = &resolver;
    services.observer = &observer;
    return services;
}

// With --report: the report opened into `file` and written ahead of the
// services' observer. False (and said) when it cannot be opened.
bool startReport(const Options& options, const QString& fingerprint, QFile& file,
    std::optional<ReportWriter>& reporter, RunServices& services)
{
    if (options.report.isEmpty())
        return true;
    if (const Outcome opened = ReportWriter::open(options.report, file); !opened) {
        std::cerr << "kelbrin: " << opened.reason().toStdString() << "\n";
        return false;
    }
    reporter.emplace(*services.observer, file, fingerprint);
    services.observer = &*reporter;
    return true;
}

// The folders a watch looks at: those given, or those of the project's photos.
QStringList watchedFolders(const Options& options, const Job& job)
{
    QStringList folders;
    const auto add = [&](const QString& folder) {
        const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        if (!folders.contains(clean))
            folders.append(clean);
    };
    for (const QString& folder : options.folders)
        add(folder);
    if (folders.isEmpty()) {
        for (const PhotoEntry& photo : std::as_const(job.photos))
            add(QFileInfo(withoutLeadingBlanks(photo.path)).absolutePath());
    }
    return folders;
}

// --watch: rounds of the project on the photos there are, each round when a
// photo came, went or changed; outputs that are up to date are skipped, so a
// round does the new photos only.
int watchProject(
    const Options& options, Job job, SignalCanceller& signals, const WorkerWrapper& wrapWorkers)
{
    const QStringList folders = watchedFolders(options, job);
    if (folders.isEmpty()) {
        std::cerr << "kelbrin: the project has no photos whose folders could be watched: name "
                     "the folders with --folder\n";
        return 2;
    }
    if (makesListDocument(job)) {
        std::cerr << "kelbrin: the project makes one document of all its photos, which a watch "
                     "would write again for every photo: run it with --process\n";
        return 2;
    }
    if (promptsUnanswered(job, options, "a watch"))
        return 2;
    job.settings.skipUpToDate = true;

    QMutex outputMutex;
    TerminalResolver resolver(options.overwrite, outputMutex);
    ConsoleObserver console(options.quiet, outputMutex, job.settings.outputCount() > 1);
    console.watching();
    console.whenOutputLost([&signals] { signals.cancelRun(); });
    const imaging::BatchSetup batch;
    OutputRecords records;
    RunServices services = commandLineServices(batch, wrapWorkers, resolver, console);
    services.records = &records;
    // the folder structure is kept below the watched folders, not below
    // whatever folder the photos of one round share (commonFolderOf takes
    // files: a name in each folder stands for it)
    QStringList below;
    for (const QString& folder : folders)
        below << folder + QStringLiteral("/-");
    services.structureRoot = commonFolderOf(below);
    services.answersKnown = job.settings.askBeforeReplacing;
    services.keepsExisting = services.answersKnown && options.overwrite != OverwriteMode::YesAll;
    QFile report;
    std::optional<ReportWriter> reporter;
    if (!startReport(options, projectFingerprint(job), report, reporter, services))
        return 2;

    if (!options.quiet)
        std::cerr << "kelbrin: watching " << folders.join(QStringLiteral(", ")).toStdString()
                  << " (Ctrl+C or SIGTERM stops)" << std::endl;
    PhotoArrivals arrivals(folders, options.subfolders);
    // the project's own photos come first, in their order; one in a watched
    // folder once it is complete, the others whenever they are there
    const auto inWatchedFolder = [&](const QString& path) {
        const QString folder = QFileInfo(path).absolutePath();
        return std::any_of(folders.begin(), folders.end(), [&](const QString& f) {
            return folder == f || (options.subfolders && folder.startsWith(f + QLatin1Char('/')));
        });
    };
    struct Listed {
        PhotoEntry photo;
        QString path; // absolute
        bool watched = false; // in a watched folder
    };
    QList<Listed> listed;
    for (const PhotoEntry& photo : std::as_const(job.photos)) {
        const QString path = QFileInfo(withoutLeadingBlanks(photo.path)).absoluteFilePath();
        listed.append({ photo, path, inWatchedFolder(path) });
    }
    QByteArray lastRound; // the photos and their stamps the last round was run on
    bool folderProblemTold = false;
    do {
        const QList<FileStamp> complete = arrivals.look();
        QHash<QString, FileStamp> completeByPath;
        for (const FileStamp& stamp : complete)
            completeByPath.insert(stamp.path, stamp);
        QList<PhotoEntry> photos;
        QSet<QString> taken;
        QCryptographicHash round(QCryptographicHash::Sha256);
        const auto take = [&](const PhotoEntry& photo, const FileStamp& stamp) {
            if (!stamp.exists() || taken.contains(stamp.path))
                return;
            taken.insert(stamp.path);
            photos.append(photo);
            round.addData(QFile::encodeName(stamp.path) + '\t' + QByteArray::number(stamp.size)
                + '\t' + QByteArray::number(stamp.modifiedNs) + '\n');
        };
        for (const Listed& one : std::as_const(listed)) {
            if (!one.watched)
                take(one.photo, stampOf(one.path));
            else if (const auto found = completeByPath.constFind(one.path);
                     found != completeByPath.constEnd())
                take(one.photo, *found);
        }
        for (const FileStamp& stamp : complete) {
            if (!records.isRecordedOutput(stamp.path))
                take(PhotoEntry::fromPath(stamp.path), stamp);
        }
        if (photos.isEmpty() || round.result() == lastRound)
            continue;
        if (const Outcome folder = prepareOutputFolders(job.settings); !folder) {
            // the output folder may come back (a drive mounted again)
            if (!folderProblemTold)
                std::cerr << "kelbrin: " << folder.reason().toStdString() << "\n";
            folderProblemTold = true;
            continue;
        }
        folderProblemTold = false;
        lastRound = round.result();
        Job cycle = job;
        cycle.photos = photos;
        ProcessingRun run(cycle, services);
        signals.attach(&run);
        const RunSummary summary = run.PhotoProcessingNow();
        signals.attach(nullptr);
        // what could not be written for a reason that may pass (a full disk)
        // is tried again at the next look
        if (summary.failedToWrite > 0)
            lastRound.clear();
    } while (!signals.waitForSignal(options.interval));
    if (!options.quiet)
        std::cerr << "kelbrin: the watch has stopped" << std::endl;
    return console.outputLost() ? 1 : 0;
}

int runProject(const Options& options, const WorkerWrapper& wrapWorkers)
{
    // a reader that closed standard output (`| head -1`) is a failed write
    // the console sees, not the end of the process with temporary files left
    std::signal(SIGPIPE, SIG_IGN);
    SignalCanceller signals;
    if (options.verbose)
        imaging::showLibraryWarnings([](const QString& warning) {
            std::cerr << "kelbrin: " << warning.toStdString() << "\n";
        });
    // a batch of JPEGs and PNGs never needs the engine's format modules: they
    // are loaded by the first photo of another kind
    if (const Outcome started = imaging::startEngine("kelbrin", true); !started) {
        std::cerr << "kelbrin: the imaging engine could not start: "
                  << started.reason().toStdString() << "\n";
        return 2;
    }

    const QString path = QFileInfo(options.project).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        std::cerr << "kelbrin: " << options.project.toStdString() << ": no such project file\n";
        return 2;
    }
    Job job;
    job.settings = JobSettings::startupDefaults(QDir::homePath() + QStringLiteral("/Kelbrin"));
    // every photo of the list keeps its row, found or not: the run reports the
    // ones that are missing, and shards number the project's own list
    ProjectReadCallbacks keepEvery;
    keepEvery.keepMissingPhotos = true;
    keepEvery.missingFile = [](const QString& title, const QString& text) {
        std::cerr << "kelbrin: " << title.toStdString() << ": "
                  << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString()
                  << "\n";
    };
    const ProjectReadResult read = readProject(path, job, keepEvery);
    if (!read.complete) {
        std::cerr << "kelbrin: " << options.project.toStdString() << ": the project cannot be read"
                  << (read.stoppedAt.isEmpty() ? std::string()
                                               : " (at " + read.stoppedAt.toStdString() + ")")
                  << "\n";
        return 2;
    }
    if (options.onlyChanged)
        job.settings.skipUpToDate = true;
    if (options.watch)
        return watchProject(options, std::move(job), signals, wrapWorkers);
    if (job.photos.isEmpty()) {
        std::cerr << "kelbrin: the project has no photos to process\n";
        return 1;
    }
    if (options.shards > 0 && makesListDocument(job)) {
        std::cerr << "kelbrin: the project makes one document of all its photos, which "
                     "shards cannot share: run it without --shard\n";
        return 2;
    }
    if (options.shards > 0 && promptsUnanswered(job, options, "a shard"))
        return 2;

    QMutex outputMutex;
    TerminalResolver resolver(options.overwrite, outputMutex);
    ConsoleObserver console(options.quiet, outputMutex, job.settings.outputCount() > 1);
    console.whenOutputLost([&signals] { signals.cancelRun(); });
    const imaging::BatchSetup batch;
    RunServices services = commandLineServices(batch, wrapWorkers, resolver, console);
    if (options.shards > 0) {
        const int k = options.shard;
        const int n = options.shards;
        services.ownsRow = [k, n](int row) { return row % n == k; };
    }
    // without a terminal "ask" keeps every existing file
    const bool asks = options.overwrite == OverwriteMode::Ask && isatty(STDIN_FILENO);
    services.answersKnown = job.settings.askBeforeReplacing && !asks;
    services.keepsExisting = services.answersKnown && options.overwrite != OverwriteMode::YesAll;
    if (options.plan)
        return printPlan(job, services);

    const QString fingerprint = projectFingerprint(job);
    DoneSet done;
    if (!options.resume.isEmpty()) {
        Result<DoneSet> read = readResume(options.resume, fingerprint);
        if (!read) {
            std::cerr << "kelbrin: " << read.reason().toStdString() << "\n";
            return 2;
        }
        done = std::move(*read);
        services.doneEarlier = [&done](const QString& source, int page, const QString& output) {
            return done.contains(doneKey(source, page, output));
        };
    }
    QFile report;
    std::optional<ReportWriter> reporter;
    if (!startReport(options, fingerprint, report, reporter, services))
        return 2;
    if (const Outcome folder = prepareOutputFolders(job.settings); !folder) {
        std::cerr << "kelbrin: " << folder.reason().toStdString() << "\n";
        return 1;
    }

    ProcessingRun run(job, services);
    signals.attach(&run);
    const RunSummary summary = run.PhotoProcessingNow();
    signals.attach(nullptr);
    // a scheduler retries what may pass (EX_TEMPFAIL), not bad photos
    int status = 1;
    if (summary.failedToWrite > 0)
        status = kTemporaryFailure;
    else if (summary.failed == 0 && summary.skipped == summary.upToDate && !summary.cancelled)
        status = 0; // up-to-date outputs are done
    if (reporter && reporter->linesLost() > 0) {
        const int lost = reporter->linesLost();
        std::cerr << "kelbrin: the report " << options.report.toStdString()
                  << " could not be written: " << reporter->lossReason().toStdString() << "; "
                  << lost << (lost == 1 ? " line was lost" : " lines were lost") << "\n";
        // the photos are safe, their record is not: worth another attempt
        // with --resume, unless the photos themselves say otherwise
        if (status == 0)
            status = kTemporaryFailure;
    }
    // nobody read the lines of the run, whose end they may have wanted
    if (console.outputLost() && status == 0)
        status = 1;
    return status;
}

} // namespace

bool wantsCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (is(argv[i], "--help") || is(argv[i], "-h") || is(argv[i], "--version")
            || is(argv[i], "--process") || std::strncmp(argv[i], "--process=", 10) == 0
            || is(argv[i], "--watch") || std::strncmp(argv[i], "--watch=", 8) == 0)
            return true;
    }
    return false;
}

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runArguments(QCoreApplication::arguments());
}

int runArguments(const QStringList& args, const WorkerWrapper& wrapWorkers)
{
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::cout << kUsage;
        return 0;
    }
    if (args.contains(QStringLiteral("--version"))) {
        std::cout << "kelbrin " << KELBRIN_VERSION << " (libvips "
                  << imaging::engineVersion().toStdString() << ", Qt " << qVersion() << ")\n";
        return 0;
    }

    Options options;
    bool haveProcess = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--process")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("--process needs a project file"));
            options.project = args[++i];
            haveProcess = true;
        } else if (a.startsWith(QLatin1String("--process="))) {
            options.project = a.mid(10);
            haveProcess = true;
        } else if (a.startsWith(QLatin1String("--overwrite="))) {
            const QString mode = a.mid(12);
            if (mode == QLatin1String("ask"))
                options.overwrite = OverwriteMode::Ask;
            else if (mode == QLatin1String("yes-all"))
                options.overwrite = OverwriteMode::YesAll;
            else if (mode == QLatin1String("skip-all"))
                options.overwrite = OverwriteMode::SkipAll;
            else
                return usageError(QStringLiteral("unknown --overwrite mode \"%1\"").arg(mode));
            options.overwriteGiven = true;
        } else if (a == QLatin1String("--quiet")) {
            options.quiet = true;
        } else if (a == QLatin1String("--verbose")) {
            options.verbose = true;
        } else if (a == QLatin1String("--plan")) {
            options.plan = true;
        } else if (a == QLatin1String("--only-changed")) {
            options.onlyChanged = true;
        } else if (QString file; takesValue(args, i, "--watch", file)) {
            if (file.isEmpty())
                return usageError(QStringLiteral("--watch needs a project file"));
            options.project = file;
            options.watch = haveProcess = true;
        } else if (QString folder; takesValue(args, i, "--folder", folder)) {
            if (folder.isEmpty())
                return usageError(QStringLiteral("--folder needs a folder"));
            options.folders.append(folder);
        } else if (a == QLatin1String("--subfolders")) {
            options.subfolders = true;
        } else if (QString text; takesValue(args, i, "--interval", text)) {
            bool ok = false;
            const double seconds = text.toDouble(&ok);
            if (!ok || !(seconds >= 0.05) || seconds > 86400)
                return usageError(
                    QStringLiteral("--interval needs seconds from 0.05 to 86400, not \"%1\"")
                        .arg(text));
            options.interval = std::chrono::milliseconds(std::lround(seconds * 1000));
        } else if (QString file; takesValue(args, i, "--report", file)) {
            if (file.isEmpty())
                return usageError(QStringLiteral("--report needs a file"));
            options.report = file;
        } else if (QString file; takesValue(args, i, "--resume", file)) {
            if (file.isEmpty())
                return usageError(QStringLiteral("--resume needs a report file"));
            options.resume = file;
        } else if (QString text; takesValue(args, i, "--shard", text)) {
            if (text.isEmpty())
                return usageError(QStringLiteral("--shard needs K/N"));
            const Result<std::pair<int, int>> shard = parseShard(text);
            if (!shard)
                return usageError(shard.reason());
            options.shard = shard->first;
            options.shards = shard->second;
        } else if (a == QLatin1String("--no-splash")) {
            // a window option; harmless here
        } else {
            return usageError(QStringLiteral("unexpected argument \"%1\"").arg(a));
        }
    }
    if (!haveProcess || options.project.isEmpty())
        return usageError(QStringLiteral("--process needs a project file"));
    if (options.watch
        && (options.plan || options.shards > 0 || !options.resume.isEmpty()
            || (options.overwrite == OverwriteMode::Ask && options.overwriteGiven)))
        return usageError(QStringLiteral(
            "--watch goes with --folder, --subfolders, --interval, --overwrite=yes-all or "
            "skip-all, --report and --quiet"));
    if (!options.watch
        && (!options.folders.isEmpty() || options.subfolders || options.interval.count() != 1000))
        return usageError(QStringLiteral("--folder, --subfolders and --interval go with --watch"));
    return runProject(options, wrapWorkers);
}

} // namespace kelbrin::cli
