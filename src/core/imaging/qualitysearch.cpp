#include "core/imaging/qualitysearch.h"

#include <algorithm>

namespace kelbrin::imaging {

std::optional<QualitySearch> searchQuality(
    int highest, int guess, const std::function<std::optional<bool>(int)>& fits)
{
    highest = std::max(1, highest);
    int fitting = 0; // the highest quality known to fit; 0: none yet
    int over = highest + 1; // the lowest known not to fit
    int tries = 0;
    const auto test = [&](int q) {
        ++tries;
        const std::optional<bool> result = fits(q);
        if (result)
            (*result ? fitting : over) = q;
        return result.has_value();
    };
    if (!test(std::clamp(guess, 1, highest)))
        return std::nullopt;
    // gallop away from the guess until the answer is bracketed
    for (int step = 4; fitting > 0 && over == highest + 1 && fitting < highest; step *= 2)
        if (!test(std::min(highest, fitting + step)))
            return std::nullopt;
    // from the top (no earlier answer), halving finds it sooner than galloping
    const bool fromTheTop = std::clamp(guess, 1, highest) == highest;
    for (int step = 4; !fromTheTop && fitting == 0 && over > 1; step *= 2)
        if (!test(std::max(1, over - step)))
            return std::nullopt;
    while (over - fitting > 1)
        if (!test((fitting + over) / 2))
            return std::nullopt;
    if (fitting == 0)
        return QualitySearch { 1, false, tries };
    return QualitySearch { fitting, true, tries };
}

} // namespace kelbrin::imaging
