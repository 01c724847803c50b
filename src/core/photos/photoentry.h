#pragma once
#include <QString>

namespace kelbrin {

// One row of the photo grid. The cell texts are held without the leading
// blanks the grid shows them with.
struct PhotoEntry {
    QString name;    // base name up to the first dot
    QString format;  // the extension in upper case, e.g. "JPG", "JPEG"
    QString status;  // "0 %", "100 %", "skip", "fail"
    QString path;    // the full path
    QString statusReason;  // why the last run failed on it (the Status cell's tooltip)

    static PhotoEntry fromPath(const QString& path);

    friend bool operator==(const PhotoEntry&, const PhotoEntry&) = default;
};

}  // namespace kelbrin
