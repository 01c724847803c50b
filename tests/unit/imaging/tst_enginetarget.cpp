// Every filter kind through the real engine: each kind changes the photo and
// keeps its form, and values from hand-edited projects never break a run.
// (That the run and every preview show the same pixels is checked across the
// real paths in tests/gui/tst_renderpaths.cpp.)
#include "core/filters/catalogue.h"
#include "core/filters/dispatcher.h"
#include "core/imaging/enginetarget.h"
#include "engine/load.h"
#include "engine/vipsimage.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QTemporaryDir>

using namespace kelbrin;

namespace {

// Builds the context every run here gets: the photo's path as source, and a clock fixed at one
// moment so that a Date stamp draws the same text on every run.
FilterContext context(const QString& path)
{
    FilterContext c;
    c.sourcePath = path;
    c.now = [] { return QDateTime(QDate(2026, 12, 24), QTime(14, 7, 9)); };
    return c;
}

engine::Image materialise(const engine::Image& image)
{
    // copy_memory computes the whole lazy pipeline into memory, so an error deferred by lazy
    // evaluation shows up here and the checks below read finished pixels.
    return engine::Image(vipsOf(image).copy_memory());
}

} // namespace

class TestEngineTarget : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Source path given to every context; written once in initTestCase.
    QString m_photo;
    // A 40 x 30 picture that Watermark Image draws, a quarter of the photo's width.
    QString m_logo;

    // A typical setting of each kind.
    QString typicalValue(FilterKind kind) const
    {
        // Values are the catalogue's semicolon-separated fields for each kind; a kind not listed
        // falls through to the layout-based default below.
        switch (kind) {
        case FilterKind::Date:
            return QStringLiteral("3;1;DejaVu Sans;14;True;False;16777215;1;RightBottom;0;2");
        case FilterKind::WatermarkText:
            return QStringLiteral("© Kelbrin;DejaVu Sans;16;False;True;255;1;CenterCenter;0;3");
        case FilterKind::WatermarkImage:
            // The logo path leads the value, so this is only valid after initTestCase has set
            // m_logo.
            return m_logo + QStringLiteral(";50;RightBottom");
        case FilterKind::Brightness:
            return QStringLiteral("30");
        case FilterKind::ColorBalance:
            return QStringLiteral("40;0;-40");
        case FilterKind::Contrast:
            return QStringLiteral("40");
        case FilterKind::GammaCorrection:
            return QStringLiteral("-40");
        case FilterKind::HueSaturation:
            return QStringLiteral("30;60;50");
        case FilterKind::Crop:
            return QStringLiteral("10;10;100;80");
        case FilterKind::Flip:
            return QStringLiteral("1;1");
        case FilterKind::Rotate:
            return QStringLiteral("30");
        case FilterKind::BlackAndWhite:
            return QStringLiteral("3");
        case FilterKind::AddBorder:
            return QStringLiteral("10;255");
        case FilterKind::Soften:
            return QStringLiteral("60");
        case FilterKind::Swirl:
        case FilterKind::Twirl:
            return QStringLiteral("70");
        case FilterKind::HorizontalWave:
        case FilterKind::VerticalWave:
            return QStringLiteral("20;8");
        default:
            break;
        }
        // Fallback: kinds whose value is a repeat count apply twice, every other unlisted kind
        // takes 0.
        return filterInfo(kind).layout == ValueLayout::RepeatCount ? QStringLiteral("2")
                                                                   : QStringLiteral("0");
    }

