#pragma once
// Reading the fields of a filter value string.
#include "core/filters/catalogue.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelbrin {

struct RgbComponents {
    qint16 red = 0;
    qint16 green = 0;
    qint16 blue = 0;
    friend bool operator==(const RgbComponents&, const RgbComponents&) = default;
};

// red = colour mod 256, green = (colour div 256) mod 256, blue = (colour div
// 65536) mod 256 for 0..16777215; any other value gives 0, 0, 0.
RgbComponents splitColour(qint64 colour);

// The fields of one value string, read by the layout of its kind. Fields are
// numbered from 1. Number, check-box and colour fields are decimal numbers
// truncated towards minus infinity.
class FilterValue {
public:
    // Nothing when the string has fewer fields than the appliers of the layout
    // read, or when one of those is not a number where a number is expected.
    static std::optional<FilterValue> parse(ValueLayout layout, const QString& value);

    int count() const { return static_cast<int>(m_fields.size()); }
    QString text(int field) const;
    // The number as written (truncated); 0 for a field that is not there.
    int number(int field) const;
    // The number as written, before truncation; 0 for a field that is not a number.
    double real(int field) const;
    // The number held to the field's range in the editor.
    int clamped(int field) const;
    // True when the text is "TRUE" ignoring case.
    bool boolean(int field) const;
    // True for a check-box field other than 0.
    bool checked(int field) const { return number(field) != 0; }
    RgbComponents colour(int field) const { return splitColour(number(field)); }

private:
    ValueLayout m_layout = ValueLayout::NoSettings;
    QStringList m_fields;
};

} // namespace kelbrin
