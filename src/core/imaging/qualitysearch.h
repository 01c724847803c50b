#pragma once
// The highest quality whose file fits a size limit, found with few encodes.
//
// A file grows with its quality (nearly always; where it does not, the answer
// is still a quality that was tried and fitted). The search starts at a
// guess, usually the answer of the photo before (photos of one batch are
// alike), gallops up or down by 4, 8, 16 ... until the answer lies between
// a quality that fits and one that does not, and halves that interval. A
// search without an earlier answer starts at the top and halves at once.
#include <functional>
#include <optional>

namespace kelbrin::imaging {

struct QualitySearch {
    int quality = 0; // the highest that fits; the lowest when none does
    bool fits = false; // false: even the lowest quality is over the limit
    int tries = 0; // encodes made
};

// `fits(q)` encodes at quality q (1 .. highest) and tells whether the file
// fits, or nothing when the encode failed: the search then stops and returns
// nothing. `guess` is clamped to 1 .. highest.
std::optional<QualitySearch> searchQuality(
    int highest, int guess, const std::function<std::optional<bool>(int quality)>& fits);

} // namespace kelbrin::imaging
