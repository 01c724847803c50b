/*
 * Converts chain entries to and from the "name:flag:value" line form and builds each entry's
 * storage key.
 */
#include "core/filters/filterentry.h"

namespace kelbrin {

QString toFilterLine(const FilterEntry& entry)
{
    return entry.displayName + QLatin1Char(':')
        + (entry.ticked ? QStringLiteral("True") : QStringLiteral("False")) + QLatin1Char(':')
        + entry.value;
}

std::optional<FilterEntry> parseFilterLine(const QString& line)
{
    const qsizetype first = line.indexOf(QLatin1Char(':'));
    if (first < 0)
        return std::nullopt;
    const qsizetype second = line.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0)
        return std::nullopt;
    FilterEntry entry;
    entry.displayName = line.left(first);
    const QString flag = line.mid(first + 1, second - first - 1);
    // Only "false" in any case unticks; an empty flag or any other word ticks.
    entry.ticked = flag.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0;
    // "A:True:x:y" gives the value "x:y".
    entry.value = line.mid(second + 1);
    return entry;
}

QString filterLineKey(int index)
{
    // Index 3 gives "3lstFilter".
    return QString::number(index) + QStringLiteral("lstFilter");
}

} // namespace kelbrin
