#pragma once
#include <QString>

#include <optional>

namespace kelbrin {

// Reads a decimal number from a settings text and truncates it towards minus
// infinity ("7" -> 7, "7.9" -> 7, "-0.5" -> -1, "1e3" -> 1000). Blanks around
// the number are allowed. Returns nothing for an empty or non-numeric text, and
// clamps values beyond the range of int to its ends.
std::optional<int> truncatedNumber(const QString& text);

// Rounding of any double, the sizes and positions read from settings above
// all: a value beyond the range of the result gives the nearest end of it
// (1e19 gives the largest, -inf the smallest) and NaN gives 0. Converting
// such a double straight to an integer is undefined behaviour; on this
// processor it gave the smallest value, so a crop 1e19 wide became a sliver.

// Rounds to the nearest integer, an exact half to the even neighbour.
long long roundHalfToEven(double value);

enum class Ties { AwayFromZero, ToEven };

// Rounds to the nearest int, an exact half away from zero (as std::lround) or
// to the even neighbour.
int roundedInt(double value, Ties ties = Ties::AwayFromZero);

} // namespace kelbrin
