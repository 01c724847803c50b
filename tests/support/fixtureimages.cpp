/*
 * Writes two kinds of small test fixture to disk: a colour-ramp raster through libvips, and a PDF
 * built byte by byte. The PDF writer first builds every object body. The catalogue is object 1,
 * the page tree is object 2, and each page adds a page object and a content object in pairs from
 * 3. It then joins the objects while recording their byte offsets for the cross-reference table.
 */
#include "support/fixtureimages.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vips/vips8>

namespace kelbrin::test {

bool writeTestImage(const QString& path, const QSize& size)
{
    // The parent folder is created first so that a nested fixture path can be written; a libvips
    // failure is caught and its error buffer cleared before returning false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        using vips::VImage;
        const VImage x = VImage::xyz(size.width(), size.height()).extract_band(0);
        const VImage y = VImage::xyz(size.width(), size.height()).extract_band(1);
        // std::max keeps the divisor at least 1, so a one-pixel-wide image does not divide by
        // zero; for width 256 the scale is exactly 1.0, so red runs 0..255.
        VImage red = x * (255.0 / std::max(1, size.width() - 1));
        VImage green = y * (255.0 / std::max(1, size.height() - 1));
        VImage blue = (x + y) * (255.0 / std::max(1, size.width() + size.height() - 2));
        VImage rgb = red.bandjoin({ green, blue }).cast(VIPS_FORMAT_UCHAR);
        rgb = rgb.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        rgb.write_to_file(QFile::encodeName(path).constData());
        return true;
    } catch (const vips::VError&) {
        vips_error_clear();
        return false;
    }
}

bool writeTestPdf(const QString& path, const QSizeF& pointSize, int pages)
{
    // A hand-made PDF: catalogue, page tree, and per page a page object and
    // a content stream that fills a rectangle.
    QList<QByteArray> objects;
    // Page i is object 3+2i and its content stream is 3+2i+1; with two pages the kids read "3 0 R
    // 5 0 R ".
    const int firstPage = 3;
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(firstPage + 2 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    const QByteArray w = QByteArray::number(pointSize.width());
    const QByteArray h = QByteArray::number(pointSize.height());
    for (int i = 0; i < pages; ++i) {
        const QByteArray content = "0.2 0.4 0.8 rg 10 10 "
            + QByteArray::number(pointSize.width() / 2) + " "
            + QByteArray::number(pointSize.height() / 2) + " re f";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Contents "
                + QByteArray::number(firstPage + 2 * i + 1) + " 0 R >>";
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                + "\nendstream";
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Each offset is taken before the object is appended, so it points at that object's "N 0
        // obj" line.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has objects.size()+1 entries because it opens with the free entry for object 0;
    // offsets are zero-padded to ten digits to fill the fixed-width entries.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return writeFile(path, pdf);
}

} // namespace kelbrin::test
