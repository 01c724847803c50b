#pragma once
// Pictures of widgets saved to files and read back, for the screenshot tests.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kelbrin::test {

// Saves a picture of `widget` to `path` (the format follows the extension) and
// reads the file back. Returns what is wrong with it, or an empty string when
// it holds a picture of the widget's size in more than one colour.
inline QString saveWidgetPicture(QWidget* widget, const QString& path)
{
    if (!widget->grab().save(path))
        return QStringLiteral("cannot write %1").arg(path);
    const QImage written(path);
    if (written.isNull())
        return QStringLiteral("cannot read %1 back").arg(path);
    const QSize expected = widget->size() * widget->devicePixelRatio();
    if (written.size() != expected)
        return QStringLiteral("%1 measures %2 x %3, its widget %4 x %5")
            .arg(path)
            .arg(written.width())
            .arg(written.height())
            .arg(expected.width())
            .arg(expected.height());
    const QImage rgb = written.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (line[x] != first)
                return {};
        }
    }
    return QStringLiteral("%1 is a single colour").arg(path);
}

} // namespace kelbrin::test
