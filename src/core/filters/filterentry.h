#pragma once
#include <QString>

#include <optional>

namespace kelbrin {

// One entry of the filter chain.
struct FilterEntry {
    QString displayName; // one catalogue display name
    QString value; // the settings in the layout of the kind
    bool ticked = true; // only ticked entries are applied

    friend bool operator==(const FilterEntry&, const FilterEntry&) = default;
};

// The project file's form of an entry: "name:True:value" (or False).
QString toFilterLine(const FilterEntry& entry);
// Splits a filter line at its first two colons; the value keeps any further
// colons. The entry is unticked exactly when the flag reads "FALSE" ignoring
// case. Nothing when the line has fewer than two colons.
std::optional<FilterEntry> parseFilterLine(const QString& line);

// Where the entries are stored (projects and chain presets alike): section
// "Filters", keys "0lstFilter", "1lstFilter" ... and an empty key after the last.
inline const QString kFilterSection = QStringLiteral("Filters");
QString filterLineKey(int index);

} // namespace kelbrin
