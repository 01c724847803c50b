#pragma once
// Rounding of a double that may come from a setting or a file (a resolution,
// a size derived from a typed value) to an integer type: defined for every
// double. Converting a NaN, an infinity or a value beyond the type straight to
// an integer is undefined behaviour.
#include "engine/boundary.h"
#include <cmath>
#include <limits>

namespace kelbrin::engine {

// The nearest T, an exact half away from zero; the nearest end of T's range
// for a value beyond it, 0 for NaN.
template<class T> T roundedTo(double value)
{
    if (std::isnan(value))
        return 0;
    const double whole = std::round(value);
    if (whole <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    // T's largest value as a double may round up to one past it: compare
    // against that power of two
    if (whole >= static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0)
        return std::numeric_limits<T>::max();
    return static_cast<T>(whole);
}

} // namespace kelbrin::engine
