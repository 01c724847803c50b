/*
 * Tests the naming functions. outputPathFor builds a full output path from the output settings
 * plus a NamingInput holding the source, page, photo index and counter, a clock, and a lookup of
 * the file's time. The token, counter, date, folder, case and single-document helpers are then
 * checked one at a time. Every row uses the fixed clock and file time set in input(), so each
 * expected name is exact.
 */
#include "core/output/jobsettings.h"
#include "core/output/naming.h"
#include "support/testsupport.h"

using namespace kelbrin;

namespace {

JobSettings baseSettings()
{
    // The output folder is "/out/Kelbrin", so every expected path in these rows starts with it.
    JobSettings s = JobSettings::startupDefaults(QStringLiteral("/out/Kelbrin"));
    return s;
}

// Page 0 adds no page part to a name, and the default index and counter of 5 appear as "(05)" or
// "005" in the expected names.
NamingInput input(const QString& source, int page = 0, int index = 5, int counter = 5)
{
    NamingInput in;
    in.sourcePath = source;
    in.page = page;
    in.photoIndex = index;
    in.photoCounter = counter;
    in.now = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3));
    // Any path containing "vanished" has no time (nullopt), which the dates test uses to make
    // naming fail. Every other path gets the same fixed time.
    in.modifiedTime = [](const QString& path) -> std::optional<QDateTime> {
        if (path.contains(QLatin1String("vanished")))
            return std::nullopt;
        return QDateTime(QDate(2019, 12, 31), QTime(23, 59, 58));
    };
    return in;
}

} // namespace

