// Text and image drawing: the measured box is where the text lands, colours
// and anti-aliasing are honoured, coordinates are clipped, and odd input
// (unknown fonts, markup characters, broken UTF-8, very long texts) is drawn
// without failing.
#include "engine/effects/annotate.h"
#include "fixtures.h"
#include "support/testsupport.h"

#include <QRect>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <climits>
#include <set>
#include <string>
#include <strings.h>
#include <thread>

using namespace kelbrin::engine;
using namespace kelbrin::test::fx;

namespace {

// The shared 20-point font for the measuring helpers and most draws; the brace order is family,
// size, bold, italic, as draw_landsInTheMeasuredBox builds a Font from its bold and italic
// columns.
const Font sans { "DejaVu Sans", 20, false, false };

// The bounding box of the pixels that differ from the background colour.
QRect inkBox(const Image& image, const Image& background)
{
    // A pixel counts as ink when any band differs from the background: the band mean of the
    // absolute differences is zero only when every band matches, and the comparison turns the
    // result into a one-band mask.
    const VImage differs
        = (vipsOf(image).cast(VIPS_FORMAT_FLOAT) - vipsOf(background)).abs().bandmean() > 0.0;
    // The one-band mask holds one byte per pixel, row by row, so pixel (x, y) sits at y times the
    // width plus x.
    const std::vector<std::uint8_t> mask = bytes(Image(differs));
    // A default QRect is null, and uniting it with a 1 x 1 rectangle gives that rectangle, so the
    // box grows pixel by pixel; if no pixel differs it stays null.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (mask[size_t(y) * size_t(image.width()) + size_t(x)])
                box |= QRect(x, y, 1, 1);
    return box;
}

// The cast truncates, so a width of 87.9 would become 87; measure_isTheLayoutBox checks that
// widths come back as whole pixels, so nothing is lost here.
int measuredWidth(const std::string& text, const Font& font = sans)
{
    return int(measureTextWidth(text, font));
}

int measuredHeight(const std::string& text, const Font& font = sans)
{
    return int(measureTextHeight(text, font));
}

} // namespace

class AnnotateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void measure_isTheLayoutBox()
    {
        // The bounds are loose on purpose, so they hold for the 20-point font whatever substitute
        // the system supplies.
        const int w = measuredWidth("Kelbrin 2026"), h = measuredHeight("Kelbrin 2026");
        QVERIFY(w > 60 && w < 200);
        QVERIFY(h >= 20 && h < 40);
        // The height is the font's line height, whatever the letters.
        QCOMPARE(measuredHeight("a"), h);
        // A capital with a ring, a descender and a lowercase letter measure alike, so the height
        // comes from the font and not from the glyphs.
        QCOMPARE(measuredHeight("Ågj"), h);
        // Twice the text with a space between must measure more than one and a half times the
        // single width, which leaves room for spacing without asking for exactly double.
        QVERIFY(measuredWidth("Kelbrin 2026 Kelbrin 2026") > w * 3 / 2);
        // Bigger fonts measure bigger; bold is wider.
        QVERIFY(measuredWidth("Kelbrin", { "DejaVu Sans", 40, false, false })
            > measuredWidth("Kelbrin") * 3 / 2);
        // Only the bold flag differs between the two fonts, so the wider result can only come from
        // bold.
        QVERIFY(measuredWidth("Kelbrin", { "DejaVu Sans", 20, true, false })
            > measuredWidth("Kelbrin"));
        // Empty text measures zero, which drawing relies on when empty text must leave the page
        // unchanged.
        QCOMPARE(measuredWidth(""), 0);
        // The raw double equals its int-truncated copy only when it has no fraction, which shows
        // the width is in whole pixels.
        QCOMPARE(measureTextWidth("x", sans), double(measuredWidth("x"))); // whole pixels
    }

    void draw_landsInTheMeasuredBox_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("antiAlias");
        // Each row pairs a family with bold, italic and anti-alias settings; the last row names a
        // family that is only expected to be substituted.
        QTest::newRow("sans") << "DejaVu Sans" << false << false << true;
        QTest::newRow("sans bold") << "DejaVu Sans" << true << false << true;
        QTest::newRow("serif italic") << "Liberation Serif" << false << true << true;
        QTest::newRow("bold italic, no anti-alias") << "Liberation Sans" << true << true << false;
        QTest::newRow("Arial (substituted)") << "Arial" << false << false << true;
    }
    void draw_landsInTheMeasuredBox()
    {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, antiAlias);
        const Font font { family.toStdString(), 24, bold, italic };
        const std::string text = "Hello, Kelbrin 05.03.2009";
        const int w = measuredWidth(text, font), h = measuredHeight(text, font);
        // A black page with room to the right and below the draw origin, so the whole measured box
        // fits inside it.
        const Image page = solid(400, 100, { 0, 0, 0 });
        const Image drawn
            = ok(drawText(page, text, 30, 20, font, { 255, 255, 255, 255 }, antiAlias));
        QVERIFY(wellFormed(drawn));
        const QRect ink = inkBox(drawn, page);
        // The measured box placed at the draw origin: the ink is checked against it, which means
        // drawText treats x and y as the top-left of the layout box.
        const QRect box(30, 20, w, h);
        // The ink lies in the box (a slanted glyph may overhang a pixel or
        // two) and fills most of its width.
        QVERIFY2(box.adjusted(-3, 0, 3, 0).contains(ink),
            qPrintable(QString("ink %1,%2 %3x%4 box %5x%6")
                           .arg(ink.x())
                           .arg(ink.y())
                           .arg(ink.width())
                           .arg(ink.height())
                           .arg(w)
                           .arg(h)));
        // With a measured width of 300, for example, the ink must be wider than 270.
        QVERIFY(ink.width() > w * 9 / 10);
        QVERIFY(ink.height() > h / 2);
        // White text draws pure white where the glyphs are solid.
        QCOMPARE(vipsOf(drawn).max(), 255.0);
        // The comparison gives 255 only where red equals blue, so a minimum of 255 means every
        // pixel passes and the white text adds no tint.
        QCOMPARE((vipsOf(drawn)[0] == vipsOf(drawn)[2]).min(), 255.0);
    }

    void draw_antiAliasOffGivesOnlyTwoColours()
    {
        const Image page = solid(300, 60, { 10, 20, 30 });
        const Colour red { 250, 0, 0, 255 };
        // Counts the distinct colours in the drawn image; the page has no alpha, so the bytes come
        // in groups of three.
        auto colours = [&](bool antiAlias) {
            const Image drawn = ok(drawText(page, "Sharp edges", 5, 5, sans, red, antiAlias));
            std::set<std::vector<double>> seen;
            const auto data = bytes(drawn);
            // The bound stops before an incomplete last group.
            for (size_t i = 0; i + 2 < data.size(); i += 3)
                seen.insert({ double(data[i]), double(data[i + 1]), double(data[i + 2]) });
            return seen.size();
        };
        // Without anti-aliasing only the background and the text colour appear.
        QCOMPARE(colours(false), size_t(2));
        // With anti-aliasing the glyph edges add blended colours.
        QVERIFY(colours(true) > 2);
    }

    void draw_colourAndOpacity()
    {
        const Image page = solid(200, 60, { 0, 0, 0 });
        // A 40-point bold font with anti-alias off, so the glyph interiors are solid.
        const Image white = ok(drawText(
            page, "WWW", 0, 0, { "DejaVu Sans", 40, true, false }, { 255, 255, 255, 255 }, false));
        QCOMPARE(vipsOf(white).max(), 255.0);
        const Image faint = ok(drawText(
            page, "WWW", 0, 0, { "DejaVu Sans", 40, true, false }, { 255, 255, 255, 128 }, false));
        // Alpha 128 over a black page gives 255 × 128 / 255 = 128 at the brightest pixel.
        QCOMPARE(vipsOf(faint).max(), 128.0);
        // Alpha 0 leaves every pixel of the page as it was.
        QVERIFY(
            samePixels(ok(drawText(page, "WWW", 0, 0, sans, { 255, 255, 255, 0 }, true)), page));
        // On an image with alpha the text is opaque over a transparent page.
        const Image clear = solid(200, 60, { 0, 0, 0, 0 }, true);
        const Image over = ok(drawText(
            clear, "WWW", 0, 0, { "DejaVu Sans", 40, true, false }, { 255, 255, 255, 255 }, false));
        // The alpha band of the page is kept in the result.
        QCOMPARE(over.bands(), 4);
        // Where the text lies the alpha becomes 255, so the text is laid over the transparent page
        // rather than taking on its alpha.
        QCOMPARE(vipsOf(over)[3].max(), 255.0);
        QCOMPARE(vipsOf(over)[0].max(), 255.0);
    }

    void draw_clipsOutsideTheImage_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("visible");
        // The first three positions overlap the 200 x 50 page in part; the others lie far enough
        // away that no glyph can reach it, and the last row uses the extremes of int.
        QTest::newRow("negative x") << -40 << 10 << true;
        QTest::newRow("negative y") << 10 << -10 << true;
        QTest::newRow("past the right") << 190 << 10 << true;
        QTest::newRow("far left") << -5000 << 10 << false;
        QTest::newRow("far below") << 10 << 5000 << false;
        QTest::newRow("extreme") << INT_MIN << INT_MAX << false;
    }
    void draw_clipsOutsideTheImage()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, visible);
        const Image page = solid(200, 50, { 0, 0, 0 });
        const Image drawn
            = ok(drawText(page, "Clipped text", x, y, sans, { 255, 255, 0, 255 }, true));
        // The page size is kept wherever the text is placed.
        QCOMPARE(drawn.width(), 200);
        QCOMPARE(drawn.height(), 50);
        // Visible means at least one pixel changed.
        QCOMPARE(!samePixels(drawn, page), visible);
        if (visible)
            QVERIFY(QRect(0, 0, 200, 50).contains(inkBox(drawn, page)));
    }

    void draw_oddInputDrawsWithoutFailing()
    {
        const Image page = solid(300, 60, { 0, 0, 0 });
        // A family that does not exist falls back to a substitute.
        const Font missing { "No Such Font Family 12345", 20, true, true };
        // A width above 20 for eight letters shows that a substitute font did the measuring.
        QVERIFY(measureTextWidth("Fallback", missing) > 20);
        QVERIFY(!samePixels(
            ok(drawText(page, "Fallback", 0, 0, missing, { 255, 255, 255, 255 }, true)), page));
        // Markup characters are text, not markup.
        QVERIFY(measuredWidth("<b>x</b> & y") > measuredWidth("x & y"));
        QVERIFY(!samePixels(
            ok(drawText(page, "<span>&amp;", 0, 0, sans, { 255, 255, 255, 255 }, true)), page));
        // Broken UTF-8 is drawn with replacement characters.
        const std::string broken = "ab\xff\xfe cd\xc3";
        // The byte sequence still measures a positive width.
        QVERIFY(measuredWidth(broken) > 0);
        QVERIFY(wellFormed(ok(drawText(page, broken, 0, 0, sans, { 255, 255, 255, 255 }, true))));
        // Sizes outside reason are bounded; empty text draws nothing.
        QVERIFY(wellFormed(ok(drawText(
            page, "x", 0, 0, { "DejaVu Sans", 1e9, false, false }, { 255, 255, 255, 255 }, true))));
        QVERIFY(wellFormed(
            ok(drawText(page, "x", 0, 0, { "", -3, false, false }, { 255, 255, 255, 255 }, true))));
        // Empty text leaves the page unchanged.
        QVERIFY(samePixels(ok(drawText(page, "", 0, 0, sans, { 255, 255, 255, 255 }, true)), page));
    }

    void draw_veryLongText()
    {
        std::string text;
        // Repeats the phrase until the text reaches at least 10000 bytes.
        while (text.size() < 10000)
            text += "Watermark \xC2\xA9 2026 ";
        const Font big { "DejaVu Sans", 128, true, false };
        const double w = measureTextWidth(text, big);
        QVERIFY(w > 100000); // far wider than any photo
        const Image photo = picture(800, 500);
        // Centred, as the chain would place it: mostly off the photo.
        const Image drawn
            = ok(drawText(photo, text, int(400 - w / 2), 100, big, { 255, 255, 255, 255 }, true));
        QVERIFY(wellFormed(drawn));
        // That middle stretch must actually be drawn.
        QVERIFY(!samePixels(drawn, photo));
    }

    void drawImage_stretchesAndClips()
    {
        const Image page = solid(100, 80, { 0, 0, 0 });
        const Image mark = solid(4, 2, { 200, 100, 50 });
        // The arguments after the image are x, y, width and height: the 4 x 2 mark is stretched to
        // 30 x 15 at (10, 20), and the ink box matches that rectangle exactly.
        const Image drawn = ok(drawImage(page, mark, 10, 20, 30, 15));
        QCOMPARE(inkBox(drawn, page), QRect(10, 20, 30, 15));
        // Stretching a single-colour mark keeps its colour inside the rectangle.
        QCOMPARE(pixel(drawn, 25, 27), (std::vector<double> { 200, 100, 50 }));
        // Negative coordinates are clipped.
        QCOMPARE(inkBox(ok(drawImage(page, mark, -10, -5, 30, 15)), page), QRect(0, 0, 20, 10));
        // The rectangle reaches x 119 and y 84 on a 100 x 80 page, so only 10 x 10 remains.
        QCOMPARE(inkBox(ok(drawImage(page, mark, 90, 70, 30, 15)), page), QRect(90, 70, 10, 10));
        // These calls draw nothing: the position is past the right edge, the width is zero or
        // negative, or the mark is an empty Image.
        QVERIFY(samePixels(ok(drawImage(page, mark, 200, 0, 30, 15)), page));
        QVERIFY(samePixels(ok(drawImage(page, mark, 10, 10, 0, 15)), page));
        QVERIFY(samePixels(ok(drawImage(page, mark, 10, 10, -30, 15)), page));
        QVERIFY(samePixels(ok(drawImage(page, Image(), 10, 10, 30, 15)), page));
        // Extreme coordinates and sizes must still give a well-formed image.
        QVERIFY(wellFormed(ok(drawImage(page, mark, INT_MIN, INT_MAX, INT_MAX, INT_MAX))));
    }

    void drawImage_respectsAlpha()
    {
        const Image page = solid(40, 40, { 0, 0, 0 });
        // An 8 x 8 white mark with alpha 128, stretched over the whole page.
        const Image half = solid(8, 8, { 255, 255, 255, 128 }, true);
        const Image drawn = ok(drawImage(page, half, 0, 0, 40, 40));
        // Drawing onto a page without alpha keeps its three bands; the mark's alpha only blends.
        QCOMPARE(drawn.bands(), 3);
        // White at alpha 128 over black gives about 128, and one step of rounding is allowed.
        QVERIFY(std::abs(pixel(drawn, 20, 20)[0] - 128) <= 1);
        const Image clear = solid(40, 40, { 0, 0, 0, 0 }, true);
        // An opaque red mark drawn at (5, 5), 10 x 10, on a transparent page.
        const Image onClear = ok(drawImage(clear, solid(8, 8, { 255, 0, 0 }), 5, 5, 10, 10));
        QCOMPARE(onClear.bands(), 4);
        // Inside the mark the page takes the red and becomes fully opaque.
        QCOMPARE(pixel(onClear, 7, 7), (std::vector<double> { 255, 0, 0, 255 }));
        // Outside the mark the page stays fully transparent.
        QCOMPARE(pixel(onClear, 20, 20)[3], 0.0);
    }

    void draw_fromSeveralThreadsAtOnce()
    {
        // Runs and previews draw on worker threads: each must get the same
        // pixels as a draw on this thread.
        const Image page = picture(240, 60);
        const Font font { "Liberation Sans", 22, true, false };
        // The reference is drawn on this thread before any worker starts.
        const auto expected = bytes(
            ok(drawText(page, "Threads \xC2\xA9 2026", 4, 8, font, { 255, 255, 0, 255 }, true)));
        // Atomic because the four workers may count at the same time.
        std::atomic<int> mismatches { 0 };
        std::vector<std::thread> workers;
        // Four workers each draw ten times, so forty draws are compared with the reference; they
        // only read the page, font and reference they share.
        for (int t = 0; t < 4; ++t)
            workers.emplace_back([&] {
                for (int i = 0; i < 10; ++i)
                    if (bytes(ok(drawText(
                            page, "Threads \xC2\xA9 2026", 4, 8, font, { 255, 255, 0, 255 }, true)))
                        != expected)
                        ++mismatches;
            });
        // All workers must finish before the count is read.
        for (auto& worker : workers)
            worker.join();
        QCOMPARE(mismatches.load(), 0);
    }

    void fontFamilies_sortedUniqueAndDrawable()
    {
        const std::vector<std::string> families = fontFamilies();
        QVERIFY(!families.empty());
        // The families must be in case-insensitive order, so names differing only in case may be
        // neighbours in either order.
        QVERIFY(std::is_sorted(
            families.begin(), families.end(), [](const std::string& a, const std::string& b) {
                return strcasecmp(a.c_str(), b.c_str()) < 0;
            }));
        // A set keeps one copy of each name, so equal sizes mean no exact duplicates.
        QCOMPARE(std::set<std::string>(families.begin(), families.end()).size(), families.size());
        QVERIFY(std::find(families.begin(), families.end(), "DejaVu Sans") != families.end());
    }
};

KELBRIN_TEST_MAIN(AnnotateTest)
#include "tst_annotate.moc"
