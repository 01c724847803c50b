#pragma once
// The hidden temporary files outputs are written into before they are put in
// place: ".kbtmp-<owner>-<random><extension>" beside the output, short
// whatever the output's name (so a name near the file system's limit still has
// a temporary one). <owner> is a random tag of this process.
//
// Whose temporary file is it, and is its writer still there? Process numbers
// cannot tell: a writer in another PID namespace (a container) or on another
// machine sharing the folder has a number that means nothing here. So before
// its first temporary file in a folder, a process makes ".kbtmp-<owner>.lock"
// there and holds an advisory lock (flock) on it for as long as it may have
// temporary files in that folder. A lock file whose lock can be taken belongs
// to a process that is gone, and so do its temporary files. The lock is on the
// folder's lock file, not on each temporary file, because a saver writes into a
// temporary file of its own and renames it over the staged one.
#include "engine/boundary.h"
#include "engine/image.h"

#include <ctime>
#include <string>

namespace kelbrin::engine {

// While any TemporaryFilesInUse lives, this process keeps the lock files of
// the folders it made temporary files in; when the last one ends, it removes
// them (its temporary files must be gone by then). A processing run holds one
// for its whole length. Any thread.
class TemporaryFilesInUse {
public:
    TemporaryFilesInUse();
    ~TemporaryFilesInUse();
    TemporaryFilesInUse(const TemporaryFilesInUse&) = delete;
    TemporaryFilesInUse& operator=(const TemporaryFilesInUse&) = delete;
};

// A new empty temporary file beside `target`: its path, or the reason none
// can be made. The folder's lock file is made and locked first.
Result<std::string> createTemporaryBeside(const std::string& target);

// Whether a file name has the pattern of these temporary files (also the
// pattern earlier versions used: ".kbtmp-<host>-<process>-<random>").
bool isTemporaryName(const std::string& fileName);

// This process's owner tag: 16 hex digits.
const std::string& temporaryOwnerTag();

// Removes the temporary files in `folder` left behind by programs that are
// over, never one modified at or after `runStart`: those whose owner's lock
// file can be locked (with that lock file), and, where the lock file is
// missing or the file system has no working locks, those a day older than
// `runStart`. Returns how many temporary files were removed.
int removeStaleTemporaries(const std::string& folder, std::time_t runStart);

} // namespace kelbrin::engine
