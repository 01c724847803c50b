#include "cli/cli.h"

#include "core/app/appinfo.h"
#include "engine/engine.h"

#include <QCoreApplication>
#include <QString>
#include <QTextStream>

#include <cstring>

namespace kelbrin::cli {

namespace {

const char* const kUsage =
    "Usage: kelbrin [PROJECT.kbpj]\n"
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
    "                      \"<source>: fail: <reason>\"); progress goes to standard\n"
    "                      error.\n"
    "  --overwrite=MODE    what to do when an output file already exists and the\n"
    "                      project asks to be prompted: \"ask\" (the default) asks on\n"
    "                      the terminal, or skips when standard input is not a\n"
    "                      terminal; \"yes-all\" replaces every existing file;\n"
    "                      \"skip-all\" keeps every existing file.\n"
    "  --quiet             no progress on standard error.\n"
    "  --no-splash         start the window without the splash screen.\n"
    "  --help              show this text.\n"
    "  --version           show the version.\n"
    "\n"
    "Exit status: 0 when every photo was saved; 1 when any photo was skipped or\n"
    "failed, or the run was aborted; 2 for a bad command line or a project that\n"
    "cannot be read.\n";

bool is(const char* arg, const char* name) { return std::strcmp(arg, name) == 0; }

}  // namespace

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
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << kUsage;
        return 0;
    }
    if (args.contains(QStringLiteral("--version"))) {
        out << "kelbrin " << KELBRIN_VERSION << " (libvips "
            << QString::fromStdString(engine::libraryVersion()) << ", Qt " << qVersion() << ")\n";
        return 0;
    }
    err << "kelbrin: the batch run is not available in this build\n";
    return 2;
}

}  // namespace kelbrin::cli
