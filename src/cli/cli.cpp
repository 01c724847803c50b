#include "cli/cli.h"

#include "core/app/appinfo.h"
#include "core/imaging/batch.h"
#include "core/imaging/startup.h"
#include "core/ini/mdini.h"
#include "core/process/processingrun.h"
#include "core/process/progress.h"
#include "core/project/projectfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

namespace kelbrin::cli {

namespace {

const char* const kUsage
    = "Usage: kelbrin [PROJECT.kbpj]\n"
      "       kelbrin --process PROJECT.kbpj [--overwrite=ask|yes-all|skip-all] [--quiet]\n"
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
      "                      source read \"<source> (page 2/3): ...\"). Progress goes\n"
      "                      to standard error. Ctrl+C cancels after the photo in\n"
      "                      hand. Opening the output folder and the notify sound\n"
      "                      are not done in this mode.\n"
      "  --overwrite=MODE    what to do when an output file already exists and the\n"
      "                      project asks to be prompted (\"Prompt to replace\n"
      "                      existing files\"): \"ask\" (the default) asks on the\n"
      "                      terminal, and skips when standard input is not a\n"
      "                      terminal; \"yes-all\" replaces every existing file;\n"
      "                      \"skip-all\" keeps every existing file. Without the\n"
      "                      prompt option in the project, files are replaced.\n"
      "  --quiet             no progress on standard error.\n"
      "  --no-splash         start the window without the splash screen.\n"
      "  --help              show this text.\n"
      "  --version           show the version.\n"
      "\n"
      "Exit status: 0 when every photo was saved; 1 when any photo was skipped or\n"
      "failed, the run was aborted or cancelled, or the output folder cannot be\n"
      "made; 2 for a bad command line or a project that cannot be read.\n";

enum class OverwriteMode { Ask, YesAll, SkipAll };

struct Options {
    QString project;
    OverwriteMode overwrite = OverwriteMode::Ask;
    bool quiet = false;
};

bool is(const char* arg, const char* name)
{
    return std::strcmp(arg, name) == 0;
}

// The run in progress, for Ctrl+C.
std::atomic<ProcessingRun*> g_run { nullptr };

void onInterrupt(int)
{
    if (ProcessingRun* run = g_run.load())
        run->cancel();
}

class TerminalResolver : public OverwriteResolver {
public:
    TerminalResolver(OverwriteMode mode, QMutex& outputMutex)
        : m_mode(mode)
        , m_mutex(outputMutex)
    {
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

class ConsoleObserver : public RunObserver {
public:
    ConsoleObserver(bool quiet, QMutex& outputMutex)
        : m_quiet(quiet)
        , m_mutex(outputMutex)
    {
    }

    void pageDone(
        int, const QString& source, int page, const QString& status, const QString& reason) override
    {
        QString line = source;
        if (page > 0)
            line += QStringLiteral(" (page %1)").arg(page);
        line += QStringLiteral(": ") + status;
        if (!reason.isEmpty())
            line += QStringLiteral(": ") + reason;
        QMutexLocker lock(&m_mutex);
        std::cout << line.toStdString() << std::endl;
    }

    void progress(int done, int total) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_quiet || total == 0 || done == m_lastDone)
            return;
        m_lastDone = done;
        std::cerr << kelbrin::progressCountText(done, total).toStdString() << "  "
                  << kelbrin::progressPercentText(done, total).toStdString() << std::endl;
    }

    void statusText(const QString& text) override
    {
        if (m_quiet || !text.endsWith(QLatin1Char('.'))
            || !text.startsWith(QLatin1String("Status: C")))
            return;
        QMutexLocker lock(&m_mutex);
        std::cerr << text.toStdString() << std::endl; // "Status: Completed." / "Status: Cancelled."
    }

private:
    bool m_quiet;
    QMutex& m_mutex;
    int m_lastDone = -1;
};

int usageError(const QString& message)
{
    std::cerr << "kelbrin: " << message.toStdString() << "\n"
              << "Try 'kelbrin --help'.\n";
    return 2;
}

int runProject(const Options& options, const WorkerWrapper& wrapWorkers)
{
    // a batch of JPEGs never needs the engine's format modules: they are
    // loaded by the first photo of another kind
    if (const Outcome started = imaging::startEngine("kelbrin", true); !started) {
        std::cerr << "kelbrin: the imaging engine could not start: "
                  << started.reason().toStdString() << "\n";
        return 2;
    }
    mdINI::setMissingFileHandler([](const QString& title, const QString& text) {
        std::cerr << "kelbrin: " << title.toStdString() << ": "
                  << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString()
                  << "\n";
    });

    const QString path = QFileInfo(options.project).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        std::cerr << "kelbrin: " << options.project.toStdString() << ": no such project file\n";
        return 2;
    }
    Job job;
    job.settings = JobSettings::startupDefaults(QDir::homePath() + QStringLiteral("/Kelbrin"));
    const ProjectReadResult read = ReadProjectFile(path, job);
    if (!read.complete) {
        std::cerr << "kelbrin: " << options.project.toStdString() << ": the project cannot be read"
                  << (read.stoppedAt.isEmpty() ? std::string()
                                               : " (at " + read.stoppedAt.toStdString() + ")")
                  << "\n";
        return 2;
    }
    if (job.photos.isEmpty()) {
        std::cerr << "kelbrin: the project has no photos to process\n";
        return 1;
    }
    if (const Outcome folder = prepareOutputFolder(job.settings); !folder) {
        std::cerr << "kelbrin: " << folder.reason().toStdString() << "\n";
        return 1;
    }

    QMutex outputMutex;
    TerminalResolver resolver(options.overwrite, outputMutex);
    ConsoleObserver observer(options.quiet, outputMutex);
    const imaging::BatchSetup batch;
    RunServices services;
    batch.fill(services);
    if (wrapWorkers)
        services.workers = wrapWorkers(services.workers);
    services.resolver = &resolver;
    services.observer = &observer;

    ProcessingRun run(job, services);
    g_run = &run;
    std::signal(SIGINT, onInterrupt);
    const RunSummary summary = run.PhotoProcessingNow();
    std::signal(SIGINT, SIG_DFL);
    g_run = nullptr;
    return summary.failed == 0 && summary.skipped == 0 && !summary.cancelled ? 0 : 1;
}

} // namespace

bool wantsCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (is(argv[i], "--help") || is(argv[i], "-h") || is(argv[i], "--version")
            || is(argv[i], "--process") || std::strncmp(argv[i], "--process=", 10) == 0)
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
        } else if (a == QLatin1String("--quiet")) {
            options.quiet = true;
        } else if (a == QLatin1String("--no-splash")) {
            // a window option; harmless here
        } else {
            return usageError(QStringLiteral("unexpected argument \"%1\"").arg(a));
        }
    }
    if (!haveProcess || options.project.isEmpty())
        return usageError(QStringLiteral("--process needs a project file"));
    return runProject(options, wrapWorkers);
}

} // namespace kelbrin::cli
