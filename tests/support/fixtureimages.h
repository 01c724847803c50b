#pragma once
// Small fixture images made at test time.
#include <QSize>
#include <QSizeF>
#include <QString>

namespace kelbrin::test {

// Writes an RGB image of the given size (a colour ramp, so it is not blank) in
// the format the file name's extension says; false on failure.
bool writeTestImage(const QString& path, const QSize& size);

// Writes a PDF whose `pages` pages measure `pointSize` (1/72 inch units) and
// carry a filled rectangle.
bool writeTestPdf(const QString& path, const QSizeF& pointSize, int pages = 1);

} // namespace kelbrin::test
