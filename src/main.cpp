// The kelbrin command: runs a project without a window (--process, --watch,
// --help, --version) or hands its process over to the window's program.
//
// The window lives in an executable of its own (kelbrin-window), so that a
// command-line run, a shard or a watch folder's run loads none of the widget
// libraries and pays only for what a batch uses.
#include "cli/cli.h"
#include "common/largepages.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Replaces this process with the window's program, with the same arguments
// (argv[0] too, which the desktop matches the window by) and large pages for
// its photos; returns only when it could not be started.
int startWindow(char** argv)
{
    kelbrin::largepages::askBeforeExec();
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path folder = ec ? fs::current_path(ec) : exe.parent_path();
    // installed: in the package's own folder; a build tree: beside this one
    const fs::path candidates[]
        = { (folder / KELBRIN_WINDOW_FOLDER / "kelbrin-window").lexically_normal(),
              folder / "kelbrin-window" };
    for (const fs::path& candidate : candidates) {
        ::execv(candidate.c_str(), argv);
        if (errno != ENOENT) {
            std::cerr << "kelbrin: cannot start the window (" << candidate.string()
                      << "): " << std::strerror(errno) << "\n";
            return 1;
        }
    }
    std::cerr << "kelbrin: the window is not installed (looked for " << candidates[0].string()
              << ")\n"
              << "Run a project without it: kelbrin --process PROJECT.kbpj\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // the command line starts the engine itself, as a batch needs it
    if (kelbrin::cli::wantsCommandLine(argc, argv))
        return kelbrin::cli::run(argc, argv);
    return startWindow(argv);
}
