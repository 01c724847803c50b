/*
 * Implements the panel base, which only sets its object name, and the two readers of an entry's
 * value-string fields, which are numbered from 1.
 */
#include "gui/editor/settingspanel.h"

#include <cmath>
#include <limits>

namespace kelbrin::gui::editor {

SettingsPanel::SettingsPanel(const char* objectName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(objectName));
}

std::optional<int> fieldFloor(const QStringList& fields, int field)
{
    // Field 0 and negative numbers lie outside as well.
    if (field < 1 || field > fields.size())
        return std::nullopt;
    bool ok = false;
    const double number = fields[field - 1].trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    const double floored = std::floor(number);
    // A value past the int range, such as "1e12", gives nothing rather than an overflowing cast.
    if (floored < double(std::numeric_limits<int>::min())
        || floored > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(floored);
}

QString fieldText(const QStringList& fields, int field)
{
    return field >= 1 && field <= fields.size() ? fields[field - 1] : QString();
}

} // namespace kelbrin::gui::editor