private Q_SLOTS:
    // Both files go into the temporary directory, which lives as long as the test object; every
    // test that reads m_photo or m_logo depends on this running first.
    void initTestCase()
    {
        m_photo = m_dir.filePath(QStringLiteral("photo.png"));
        m_logo = m_dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(test::writeWithVips(test::makePicture(160, 120), m_photo));
        QVERIFY(test::writeWithVips(test::makePicture(40, 30, true), m_logo));
    }

    void everyKindChangesThePhoto_data()
    {
        QTest::addColumn<int>("kind");
        // One row per catalogue entry, named by its display name, so a kind added to the catalogue
        // is tested here without editing this list.
        for (const FilterKindInfo& info : filterCatalogue())
            QTest::newRow(info.displayName) << int(info.kind);
    }
    void everyKindChangesThePhoto()
    {
        QFETCH(int, kind);
        const FilterKindInfo& info = filterInfo(FilterKind(kind));
        const QString value = typicalValue(info.kind);
        // a picture with grain, so that a median has specks to remove
        const vips::VImage grain
            = vips::VImage::gaussnoise(160, 120, vips::VImage::option()->set("sigma", 12.0));
        // Grain plus picture is cast to 8 bits, which clips to 0..255, tagged sRGB and
        // materialised once, so the target and the comparison read identical source pixels.
        const engine::Image source(
            (vipsOf(test::makePicture(160, 120)) + grain)
                .cast(VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                .copy_memory());

        // scratch is a second, empty target handed to the chain alongside the one that holds the
        // photo.
        EngineTarget target(source), scratch;
        const Outcome applied
            = applyFilterChain({ FilterEntry { QLatin1String(info.displayName), value, true } },
                target, scratch, context(m_photo));
        // The chain's own outcome must succeed; its reason is printed if not.
        QVERIFY2(applied, qPrintable(applied.reason()));
        // Passes only while failure() converts to true, as after a run with no error; otherwise
        // the failure's reason is printed.
        QVERIFY2(target.failure(), qPrintable(target.failure().reason()));
        const engine::Image a = materialise(target.image());
        // Three bands, or four where the kind adds an alpha band.
        QVERIFY(a.bands() == 3 || a.bands() == 4);
        // every kind changes this photo, in size or in pixels (it has no frame
        // for Remove Border and no red eyes for Red Eye Correction)
        if (info.kind != FilterKind::RemoveBorder && info.kind != FilterKind::RedEyeCorrection) {
            // Crop, Rotate and Add Border change the size; any other kind must move the mean by
            // more than 0.05 levels.
            const bool resized = a.width() != source.width() || a.height() != source.height();
            QVERIFY2(resized || test::meanDifference(a, source) > 0.05, info.displayName);
        }
    }

    // A mark sized in percent of the photo's width has that share of its
    // width on a small photo and on a camera-sized one, and on a preview's
    // smaller copy of it.
    void markInPercentOfThePhotoWidth_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("copyScale");
        // The trailing 30 is the share of the photo's width the mark must take, the figure the
        // check at the end expects.
        const QString text = QStringLiteral(
            "Kelbrin 2026;DejaVu Sans;12;False;False;16777215;1;CenterCenter;0;2;30");
        // The mark's path is prepended in the test itself, since the white file is only written
        // there.
        const QString image = QStringLiteral(";100;CenterCenter;30");
        // Two widths by two copy scales by two filters: eight rows.
        for (const int width : { 640, 6000 }) {
            for (const double scale : { 1.0, 0.25 }) {
                const QByteArray at
                    = QByteArray::number(width) + " px, copy " + QByteArray::number(scale);
                QTest::newRow("text " + at)
                    << QStringLiteral("Watermark Text") << text << width << scale;
                QTest::newRow("image " + at)
                    << QStringLiteral("Watermark Image") << image << width << scale;
            }
        }
    }
    void markInPercentOfThePhotoWidth()
    {
        QFETCH(QString, filter);
        QFETCH(QString, value);
        QFETCH(int, width);
        QFETCH(double, copyScale);
        if (filter == QLatin1String("Watermark Image")) {
            // a white mark: every column of it shows
            const QString white = m_dir.filePath(QStringLiteral("white.png"));
            // A fully white 40 x 30 mark, so every column it covers passes the ink threshold
            // below; each image row rewrites the same file.
            QVERIFY(test::writeWithVips(
                engine::Image(
                    (vips::VImage::black(40, 30, vips::VImage::option()->set("bands", 3)) + 255)
                        .cast(VIPS_FORMAT_UCHAR)
                        .copy(vips::VImage::option()->set(
                            "interpretation", VIPS_INTERPRETATION_sRGB))),
                white));
            value.prepend(white);
        }
        // Three by two photos: 640 gives 426 rows, 6000 gives 4000.
        const int height = width * 2 / 3;
        // The target holds only the copy: at 0.25 a 640-wide photo is a 160 x 106 copy.
        const int copyWidth = static_cast<int>(width * copyScale);
        const int copyHeight = static_cast<int>(height * copyScale);
        const engine::Image black(
            vips::VImage::black(copyWidth, copyHeight, vips::VImage::option()->set("bands", 3))
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
        EngineTarget target(black), scratch;
        // The copy's scale in both directions; whatever the scale, the check below expects 30% of
        // the copy's own width.
        target.setScale(copyScale, copyScale);
        QVERIFY(applyFilterChain(
            { FilterEntry { filter, value, true } }, target, scratch, context(m_photo)));
        // the columns that hold some of the mark
        const vips::VImage ink = vipsOf(materialise(target.image())).bandmean() > 20.0;
        vips::VImage rows;
        // project returns the column sums as a one-row image and writes the row sums to rows; only
        // the columns are used.
        const vips::VImage columns = ink.project(&rows);
        int first = -1;
        int last = -1;
        // The span from first to last inked column is measured, so gaps inside the letters do not
        // shrink it.
        for (int x = 0; x < copyWidth; ++x) {
            if (columns(x, 0)[0] > 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        QVERIFY(first >= 0);
        // Example: a 640-wide copy with ink from column 224 to 415 gives 192 / 640 = 0.30; the
        // tolerance of 0.02 is about 13 columns there.
        const double share = (last - first + 1) / static_cast<double>(copyWidth);
        QVERIFY2(std::abs(share - 0.30) < 0.02, qPrintable(QString::number(share)));
    }

    void handEditedValuesNeverBreak_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // Each row is a value a user could type into a project file by hand, from empty rectangles
        // to missing files and absurd sizes.
        QTest::newRow("crop 0 x 0") << "Crop"
                                    << "0;0;0;0";
        QTest::newRow("crop far outside") << "Crop"
                                          << "90000;90000;5;5";
        QTest::newRow("crop negative") << "Crop"
                                       << "-50;-50;10;10";
        QTest::newRow("rotate 1e30") << "Rotate"
                                     << "1e30";
        QTest::newRow("huge repeat count") << "Blur"
                                           << "999999";
        QTest::newRow("watermark is a folder") << "Watermark Image"
                                               << "/tmp;50;LeftTop";
        QTest::newRow("watermark missing") << "Watermark Image"
                                           << "/nope/none.png;50;LeftTop";
        QTest::newRow("unknown font") << "Watermark Text"
                                      << "Hello;No Such Font 123;12;True;True;0;1;LeftTop";
        QTest::newRow("long text") << "Watermark Text"
                                   << QString(10000, QLatin1Char('W'))
                + QStringLiteral(";DejaVu Sans;72;False;False;0;0;CenterCenter");
        QTest::newRow("huge font") << "Watermark Text"
                                   << "Big;DejaVu Sans;999999;False;False;0;0;LeftTop";
        QTest::newRow("border beyond range") << "Add Border"
                                             << "5000;16777215";
    }
    void handEditedValuesNeverBreak()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        // A fresh 160 x 120 picture per row.
        EngineTarget target(test::makePicture(160, 120)), scratch;
        // The entry's outcome is not checked: a rejected value may fail the entry, but the target
        // must not record an engine failure.
        applyFilterEntry(name, value, target, scratch, context(m_photo));
        QVERIFY2(target.failure(), qPrintable(target.failure().reason()));
        // Materialising forces every deferred computation, so a failure hidden in a lazy pipeline
        // surfaces here.
        const engine::Image result = materialise(target.image());
        QVERIFY(result.width() >= 1 && result.height() >= 1);
        // Nothing typed may leave an empty image or one grown past 400 pixels from a 160 x 120
        // start.
        QVERIFY(result.width() <= 400 && result.height() <= 400);
    }

    // Numbers far beyond any size hold to the crop's own rules: a width
    // beyond the photo is the photo's width. Rounding 1e19 to 64 bits was
    // undefined and gave the smallest value, so such a crop was a 2-pixel
    // sliver.
    void cropBeyondAnySize_holdsToThePhoto_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QSize>("size");
        // Widths and heights beyond the photo become the photo's extent; a corner beyond either
        // edge still gives the requested 50 x 40; a negative width gives a 2-pixel column.
        QTest::newRow("1e19 wide and high") << "0;0;1e19;1e19" << QSize(160, 120);
        QTest::newRow("1e19 wide") << "0;0;1e19;50" << QSize(160, 50);
        QTest::newRow("1e19 wide from 10") << "10;10;1e19;50" << QSize(160, 50);
        QTest::newRow("corner at 1e19") << "1e19;1e19;50;40" << QSize(50, 40);
        QTest::newRow("corner at -1e19") << "-1e19;-1e19;50;40" << QSize(50, 40);
        QTest::newRow("-1e19 wide") << "0;0;-1e19;50" << QSize(2, 50);
        QTest::newRow("1e308 wide") << "0;0;1e308;50" << QSize(160, 50);
    }
    void cropBeyondAnySize_holdsToThePhoto()
    {
        QFETCH(QString, value);
        QFETCH(QSize, size);
        EngineTarget target(test::makePicture(160, 120)), scratch;
        QVERIFY(applyFilterEntry(QStringLiteral("Crop"), value, target, scratch, context(m_photo)));
        QVERIFY2(target.failure(), qPrintable(target.failure().reason()));
        // The size is read without materialising: the geometry is known before any pixel is
        // computed.
        QCOMPARE(QSize(target.image().width(), target.image().height()), size);
    }

    void failedOperation_keepsTheImageAndStopsTheChain()
    {
        // A JPEG cut in half and opened lazily: blur cannot compute its pixels.
        const QString whole = m_dir.filePath(QStringLiteral("whole.jpg"));
        const QString cut = m_dir.filePath(QStringLiteral("cut.jpg"));
        // A whole JPEG at quality 90, then its first half written as a separate file.
        QVERIFY(test::writeWithVips(test::makePicture(256, 192), whole, "[Q=90]"));
        const QByteArray bytes = test::readFile(whole);
        QVERIFY(test::writeFile(cut, bytes.left(bytes.size() / 2)));
        // decodeNow false only reads the header, so loading the cut file succeeds and the damage
        // appears when pixels are computed.
        const auto damaged = engine::load(cut.toStdString(), { .decodeNow = false });
        QVERIFY(damaged.ok());
        const auto unchanged = [&](const EngineTarget& t) {
            // Compares the underlying VipsImage pointers: the target must still hold the very
            // object loaded, not just equal pixels.
            return vipsOf(t.image()).get_image() == vipsOf(*damaged).get_image();
        };

        EngineTarget target(*damaged);
        // Blur's failure is recorded on the target with a reason starting "blur: ".
        target.applyBlur();
        QVERIFY2(target.failure().reason().startsWith(QLatin1String("blur: ")),
            qPrintable(target.failure().reason()));
        QVERIFY(unchanged(target));
        // Later operations, even those that would succeed, do nothing.
        const QString first = target.failure().reason();
        target.rotateFlip(1);
        target.applyNegative();
        // After a failure the first reason stays; later operations neither replace it nor touch
        // the image.
        QCOMPARE(target.failure().reason(), first);
        QVERIFY(unchanged(target));
    }
};

// Expands to the test's main function for this class.
KELBRIN_TEST_MAIN(TestEngineTarget)
#include "tst_enginetarget.moc"
