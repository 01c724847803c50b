#pragma once
// Opens a photo for the photo page: its full size, its page count and a
// rendering no larger than the display needs (through the imaging boundary,
// as the run opens it), plus the file facts shown beside it.
//
// Blocking and thread-safe: call it from a worker (PreviewLoader does), never
// from the GUI thread for a file of unknown size.
#include <QDateTime>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

namespace kelbrin::gui {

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
