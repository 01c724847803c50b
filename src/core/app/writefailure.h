#pragma once
// The kind of a failed write, from the file system's answer.
#include "core/app/result.h"

namespace kelbrin {

// By its errno: what a full disk or quota, an I/O error or a network folder
// that went away gives may pass; anything else (a read-only folder, a name
// too long) will not by trying again.
FailureKind writeFailureKind(int error);

} // namespace kelbrin
