/*
 * Unit tests for the filter catalogue and the value and line formats built on it. They cover the
 * table of filter kinds and lookup by name, and each kind's default value string. They also cover
 * parsing a semicolon-separated value into typed fields for a given layout, splitting a packed
 * colour number into red, green and blue, and reading and writing a chain line made of name, tick
 * flag and value joined by colons. Each data-driven slot has a _data function that builds rows and
 * a slot of the same name that fetches them with QFETCH.
 */
#include "core/filters/catalogue.h"
#include "core/filters/filterentry.h"
#include "core/filters/filtervalue.h"
#include "support/testsupport.h"

#include <QSet>

using namespace kelbrin;

class TestCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void catalogueShape()
    {
        const auto kinds = filterCatalogue();
        // The catalogue holds 39 kinds, with Date as the first entry and Vertical Wave as the
        // last.
        QCOMPARE(kinds.size(), std::size_t(39));
        QCOMPARE(QLatin1String(kinds.front().displayName), QLatin1String("Date"));
        QCOMPARE(QLatin1String(kinds.back().displayName), QLatin1String("Vertical Wave"));
        // Display names go into a set so that the size check after the loop proves all 39 names
        // are distinct.
        QSet<QString> names;
        for (const FilterKindInfo& info : kinds) {
            const QString name = QLatin1String(info.displayName);
            names.insert(name);
            // A kind's key is its display name in upper case, so "Vertical Wave" must have the key
            // "VERTICAL WAVE".
            QCOMPARE(QLatin1String(info.filterKey), name.toUpper());
            // Addresses are compared, not values, so filterInfo must hand back the very entry that
            // the catalogue sequence refers to.
            QCOMPARE(&filterInfo(info.kind), &info);
            // Red Eye Correction is the one kind whose menu caption differs from its display name:
            // its caption has a trailing space.
            if (info.kind != FilterKind::RedEyeCorrection)
                QCOMPARE(QLatin1String(info.menuCaption), name);
            // every kind's default value string is one its appliers accept
            QVERIFY2(FilterValue::parse(info.layout, defaultValueString(info.kind)).has_value(),
                info.displayName);
        }
        // QSet::size returns int, so 39 is compared as int here, while kinds.size() above is
        // compared as std::size_t.
        QCOMPARE(names.size(), 39);
        QCOMPARE(QLatin1String(filterInfo(FilterKind::RedEyeCorrection).menuCaption),
            QLatin1String("Red Eye Correction "));
    }

    // Lookup ignores case but is otherwise exact. Nothing is trimmed, and an unknown name gives an
    // empty result, never some other kind.
    void lookupIgnoresCase()
    {
        QCOMPARE(
            findFilterByName(QStringLiteral("hue / saturation"))->kind, FilterKind::HueSaturation);
        QCOMPARE(findFilterByName(QStringLiteral("Red Eye Correction"))->kind,
            FilterKind::RedEyeCorrection);
        // The menu caption, with its trailing space, is not accepted as a name, which shows that
        // names are not trimmed before matching.
        QVERIFY(!findFilterByName(QStringLiteral("Red Eye Correction ")));
        QVERIFY(!findFilterByName(QStringLiteral("Lens Flare")));
    }

    // Date's default is "3;1" followed by the Watermark Text default, whose own leading field is
    // empty: "3;1" + ";Arial;10;..." gives "3;1;Arial;10;...".
    void defaults()
    {
        QCOMPARE(defaultValueString(FilterKind::Blur), QStringLiteral("0"));
        QCOMPARE(defaultValueString(FilterKind::Grayscale), QStringLiteral("0"));
        QCOMPARE(defaultValueString(FilterKind::HorizontalWave), QStringLiteral("0;0"));
        QCOMPARE(defaultValueString(FilterKind::WatermarkImage), QStringLiteral(";100;LeftTop"));
        QCOMPARE(defaultValueString(FilterKind::WatermarkText),
            QStringLiteral(";Arial;10;False;False;0;0;LeftTop;0;2"));
        QCOMPARE(defaultValueString(FilterKind::Date),
            QStringLiteral("3;1;Arial;10;False;False;0;0;LeftTop;0;2"));
    }

    // Each row gives a layout, a value string and whether parse accepts it. It also gives a
    // 1-based field index and the integer that number() must return from that field; a field of 0
    // means nothing is read.
    void fields_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("number");
        // Layouts are carried in the int column, and fields() casts them back to ValueLayout.
        const auto L = [](ValueLayout l) { return static_cast<int>(l); };
        QTest::newRow("plain count") << L(ValueLayout::RepeatCount) << "7" << true << 1 << 7;
        // Numbers are floored, not rounded: 7.9 reads as 7, -0.5 as -1, and -0 as 0.
        QTest::newRow("decimal floors") << L(ValueLayout::RepeatCount) << "7.9" << true << 1 << 7;
        QTest::newRow("negative floors down")
            << L(ValueLayout::SignedLevel) << "-0.5" << true << 1 << -1;
        QTest::newRow("minus zero") << L(ValueLayout::SignedLevel) << "-0" << true << 1 << 0;
        // Exponent notation is accepted. 1e30 exceeds int and is clamped to 2147483647 instead of
        // being rejected.
        QTest::newRow("exponent") << L(ValueLayout::Angle) << "1e9" << true << 1 << 1000000000;
        QTest::newRow("beyond int clamps")
            << L(ValueLayout::Angle) << "1e30" << true << 1 << 2147483647;
        QTest::newRow("not a number") << L(ValueLayout::RepeatCount) << "abc" << false << 0 << 0;
        QTest::newRow("empty") << L(ValueLayout::RepeatCount) << "" << false << 0 << 0;
        // WaveSize needs two fields, so a lone "10" is rejected, while "10;5" reads 5 from field
        // 2.
        QTest::newRow("too few fields") << L(ValueLayout::WaveSize) << "10" << false << 0 << 0;
        QTest::newRow("wave") << L(ValueLayout::WaveSize) << "10;5" << true << 2 << 5;
        // A layout with no settings accepts even an empty string, because none of its fields is
        // read.
        QTest::newRow("no settings never read")
            << L(ValueLayout::NoSettings) << "" << true << 0 << 0;
        // Border's second field must be numeric, so "red" rejects the whole value, not just that
        // field.
        QTest::newRow("colour non-numeric")
            << L(ValueLayout::Border) << "12;red" << false << 0 << 0;
        QTest::newRow("border") << L(ValueLayout::Border) << "12;255" << true << 1 << 12;
        QTest::newRow("crop") << L(ValueLayout::CropRectangle) << "10;20;300;200" << true << 3
                              << 300;
        // WatermarkText is accepted with only eight fields, but a non-numeric size in field 3
        // ("big") rejects it even when all ten fields are present.
        QTest::newRow("text without editor fields")
            << L(ValueLayout::WatermarkText) << "Hi;Arial;12;True;false;0;1;RightBottom" << true
            << 3 << 12;
        QTest::newRow("text size not a number")
            << L(ValueLayout::WatermarkText) << "Hi;Arial;big;True;false;0;1;RightBottom;0;2"
            << false << 0 << 0;
    }
    void fields()
    {
        QFETCH(int, layout);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(int, field);
        QFETCH(int, number);
        const auto parsed = FilterValue::parse(static_cast<ValueLayout>(layout), value);
        QCOMPARE(parsed.has_value(), accepted);
        // Only accepted values with a non-zero field index are read. Rejected rows stop after the
        // acceptance check.
        if (parsed && field > 0)
            QCOMPARE(parsed->number(field), number);
    }

    // One parsed value is read field by field as text, boolean, colour, checked flag or number.
    // Booleans match True and False in any case, so "TRUE" is true and "false" is false.
    void typedFields()
    {
        const auto text = FilterValue::parse(ValueLayout::WatermarkText,
            QStringLiteral("© 2026: me;DejaVu Sans;14;TRUE;false;16777215;1;CenterBottom;3;5"));
        QVERIFY(text);
        // The text field keeps its colon and non-ASCII characters, because only semicolons
        // separate fields.
        QCOMPARE(text->text(1), QStringLiteral("© 2026: me"));
        QVERIFY(text->boolean(4));
        QVERIFY(!text->boolean(5));
        // 16777215 is 255 + 256*255 + 65536*255, so the colour splits to white.
        QCOMPARE(text->colour(6), (RgbComponents { 255, 255, 255 }));
        QVERIFY(text->checked(7));
        QCOMPARE(text->text(8), QStringLiteral("CenterBottom"));

        // a watermark file whose name holds ";" keeps it
        const auto image = FilterValue::parse(
            ValueLayout::WatermarkImage, QStringLiteral("/logos/a;b.png;50;RightTop"));
        QVERIFY(image);
        // Field 1 absorbs the file name's own semicolon, so the fields are still numbered file,
        // size and position, and number(2) reads 50.
        QCOMPARE(image->text(1), QStringLiteral("/logos/a;b.png"));
        QCOMPARE(image->number(2), 50);

        // a size in percent of the photo's width, after the fields it had
        // before: older entries (with ";" in the file or text) keep reading
        // as they did
        const struct {
            // Each row holds the layout, the raw value, the expected text(1), the expected
            // position word, and the expected clamped percent, with 0 for a value that has no
            // percent field.
            ValueLayout layout;
            const char* value;
            const char* first;
            const char* position;
            int percent;
        } shares[] = {
            { ValueLayout::WatermarkImage, "/l/x.png;100;RightBottom;20", "/l/x.png", "RightBottom",
                20 },
            { ValueLayout::WatermarkImage, "/l/a;b.png;100;LeftTop;30", "/l/a;b.png", "LeftTop",
                30 },
            { ValueLayout::WatermarkImage, "/l/a;b.png;50;RightTop", "/l/a;b.png", "RightTop", 0 },
            { ValueLayout::WatermarkText, "a;b;Sans;12;True;False;0;1;CenterBottom;2;4", "a;b",
                "CenterBottom", 0 },
            { ValueLayout::WatermarkText, "hi;Sans;12;False;False;0;1;LeftBottom;0;2;25", "hi",
                "LeftBottom", 25 },
            { ValueLayout::WatermarkText, "x;LeftTop;Sans;12;False;False;0;1;RightTop;0;2;25",
                "x;LeftTop", "RightTop", 25 },
        };
        // The rows "a;b;...;2;4" and "hi;...;0;2;25" both split into 11 pieces at every semicolon.
        // Yet one reads as text "a;b" with no percent and the other as "hi" with 25, so the parse
        // cannot rely on the piece count alone. The row "x;LeftTop;..." shows that a position word
        // inside the text does not shift the real position field.
        for (const auto& share : shares) {
            const auto parsed = FilterValue::parse(share.layout, QLatin1String(share.value));
            QVERIFY2(parsed, share.value);
            const bool image = share.layout == ValueLayout::WatermarkImage;
            QCOMPARE(parsed->text(1), QString::fromUtf8(share.first));
            // Image values keep the position in field 3 and the percent in field 4; text values
            // keep them in fields 8 and 11.
            QCOMPARE(parsed->text(image ? 3 : 8), QLatin1String(share.position));
            QCOMPARE(parsed->clamped(image ? 4 : 11), share.percent);
        }

        // counts beyond the editor's range are held to it when asked
        const auto many = FilterValue::parse(ValueLayout::RepeatCount, QStringLiteral("999999"));
        // number() returns the stored count unchanged, while clamped() holds RepeatCount to at
        // most 10.
        QCOMPARE(many->number(1), 999999);
        QCOMPARE(many->clamped(1), 10);
    }

    // Colours are packed with red in the low byte, as r + 256*g + 65536*b. For example, 8421504 =
    // 128*(1 + 256 + 65536) gives grey. A value below 0 or above 16777215 gives black (0, 0, 0).
    void splitColor_data()
    {
        QTest::addColumn<qint64>("colour");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::newRow("white") << qint64(16777215) << 255 << 255 << 255;
        QTest::newRow("red") << qint64(255) << 255 << 0 << 0;
        QTest::newRow("green") << qint64(256 * 200) << 0 << 200 << 0;
        QTest::newRow("blue") << qint64(65536 * 17) << 0 << 0 << 17;
        QTest::newRow("grey") << qint64(8421504) << 128 << 128 << 128;
        QTest::newRow("negative") << qint64(-1) << 0 << 0 << 0;
        QTest::newRow("too big") << qint64(16777216) << 0 << 0 << 0;
    }
    void splitColor()
    {
        QFETCH(qint64, colour);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QCOMPARE(splitColour(colour), (RgbComponents { qint16(r), qint16(g), qint16(b) }));
    }

    // Only the first two colons split the line, so the value keeps its own colons, as in a drive
    // path. A flag of False in any case unticks the entry; True or an empty flag ticks it. A line
    // with fewer than two colons is rejected.
    void filterLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("value");
        QTest::newRow("ticked") << "Blur:True:3" << true << "Blur" << true << "3";
        QTest::newRow("unticked") << "Blur:False:3" << true << "Blur" << false << "3";
        QTest::newRow("false in small letters") << "Blur:false:3" << true << "Blur" << false << "3";
        QTest::newRow("empty flag is ticked") << "Blur::3" << true << "Blur" << true << "3";
        QTest::newRow("colons in value") << "Watermark Image:True:C:\\logo.png;100;LeftTop" << true
                                         << "Watermark Image" << true << "C:\\logo.png;100;LeftTop";
        QTest::newRow("one colon") << "Blur:True" << false << "" << false << "";
        QTest::newRow("no colon") << "Blur" << false << "" << false << "";
    }
    void filterLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        const auto entry = parseFilterLine(line);
        QCOMPARE(entry.has_value(), valid);
        if (!entry)
            return;
        QFETCH(QString, name);
        QFETCH(bool, ticked);
        QFETCH(QString, value);
        // FilterEntry is compared field by field in the order name, value, ticked.
        QCOMPARE(*entry, (FilterEntry { name, value, ticked }));
        // Lines with a lower-case "false" or an empty flag are read correctly but are not expected
        // to be written back identically, so only the other rows check the round trip.
        if (line.section(QLatin1Char(':'), 1, 1) != QLatin1String("false")
            && !line.contains(QStringLiteral("::")))
            QCOMPARE(toFilterLine(*entry), line);
    }
};

KELBRIN_TEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
