#pragma once
// Texts of the photo page's detail labels.
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace kelbrin::gui {

// A file length in kilobytes with at most two decimals, no trailing zeros and
// the locale's decimal separator: 2048 -> "2", 1536 -> "1.5", 100 -> "0.1".
QString formatSizeInKB(qint64 bytes, const QLocale& locale = QLocale());

// A time stamp in the locale's short date and time format; "" for an invalid one.
QString formatLastModified(const QDateTime& time, const QLocale& locale = QLocale());

} // namespace kelbrin::gui
