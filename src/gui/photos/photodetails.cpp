/*
 * Builds the photo page's detail texts: a byte count as kilobytes without trailing zeros, and a
 * time stamp in local short form.
 */
#include "gui/photos/photodetails.h"

namespace kelbrin::gui {

QString formatSizeInKB(qint64 bytes, const QLocale& locale)
{
    QLocale plain = locale;
    // No group separator, so 2 MB reads "2048", not "2,048".
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(double(bytes) / 1024.0, 'f', 2);
    const QString separator = plain.decimalPoint();
    if (text.contains(separator)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(separator))
            text.chop(separator.size());
    }
    return text;
}

QString formatLastModified(const QDateTime& time, const QLocale& locale)
{
    if (!time.isValid())
        return {};
    return locale.toString(time.toLocalTime(), QLocale::ShortFormat);
}

} // namespace kelbrin::gui
