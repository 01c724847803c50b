#pragma once
#include <QString>

#include <optional>

namespace kelbrin {

// Reads a decimal number from a settings text and truncates it towards minus
// infinity ("7" -> 7, "7.9" -> 7, "-0.5" -> -1, "1e3" -> 1000). Blanks around
// the number are allowed. Returns nothing for an empty or non-numeric text, and
// clamps values beyond the range of int to its ends.
std::optional<int> truncatedNumber(const QString& text);

} // namespace kelbrin
