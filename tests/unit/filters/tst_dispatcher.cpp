/*
 * Unit tests for applying filters by name to a drawing target. RecordingTarget logs every call an
 * applier makes as one text line, and the tests compare those logs. fixedContext injects a fixed
 * clock and a file-time lookup, so date text is reproducible. applyOne runs a single entry and
 * returns the log. The tests cover the per-kind table of value to calls, whole chains with
 * cancelling and working-area set-up, crop and text placement arithmetic, the font style and date
 * text helpers, the image watermark's use of the scratch target, and pass reporting.
 */
#include "core/filters/appliers.h"
#include "core/filters/dispatcher.h"
#include "support/recordingtarget.h"
#include "support/testsupport.h"

using namespace kelbrin;
using test::RecordingTarget;

namespace {

// The clock and the file modification time are injected as functions. Any path containing "gone"
// yields no modification time, which dateTexts uses for a photo that no longer exists.
FilterContext fixedContext(const QString& path = QStringLiteral("/pics/a.jpg"))
{
    FilterContext c;
    c.sourcePath = path;
    c.now = [] { return QDateTime(QDate(2026, 12, 24), QTime(14, 7, 9)); };
    c.fileModified = [](const QString& p) -> std::optional<QDateTime> {
        if (p.contains(QLatin1String("gone")))
            return std::nullopt;
        return QDateTime(QDate(2009, 3, 5), QTime(1, 2, 3));
    };
    return c;
}

// Only the target's log is cleared, so width, height and text size set by the caller are kept. The
// scratch target is new on each call, and its calls are not returned.
QStringList applyOne(const QString& name, const QString& value, RecordingTarget& target)
{
    RecordingTarget scratch;
    target.calls.clear();
    applyFilterEntry(name, value, target, scratch, fixedContext());
    return target.calls;
}

} // namespace

class TestDispatcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Expected calls are joined with ";", and an empty string means the entry made no call at all.
    void table_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("calls");
        QTest::newRow("blur 0") << "Blur"
                                << "0"
                                << "";
        // Repeat-count kinds run one call per count: 3 gives three calls, 0 and -2 give none, and
        // 2.9 is floored to 2.
        QTest::newRow("blur 3") << "Blur"
                                << "3"
                                << "applyBlur;applyBlur;applyBlur";
        QTest::newRow("blur -2") << "Blur"
                                 << "-2"
                                 << "";
        QTest::newRow("blur 2.9 truncates") << "Blur"
                                            << "2.9"
                                            << "applyBlur;applyBlur";
        // The 999999 passes are held to 10, the same maximum that clamped() applies to
        // RepeatCount.
        QTest::newRow("huge count held to 10")
            << "Sharpen"
            << "999999" << QStringList(10, QStringLiteral("applySharpen")).join(QLatin1Char(';'));
        // Each emboss pass passes 8421504, the packed colour that splitColour turns into grey 128,
        // 128, 128.
        QTest::newRow("emboss 2") << "Emboss"
                                  << "2"
                                  << "applyEmboss(8421504);applyEmboss(8421504)";
        QTest::newRow("key ignores case") << "edge enhance"
                                          << "1"
                                          << "applyEdgeEnhance";
        // Red Eye Correction runs once even for value 0, unlike the count kinds, which do nothing
        // at 0.
        QTest::newRow("red eye") << "Red Eye Correction"
                                 << "0"
                                 << "applyRedEyeCorrection";
        // Kinds without settings ignore the value, so "garbage" still applies Sepia once. Blur's
        // "abc", by contrast, is rejected by its layout.
        QTest::newRow("no settings ignore value") << "Sepia"
                                                  << "garbage"
                                                  << "applySepia";
        // Single-amount kinds skip the call at 0 and otherwise pass the amount through, as with 30
        // and 40.
        QTest::newRow("soften 0") << "Soften"
                                  << "0"
                                  << "";
        QTest::newRow("soften 30") << "Soften"
                                   << "30"
                                   << "applySoften(30)";
        QTest::newRow("swirl 0") << "Swirl"
                                 << "0"
                                 << "";
        QTest::newRow("twirl 40") << "Twirl"
                                  << "40"
                                  << "applyTwirl(40)";
        QTest::newRow("b&w 0") << "Black and White"
                               << "0"
                               << "";
        QTest::newRow("b&w 3") << "Black and White"
                               << "3"
                               << "convertToBlackAndWhite(3)";
        // Black and White accepts mode 3, but mode 9, like mode 0, makes no call.
        QTest::newRow("b&w unknown mode") << "Black and White"
                                          << "9"
                                          << "";
        QTest::newRow("brightness 0") << "Brightness"
                                      << "0"
                                      << "";
        QTest::newRow("brightness -20") << "Brightness"
                                        << "-20"
                                        << "adjustBrightness(-20)";
        // Gamma Correction holds 500 to 100 before calling.
        QTest::newRow("gamma 500 held") << "Gamma Correction"
                                        << "500"
                                        << "adjustGamma(100)";
        // Three-field adjustments are skipped only when every field is zero; one non-zero field
        // passes all three values.
        QTest::newRow("balance zeros") << "Color Balance"
                                       << "0;0;0"
                                       << "";
        QTest::newRow("balance blue") << "Color Balance"
                                      << "0;0;-10"
                                      << "adjustColorBalance(0,0,-10)";
        // The skip test compares field text with "0" rather than numbers, so "00;0;0" still calls
        // adjustColorBalance(0,0,0).
        QTest::newRow("balance 00 is not the text 0") << "Color Balance"
                                                      << "00;0;0"
                                                      << "adjustColorBalance(0,0,0)";
        QTest::newRow("hue zeros") << "Hue / Saturation"
                                   << "0;0;0"
                                   << "";
        QTest::newRow("luminosity 25") << "Hue / Saturation"
                                       << "0;0;25"
                                       << "adjustHueSaturation(0,0,25)";
        QTest::newRow("rotate 0") << "Rotate"
                                  << "0"
                                  << "";
        QTest::newRow("rotate -90") << "Rotate"
                                    << "-90"
                                    << "rotateByAngle(-90)";
        // 1e30 is first clamped to 2147483647. Since 2147483647 = 5965232*360 + 127, the angle
        // passed is 127, while -90 keeps its sign.
        QTest::newRow("rotate 1e30") << "Rotate"
                                     << "1e30"
                                     << "rotateByAngle(127)";
        QTest::newRow("flip none") << "Flip"
                                   << "0;0"
                                   << "";
        QTest::newRow("flip horizontal") << "Flip"
                                         << "0;1"
                                         << "rotateFlip(4)";
        // The first Flip field adds rotateFlip(6) and the second adds rotateFlip(4), in that
        // order; with both fields 0 there is no call.
        QTest::newRow("flip both") << "Flip"
                                   << "1;1"
                                   << "rotateFlip(6);rotateFlip(4)";
        QTest::newRow("border 0") << "Add Border"
                                  << "0;255"
                                  << "";
        // The packed colour becomes opaque ARGB hex: 16777215 becomes ffffffff and 255, which is
        // red, becomes ffff0000. A width of 0 skips the border.
        QTest::newRow("border white") << "Add Border"
                                      << "10;16777215"
                                      << "addBorder(10,ffffffff)";
        QTest::newRow("border red") << "Add Border"
                                    << "12;255"
                                    << "addBorder(12,ffff0000)";
        QTest::newRow("remove border") << "Remove Border"
                                       << "0"
                                       << "removeBorder";
        QTest::newRow("wave none") << "Horizontal Wave"
                                   << "0;0"
                                   << "";
        // A wave is skipped only when both fields are 0; a height alone is enough to apply it.
        QTest::newRow("wave height only") << "Horizontal Wave"
                                          << "0;5"
                                          << "applyHorizontalWave(0,5)";
        QTest::newRow("vertical wave") << "Vertical Wave"
                                       << "10;5"
                                       << "applyVerticalWave(10,5)";
        // An unknown kind, a malformed number and too few fields all end silently with no call.
        QTest::newRow("unknown kind") << "Lens Flare"
                                      << "3"
                                      << "";
        QTest::newRow("malformed") << "Blur"
                                   << "abc"
                                   << "";
        QTest::newRow("too few fields") << "Vertical Wave"
                                        << "10"
                                        << "";
    }
    void table()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, calls);
        RecordingTarget target;
        QCOMPARE(applyOne(name, value, target).join(QLatin1Char(';')), calls);
    }

    // Unticked entries raise no applying callback but still reach afterEntry. Cancel is checked
    // after afterEntry, so setting it at index 2 stops the chain before Grayscale and Fire.
    // Without a rectangle, the chain starts with clearWorkingArea.
    void chainVisitsEveryEntryAndStopsOnCancel()
    {
        const QList<FilterEntry> chain { { "Blur", "1", true }, { "Sepia", "0", false },
            { "Negative", "0", true }, { "Grayscale", "0", true }, { "Fire", "0", true } };
        RecordingTarget target, scratch;
        QStringList statuses;
        QList<int> visited;
        std::atomic<bool> cancel { false };
        ChainCallbacks callbacks;
        callbacks.applying = [&](int, const FilterEntry& e) {
            statuses << QStringLiteral("Status: Applying Filter - ") + e.displayName;
        };
        callbacks.afterEntry = [&](int i) {
            visited << i;
            if (i == 2)
                cancel = true; // Cancel pressed while entry 3 was being applied
        };
        applyFilterChain(chain, target, scratch, fixedContext(), callbacks, &cancel);
        // Blur at index 0 and Negative at index 2 are applied. Sepia at index 1 is unticked, and
        // the entries after index 2 are cut off by cancel.
        QCOMPARE(target.calls, (QStringList { "clearWorkingArea", "applyBlur", "applyNegative" }));
        QCOMPARE(statuses,
            (QStringList {
                "Status: Applying Filter - Blur", "Status: Applying Filter - Negative" }));
        QCOMPARE(visited, (QList<int> { 0, 1, 2 }));

        // all entries cleared: nothing applied, every entry still visited
        QList<FilterEntry> cleared = chain;
        for (FilterEntry& e : cleared)
            e.ticked = false;
        target.calls.clear();
        visited.clear();
        cancel = false;
        callbacks.afterEntry = [&](int i) { visited << i; };
        applyFilterChain(
            cleared, target, scratch, fixedContext(), callbacks, &cancel, QRect(1, 2, 30, 40));
        QCOMPARE(target.calls, (QStringList { "limitWorkingArea(1,2,30,40)" }));
        // With every entry unticked, the only call is the working-area set-up, yet all 5 entries
        // are still visited.
        QCOMPARE(visited.size(), 5);
    }

    // The rows run against a 100 x 80 image. Because 30+80 overflows the width, x goes to 0, not
    // 20. A width of 120 is cut to 100. 10.5 and 11.5 round half to even, to 10 and 12. A crop of
    // the whole image makes no call. A size under 2 x 2 grows to 2 x 2, but at 99,79 the edge
    // holds it to 1 x 1.
    void crop_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("calls");
        QTest::newRow("moves left then fits") << "30;10;80;50"
                                              << "cropImage(0,10,80,50)";
        QTest::newRow("too wide") << "30;10;120;50"
                                  << "cropImage(0,10,100,50)";
        QTest::newRow("whole image") << "0;0;100;80"
                                     << "";
        QTest::newRow("at least 2 x 2") << "0;0;1;1"
                                        << "cropImage(0,0,2,2)";
        QTest::newRow("zero size") << "0;0;0;0"
                                   << "cropImage(0,0,2,2)";
        QTest::newRow("half to even") << "10.5;11.5;20;20"
                                      << "cropImage(10,12,20,20)";
        QTest::newRow("far outside") << "5000;5000;10;10"
                                     << "cropImage(0,0,10,10)";
        QTest::newRow("rectangle past the edge held to the image") << "99;79;1;1"
                                                                   << "cropImage(99,79,1,1)";
    }
    void crop()
    {
        QFETCH(QString, value);
        QFETCH(QString, calls);
        RecordingTarget target;
        target.width = 100;
        target.height = 80;
        QCOMPARE(applyOne(QStringLiteral("Crop"), value, target).join(QLatin1Char(';')), calls);
    }

    // W and H give the image size, and w and h the measured text size, each rounded half to even.
    // Left and top place the text at 0. Centre uses (W-w)/2, rounded half to even, so 25.5 and
    // 26.5 both give 26. Right uses W-w-5 and bottom uses H-h, so 200 x 100 with 50 x 20 at
    // RightBottom gives 145,80. Results can be negative. The position word is matched
    // case-sensitively, and an unmatched or empty word places the text at 0,0.
    void textPlacement_data()
    {
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("centre") << 200 << 100 << 50.0 << 20.0 << "CenterCenter" << QPoint(75, 40);
        QTest::newRow("right bottom margin")
            << 200 << 100 << 50.0 << 20.0 << "RightBottom" << QPoint(145, 80);
        QTest::newRow("left top") << 200 << 100 << 50.0 << 20.0 << "LeftTop" << QPoint(0, 0);
        QTest::newRow("left centre") << 200 << 100 << 50.0 << 20.0 << "LeftCenter" << QPoint(0, 40);
        QTest::newRow("right top") << 200 << 100 << 50.0 << 20.0 << "RightTop" << QPoint(145, 0);
        QTest::newRow("centre bottom")
            << 200 << 100 << 50.0 << 20.0 << "CenterBottom" << QPoint(75, 80);
        QTest::newRow("25.5 goes to 26")
            << 101 << 100 << 50.0 << 20.0 << "CenterTop" << QPoint(26, 0);
        QTest::newRow("26.5 goes to 26")
            << 103 << 100 << 50.0 << 20.0 << "CenterTop" << QPoint(26, 0);
        QTest::newRow("measured size rounded")
            << 200 << 100 << 50.5 << 19.5 << "RightCenter" << QPoint(145, 40);
        QTest::newRow("larger than photo")
            << 40 << 10 << 50.0 << 20.0 << "RightBottom" << QPoint(-15, -10);
        QTest::newRow("lower-case word")
            << 200 << 100 << 50.0 << 20.0 << "rightbottom" << QPoint(0, 0);
        QTest::newRow("empty word") << 200 << 100 << 50.0 << 20.0 << "" << QPoint(0, 0);
    }
    void textPlacement()
    {
        QFETCH(int, W);
        QFETCH(int, H);
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(QString, position);
        QFETCH(QPoint, at);
        RecordingTarget target;
        target.width = W;
        target.height = H;
        target.textSize = QSizeF(w, h);
        // Style 1 is fontStyle of the True and False fields, 16777215 becomes ffffffff, and the
        // last call argument 1 is field 7.
        const QString value
            = QStringLiteral("Hi;Arial;12;True;False;16777215;1;%1;0;2").arg(position);
        const QStringList calls = applyOne(QStringLiteral("Watermark Text"), value, target);
        QCOMPARE(calls,
            QStringList { QStringLiteral("drawText(Hi,%1,%2,12,1,ffffffff,Arial,1)")
                              .arg(at.x())
                              .arg(at.y()) });
    }

    void styles()
    {
        // fontStyle adds 1 when the first word is true and 2 when the second is, in any case; any
        // other word, such as "yes", counts as false.
        QCOMPARE(fontStyle(QStringLiteral("True"), QStringLiteral("True")), 3);
        QCOMPARE(fontStyle(QStringLiteral("true"), QStringLiteral("FALSE")), 1);
        QCOMPARE(fontStyle(QStringLiteral("False"), QStringLiteral("True")), 2);
        QCOMPARE(fontStyle(QStringLiteral("False"), QStringLiteral("False")), 0);
        QCOMPARE(fontStyle(QStringLiteral("yes"), QStringLiteral("True")), 0);
    }

    // Sources 0 and 1 take the date from the photo file, and sources 2 and 3 take it from the
    // clock. Only sources 0 and 2 add the time, and even source 0 uses the clock's time, not the
    // file's. Formats 0 to 3 give dd/MM/yyyy, MM/dd/yyyy, dd.MM.yyyy and MM.dd.yyyy. An unknown
    // source or format, or a missing file time, gives empty text.
    void dateTexts_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("photo date and time") << 0 << 2 << "/p/a.jpg"
                                             << "05.03.2009 14:07:09";
        QTest::newRow("photo date") << 1 << 0 << "/p/a.jpg"
                                    << "05/03/2009";
        QTest::newRow("current date and time") << 2 << 1 << "/p/a.jpg"
                                               << "12/24/2026 14:07:09";
        QTest::newRow("current date") << 3 << 3 << "/p/a.jpg"
                                      << "12.24.2026";
        QTest::newRow("vanished photo") << 1 << 0 << "/p/gone.jpg"
                                        << "";
        QTest::newRow("unknown format") << 3 << 4 << "/p/a.jpg"
                                        << "";
        QTest::newRow("unknown source") << 4 << 0 << "/p/a.jpg"
                                        << "";
    }
    void dateTexts()
    {
        QFETCH(int, source);
        QFETCH(int, format);
        QFETCH(QString, path);
        QFETCH(QString, text);
        QCOMPARE(buildDateText(source, format, fixedContext(path)), text);
    }

    void dateStampDrawsWithItsFields()
    {
        RecordingTarget target, scratch;
        // The Date value is source and format followed by the Watermark Text fields from the font
        // onwards. fontStyle(False, True) gives 2, 255 becomes ffff0000, and the field after the
        // colour, 0, is the last argument.
        applyFilterEntry(QStringLiteral("Date"),
            QStringLiteral("3;1;DejaVu Sans;10;False;True;255;0;LeftBottom;4;2"), target, scratch,
            fixedContext());
        QCOMPARE(target.calls,
            QStringList {
                QStringLiteral("drawText(12/24/2026,0,80,10,2,ffff0000,DejaVu Sans,0)") });
    }

    void watermarkImage()
    {
        RecordingTarget target, scratch;
        target.width = 800;
        target.height = 600;
        applyFilterEntry(QStringLiteral("Watermark Image"),
            QStringLiteral("/logos/C:x.png;50;RightBottom"), target, scratch, fixedContext());
        // RightBottom places the 200 x 150 drawing at 800-200 and 600-150, with no right margin,
        // unlike text. The file name keeps its colon.
        QCOMPARE(target.calls, QStringList { QStringLiteral("drawImage(7,600,450,200,150)") });
        // The watermark file is loaded, released and closed on the scratch target. The drawn
        // target only receives drawImage with the handle 7.
        QCOMPARE(scratch.calls,
            (QStringList { "loadImageFromFile(/logos/C:x.png)", "releaseImage(7)", "closeImage" }));

        // an unreadable file draws nothing; an empty file field loads nothing
        scratch.calls.clear();
        target.calls.clear();
        // With loadedSize emptied, the load is expected to fail, so the drawn target gets no call.
        scratch.loadedSize = QSize();
        applyFilterEntry(QStringLiteral("Watermark Image"), QStringLiteral("/nope.png;50;LeftTop"),
            target, scratch, fixedContext());
        QVERIFY(target.calls.isEmpty());
        scratch.calls.clear();
        applyFilterEntry(QStringLiteral("Watermark Image"), QStringLiteral(";100;LeftTop"), target,
            scratch, fixedContext());
        // An empty file field does not even try to load.
        QVERIFY(scratch.calls.isEmpty());
    }

    void laterEntriesSeeTheNewSize()
    {
        // a border then a centred text: placed on the bordered image
        RecordingTarget target, scratch;
        target.width = 180;
        target.height = 80;
        applyFilterChain(
            { { "Add Border", "10;16777215", true },
                { "Watermark Text", "x;Arial;10;False;False;0;0;CenterCenter", true } },
            target, scratch, fixedContext());
        // 75,40 is the centre on a 200 x 100 image, so the text was placed after the 10-pixel
        // border grew the 180 x 80 image by 20 each way.
        QCOMPARE(target.calls.last(), QStringLiteral("drawText(x,75,40,10,0,ff000000,Arial,0)"));
    }

    void editorPassesAreReported()
    {
        RecordingTarget target, scratch;
        QList<QPair<int, int>> passes;
        applyFilterEntry(QStringLiteral("Blur"), QStringLiteral("3"), target, scratch,
            fixedContext(), [&](int k, int n) { passes << qMakePair(k, n); });
        QCOMPARE(passes, (QList<QPair<int, int>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
    }
};

KELBRIN_TEST_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"
