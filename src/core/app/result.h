#pragma once
// The outcome of a step of the headless system that can fail (see
// common/result.h), with its sentence in QString: carried up to the windows
// and the command line.
#include "common/result.h"

#include <QString>

namespace kelbrin {

template<class T = void> using Result = BasicResult<T, QString>;
using Outcome = Result<void>;

} // namespace kelbrin
