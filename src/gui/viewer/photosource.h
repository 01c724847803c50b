#pragma once
// Opens a photo for the previews of the windows: its full size, its page count
// and a rendering no larger than the display needs, plus the file facts shown
// beside it. This is the one place the GUI decodes photos itself; it reads
// through libvips until the engine's loaders take over.
//
// Blocking and thread-safe: call it from a worker (PreviewLoader does), never
// from the GUI thread for a file of unknown size.
#include <QDateTime>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

namespace kelbrin::gui {

// PDF pages are rendered at this resolution, for sizes and previews alike.
inline constexpr double kPdfPreviewDpi = 110.0;

struct PhotoPreview {
    bool opened = false; // the photo could be decoded
    QString error; // why not, when it could not
    QImage image; // RGB888 rendering that fits maxSize (never enlarged)
    QSize fullSize; // the full image size in pixels (a PDF page at 110 dpi)
    int pageCount = 0;

    bool fileExists = false;
    qint64 fileSize = 0;
    QDateTime lastModified;
};

// Opens page `page` (0-based) of the photo at `path`. An empty maxSize reads the
// header only (no image). PDF pages come flattened on white; every rendering
// is 8-bit sRGB without alpha.
PhotoPreview loadPreview(const QString& path, int page, const QSize& maxSize);

} // namespace kelbrin::gui

Q_DECLARE_METATYPE(kelbrin::gui::PhotoPreview)
