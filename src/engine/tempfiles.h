#pragma once
// The hidden temporary files outputs are written into before they are put in
// place: ".kbtmp-<host>-<process>-<random><extension>" beside the output,
// short whatever the output's name (so a name near the file system's limit
// still has a temporary one). The host and the process in the name tell a file
// left behind by a program that is gone (killed, or a machine that went down)
// from one that another run, perhaps on another machine sharing the folder,
// is still writing.
#include "engine/image.h"

#include <ctime>
#include <string>

namespace kelbrin::engine {

// A new empty temporary file beside `target`: its path, or the reason none
// can be made.
Result<std::string> createTemporaryBeside(const std::string& target);

// Whether a file name has the pattern of these temporary files.
bool isTemporaryName(const std::string& fileName);

// Removes the temporary files in `folder` left behind by programs that are
// over: modified before `runStart`, and either made by a process of this
// machine that no longer exists or a day older than `runStart`. Returns how
// many were removed.
int removeStaleTemporaries(const std::string& folder, std::time_t runStart);

} // namespace kelbrin::engine
