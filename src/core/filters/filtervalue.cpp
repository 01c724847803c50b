/*
 * Reads a filter value string by its layout: it splits at ";", rejoins surplus pieces of a
 * watermark path or text, and checks that every required numeric field parses. The accessors then
 * read fields numbered from 1 and fall back to empty, 0 or false.
 */
#include "core/filters/filtervalue.h"

#include "core/app/numbers.h"

#include <algorithm>
#include <cmath>

namespace kelbrin {

namespace {

bool isPositionWord(const QString& field)
{
    const auto words = positionWords();
    return std::any_of(
        words.begin(), words.end(), [&](const char* word) { return field == QLatin1String(word); });
}

} // namespace

RgbComponents splitColour(qint64 colour)
{
    if (colour < 0 || colour > 16777215)
        return {};
    // 65793 = 65536 + 256 + 1 gives red 1, green 1, blue 1.
    return { static_cast<qint16>(colour % 256), static_cast<qint16>((colour / 256) % 256),
        static_cast<qint16>((colour / 65536) % 256) };
}

std::optional<FilterValue> FilterValue::parse(ValueLayout layout, const QString& value)
{
    const LayoutSpec& spec = layoutSpec(layout);
    QStringList fields = value.split(QLatin1Char(';'));
    const int expected = static_cast<int>(spec.fields.size());

    // A path or text field may itself hold ";" (a file name on a system that
    // allows it, a hand-edited text): the surplus fields belong to that field.
    // The position word tells where the fields after it begin, as the optional
    // fields at the end may or may not be there.
    if (layout == ValueLayout::WatermarkImage || layout == ValueLayout::WatermarkText) {
        // This is the zero-based index the position word has when the path or text holds no ";".
        const int positionField = layout == ValueLayout::WatermarkImage ? 2 : 7;
        // With no position word after the path or text, every field beyond the layout's count is
        // taken as surplus.
        int surplus = static_cast<int>(fields.size()) - expected;
        // The search runs from the end, so the last position word after that field decides. For an
        // image with fields "a;b;c;<word>;…", the word sits at 3, the surplus is 1, and "a;b"
        // becomes field 0.
        for (int i = static_cast<int>(fields.size()) - 1; i > positionField; --i) {
            if (isPositionWord(fields[i])) {
                surplus = i - positionField;
                break;
            }
        }
        if (surplus > 0) {
            const QString joined = fields.mid(0, surplus + 1).join(QLatin1Char(';'));
            fields = QStringList { joined } + fields.mid(surplus + 1);
        }
    }

    // Only required fields must be present; trailing optional ones may be missing.
    if (fields.size() < spec.requiredFields())
        return std::nullopt;
    for (int i = 0; i < spec.requiredFields(); ++i) {
        const FieldType type = spec.fields[i].type;
        const bool numeric
            = type == FieldType::Number || type == FieldType::Check || type == FieldType::Colour;
        if (numeric && !truncatedNumber(fields[i]))
            return std::nullopt;
    }
    FilterValue result;
    result.m_layout = layout;
    result.m_fields = std::move(fields);
    return result;
}

QString FilterValue::text(int field) const
{
    // Field 0, a negative field or one past count() gives an empty string.
    return field >= 1 && field <= count() ? m_fields[field - 1] : QString();
}

int FilterValue::number(int field) const
{
    return truncatedNumber(text(field)).value_or(0);
}

double FilterValue::real(int field) const
{
    bool ok = false;
    const double v = text(field).trimmed().toDouble(&ok);
    // Infinity and NaN parse but are read as 0.
    return ok && std::isfinite(v) ? v : 0.0;
}

int FilterValue::clamped(int field) const
{
    const LayoutSpec& spec = layoutSpec(m_layout);
    const int n = number(field);
    // A field beyond the layout's spec is returned unclamped.
    if (field < 1 || field > static_cast<int>(spec.fields.size()))
        return n;
    const FieldSpec& f = spec.fields[field - 1];
    return std::clamp(n, f.min, f.max);
}

bool FilterValue::boolean(int field) const
{
    return text(field).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

} // namespace kelbrin