class TestNaming : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extensions()
    {
        const QStringList expected { ".bmp", ".gif", ".jp2", ".jpc", ".jpg", ".pdf", ".png", ".tga",
            ".tif", ".ico", ".wbmp", ".exr", ".pnm", ".xpm", ".webp", ".avif", ".heic", ".jxl" };
        // The list's length must equal the number of formats, and each format's enum value indexes
        // its extension here, so the enum order and this list must stay in step.
        QCOMPARE(qsizetype(outputFormats().size()), expected.size());
        for (const OutputFormatInfo& format : outputFormats())
            QCOMPARE(outputExtension(format.format), expected[static_cast<int>(format.format)]);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("customName"); // empty: Original Name
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        const QString src = QStringLiteral("/trip/IMG_0001.JPG");
        // An empty customName keeps the original-name mode. The source's ".JPG" becomes ".jpg"
        // because the extension comes from the output format, not the source.
        QTest::newRow("original") << "" << OutputFormat::Jpg << false << 0 << src
                                  << "/out/Kelbrin/IMG_0001.jpg";
        QTest::newRow("original page 2")
            << "" << OutputFormat::Jpg << false << 2 << src << "/out/Kelbrin/IMG_0001-2.jpg";
        // A custom name with no counter token gets the index as a two-digit "(05)" suffix, even
        // though paths() sets three counter digits. The [Counter] token itself follows that
        // setting and gives "005".
        QTest::newRow("custom plain gets suffix") << "Holiday" << OutputFormat::Jpg << false << 0
                                                  << src << "/out/Kelbrin/Holiday(05).jpg";
        QTest::newRow("counter 3 digits") << "Holiday_[Counter]" << OutputFormat::Jpg << false << 0
                                          << src << "/out/Kelbrin/Holiday_005.jpg";
        QTest::newRow("name and extension") << "[OriginalName]_[Extension]" << OutputFormat::Jpg
                                            << false << 0 << src << "/out/Kelbrin/IMG_0001_JPG.jpg";
        // As one document, page 2 gets no "-2" page part, unlike the "original page 2" row.
        QTest::newRow("single document page 2")
            << "Holiday" << OutputFormat::Pdf << true << 2 << src << "/out/Kelbrin/Holiday(05).pdf";
        // Tokens are matched case-sensitively, so "[date]" stays literal and the name still gets a
        // suffix. The check for a counter token ignores case, so "x[counter]" gets no suffix even
        // though it is not expanded either.
        QTest::newRow("tokens are case-sensitive")
            << "[date]" << OutputFormat::Jpg << false << 0 << src << "/out/Kelbrin/[date](05).jpg";
        QTest::newRow("original alone has no suffix")
            << "[OriginalName]" << OutputFormat::Jpg << false << 0 << src
            << "/out/Kelbrin/IMG_0001.jpg";
        QTest::newRow("suffix test ignores case") << "x[counter]" << OutputFormat::Jpg << false << 0
                                                  << src << "/out/Kelbrin/x[counter].jpg";
        // With default settings the original name runs to the last dot, giving "a.b.c". The output
        // format then adds ".png" after the literal ".png" from the custom name.
        QTest::newRow("several dots")
            << "[OriginalName].[Extension]" << OutputFormat::Png << false << 0 << "/p/a.b.c.png"
            << "/out/Kelbrin/a.b.c.png.png";
        // The suffix comes before the page part: "(05)" and then "-3".
        QTest::newRow("custom page 3") << "Scanned" << OutputFormat::Jpg << false << 3 << src
                                       << "/out/Kelbrin/Scanned(05)-3.jpg";
        QTest::newRow("five characters stay unexpanded")
            << "[Dat" << OutputFormat::Jpg << false << 0 << src << "/out/Kelbrin/[Dat(05).jpg";
        QTest::newRow("date and time tokens") << "[Date]_[Time]" << OutputFormat::Jpg << false << 0
                                              << src << "/out/Kelbrin/03-07-2026_09-05-03(05).jpg";
        QTest::newRow("j2c gets jpc")
            << "" << OutputFormat::J2c << false << 0 << src << "/out/Kelbrin/IMG_0001.jpc";
        // Each "/" in the custom name becomes "_", so the result stays inside the output folder.
        QTest::newRow("separators cannot leave the folder")
            << "../../etc/x" << OutputFormat::Jpg << false << 0 << src
            << "/out/Kelbrin/.._.._etc_x(05).jpg";
    }
    void paths()
    {
        QFETCH(QString, customName);
        QFETCH(OutputFormat, format);
        QFETCH(bool, single);
        QFETCH(int, page);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        JobSettings s = baseSettings();
        s.output.format = format;
        s.output.naming.counter.digits = CounterDigits::Three;
        if (!customName.isEmpty()) {
            s.output.naming.mode = RenameMode::CustomName;
            s.output.naming.customName = customName;
        }
        // The row's single flag is passed straight through as the single-document argument.
        const OutputPath out = outputPathFor(s.output, input(source, page), single);
        QCOMPARE(out.path, expected);
    }

    // Projects made before the choice name outputs up to the first dot of a
    // file name, new ones up to the last.
    void originalNameUpToFirstOrLastDot_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("firstDot");
        QTest::addColumn<QString>("lastDot");
        QTest::newRow("several dots") << "/p/a.b.c.png"
                                      << "a"
                                      << "a.b.c";
        QTest::newRow("phone name") << "/p/HMD_Nokia_8.3_5G.heif"
                                    << "HMD_Nokia_8"
                                    << "HMD_Nokia_8.3_5G";
        QTest::newRow("no dot") << "/p/scan"
                                << "scan"
                                << "scan";
        // The dot in the folder "/p.q" is ignored, because only the file name is cut at a dot.
        QTest::newRow("dot in a folder") << "/p.q/scan"
                                         << "scan"
                                         << "scan";
    }
    void originalNameUpToFirstOrLastDot()
    {
        QFETCH(QString, source);
        QFETCH(QString, firstDot);
        QFETCH(QString, lastDot);
        JobSettings s = baseSettings();
        // Both nameToLastDot settings run in both modes. A custom name of "[OriginalName]" alone
        // gets no suffix, so both modes must give the same path.
        for (const bool toLastDot : { false, true }) {
            s.output.naming.nameToLastDot = toLastDot;
            for (const RenameMode mode : { RenameMode::OriginalName, RenameMode::CustomName }) {
                s.output.naming.mode = mode;
                s.output.naming.customName = QStringLiteral("[OriginalName]");
                QCOMPARE(outputPathFor(s.output, input(source, 0), false).path,
                    QStringLiteral("/out/Kelbrin/") + (toLastDot ? lastDot : firstDot)
                        + QStringLiteral(".jpg"));
            }
        }
        // numberedName puts "_2" before the last extension only, so "a.b.jpg" becomes "a.b_2.jpg".
        QCOMPARE(numberedName(QStringLiteral("/o/a.b.jpg"), 2), QStringLiteral("/o/a.b_2.jpg"));
    }

    void counter_data()
    {
        QTest::addColumn<QString>("digits"); // 1, 2, 3 or the specify text
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("photoCounter");
        QTest::addColumn<QString>("expected");
        // The number is start + photoCounter - 1, padded to the chosen digits: 1 + 7 - 1 = 7 gives
        // "07".
        QTest::newRow("2 digits") << "2"
                                  << "1" << 7 << "07";
        QTest::newRow("never cut") << "2"
                                   << "1" << 123 << "123";
        // A start of 0 with counter 1 gives 0 + 1 - 1 = 0, shown with one digit.
        QTest::newRow("start 0") << "1"
                                 << "0" << 1 << "0";
        // 42 + 1 - 1 = 42, padded to six digits.
        QTest::newRow("specify 6 from 42") << "s6"
                                           << "42" << 1 << "000042";
        QTest::newRow("specify 10") << "s10"
                                    << "1" << 1 << "0000000001";
        // Eleven digits, like the non-number below, falls back to no padding: 1 + 3 - 1 = 3 gives
        // "3".
        QTest::newRow("specify out of range is plain") << "s11"
                                                       << "1" << 3 << "3";
        QTest::newRow("specify not a number is plain") << "sx"
                                                       << "1" << 3 << "3";
    }
    void counter()
    {
        QFETCH(QString, digits);
        QFETCH(QString, start);
        QFETCH(int, photoCounter);
        QFETCH(QString, expected);
        JobSettings s = baseSettings();
        // "1", "2", "3", "s<count>", or anything else for no choice made
        std::optional<CounterDigits>& choice = s.output.naming.counter.digits;
        choice.reset();
        if (digits == QLatin1String("1"))
            choice = CounterDigits::One;
        else if (digits == QLatin1String("2"))
            choice = CounterDigits::Two;
        else if (digits == QLatin1String("3"))
            choice = CounterDigits::Three;
        else if (digits.startsWith(QLatin1Char('s')))
            choice = CounterDigits::Custom;
        // For the rows "1", "2" and "3" this leaves an empty custom-digit text, since mid(1) drops
        // only the first character.
        s.output.naming.counter.customDigits = digits.mid(1);
        s.output.naming.counter.start = start;
        QCOMPARE(counterTokenText(s.output, photoCounter), expected);
    }

    void dates()
    {
        JobSettings s = baseSettings();
        const NamingInput in = input(QStringLiteral("/p/a.jpg"));
        // The enum values 0 to 4 are taken in this order, so reordering DateFormat would fail
        // here.
        const QStringList expected { "07-03-2026", "03-07-2026", "07.03.2026", "03.07.2026",
            "2026-03-07" };
        for (int f = 0; f < expected.size(); ++f) {
            s.output.naming.dateFormat = static_cast<DateFormat>(f); // in the list's order
            QCOMPARE(dateTokenText(s.output, in).value(), expected[f]);
        }
        s.output.naming.dateFormat = DateFormat::DayMonthYearDashes;
        // With the photo as the source, the date and time come from the modifiedTime function in
        // input() and not from the clock.
        s.output.naming.dateSource = TimeSource::Photo;
        QCOMPARE(dateTokenText(s.output, in).value(), QStringLiteral("31-12-2019"));
        s.output.naming.timeSource = TimeSource::Photo;
        QCOMPARE(timeTokenText(s.output, in).value(), QStringLiteral("23-59-58"));

        // the photo's own date of a file that has vanished: no name
        s.output.naming.mode = RenameMode::CustomName;
        s.output.naming.customName = QStringLiteral("[Date]x");
        // The vanished path has no time, so [Date] cannot be filled, and outputPathFor reports an
        // error instead of a path.
        const OutputPath gone
            = outputPathFor(s.output, input(QStringLiteral("/p/vanished.jpg")), false);
        QVERIFY(!gone.ok());
        QVERIFY(!gone.error.isEmpty());
    }

    void folders()
    {
        JobSettings s = baseSettings();
        QCOMPARE(
            outputFolderFor(s.output, QStringLiteral("/a/b.jpg")), QStringLiteral("/out/Kelbrin/"));
        s.output.folder.path = QStringLiteral("/already/");
        QCOMPARE(
            outputFolderFor(s.output, QStringLiteral("/a/b.jpg")), QStringLiteral("/already/"));
        s.output.folder.besideSource = true;
        // Beside the source, the folder is the source's own. The leading space of " /src/x.jpg" is
        // not in the result.
        QCOMPARE(outputFolderFor(s.output, QStringLiteral(" /src/x.jpg")), QStringLiteral("/src/"));
        // the same format next to the source names the source itself
        QCOMPARE(outputPathFor(s.output, input(QStringLiteral("/src/x.jpg")), false).path,
            QStringLiteral("/src/x.jpg"));
        // A path with no separator comes back unchanged.
        QCOMPARE(folderPartOf(QStringLiteral("plain")), QStringLiteral("plain"));
    }

    void caseOption()
    {
        JobSettings s = baseSettings();
        const QString path = QStringLiteral("/Out/Trip/[OriginalName]_[Counter].jpg");
        // With changeCase off, the path is returned as is, tokens included.
        QCOMPARE(applyCaseOption(s.output, path), path);
        s.output.naming.changeCase = true;
        s.output.naming.letterCase = LetterCase::Upper;
        // Only the file name changes: the folders "/Out/Trip/" keep their case, while the name and
        // extension are upper-cased.
        QCOMPARE(applyCaseOption(s.output, path),
            QStringLiteral("/Out/Trip/[ORIGINALNAME]_[COUNTER].JPG"));
        s.output.naming.letterCase = LetterCase::Lower;
        QCOMPARE(applyCaseOption(s.output, QStringLiteral("/Out/IMG.JPG")),
            QStringLiteral("/Out/img.jpg"));
    }

    void singleDocumentFormats()
    {
        JobSettings s = baseSettings();
        const OutputFormat formats[] = { OutputFormat::Gif, OutputFormat::Pdf, OutputFormat::Tif };
        for (OutputFormat f : formats) {
            s.output.format = f;
            // With oneDocument off, even these three formats do not count as single documents.
            QVERIFY(!isSingleDocumentFormat(s.output));
        }
        s.output.options.gif.oneDocument = s.output.options.pdf.oneDocument
            = s.output.options.tiff.oneDocument = true;
        for (OutputFormat f : formats) {
            s.output.format = f;
            QVERIFY(isSingleDocumentFormat(s.output));
        }
        // Jpg stays false even with all three oneDocument options turned on.
        s.output.format = OutputFormat::Jpg;
        QVERIFY(!isSingleDocumentFormat(s.output));
    }
};

KELBRIN_TEST_MAIN(TestNaming)
#include "tst_naming.moc"
