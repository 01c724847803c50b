#include "core/app/numbers.h"

#include <cmath>
#include <limits>

namespace kelbrin {

namespace {

// The integer T nearest to a value already rounded to a whole number: the
// ends of T's range beyond them, 0 for NaN.
template<class T> T heldTo(double whole)
{
    if (std::isnan(whole))
        return 0;
    // The ends of T as doubles: -2^(n-1) is exact, 2^(n-1) - 1 rounds up to
    // 2^(n-1), which is already out of range.
    constexpr double below = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double above = -below;
    if (whole <= below)
        return std::numeric_limits<T>::min();
    if (whole >= above)
        return std::numeric_limits<T>::max();
    return static_cast<T>(whole);
}

} // namespace

std::optional<int> truncatedNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || std::isnan(value))
        return std::nullopt;
    return heldTo<int>(std::floor(value));
}

namespace {

// The whole number nearest to `value`, an exact half to the even neighbour
// (independent of the processor's rounding mode).
double halfToEven(double value)
{
    const double floor = std::floor(value);
    const double diff = value - floor;
    double whole = floor;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0))
        whole += 1;
    return whole;
}

} // namespace

long long roundHalfToEven(double value)
{
    return heldTo<long long>(halfToEven(value));
}

int roundedInt(double value, Ties ties)
{
    return heldTo<int>(ties == Ties::ToEven ? halfToEven(value) : std::round(value));
}

} // namespace kelbrin
