// The size a photo is saved at: every fit mode on a landscape, a portrait, a
// square and a tiny photo, with and without "only shrink", against sizes
// worked out by hand; the keep-ratio rounding; percent sizes; a sliver photo
// whose size no saver could take fails with that size named.
#include "core/output/outputsize.h"
#include "core/process/processingrun.h"
#include "engine/vipsimage.h"
#include "support/imagefixtures.h"
#include "support/runsupport.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>

using namespace kelbrin;

namespace {

JobSettings boxed(FitMode mode, bool shrinkOnly, int width = 600, int height = 400)
{
    JobSettings s = JobSettings::startupDefaults(QStringLiteral("/out"));
    s.output.size.choice = ResizeChoice::CustomSize;
    s.output.size.unit = SizeUnit::Pixels;
    s.output.size.width = QString::number(width);
    s.output.size.height = QString::number(height);
    s.output.size.keepAspect = true;
    s.output.size.fit = mode;
    s.output.size.shrinkOnly = shrinkOnly;
    return s;
}

QString sizeText(const SaveSizing& size)
{
    QString text = QStringLiteral("%1x%2").arg(size.width).arg(size.height);
    if (size.crops())
        text += QStringLiteral(" from %1x%2").arg(size.scaledWidth).arg(size.scaledHeight);
    return text;
}

} // namespace

class TestOutputSize : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // box 600 x 400; photos 1200 x 800, 800 x 1200, 1000 x 1000, 40 x 30
    void everyModeOnEveryShape_data()
    {
        QTest::addColumn<FitMode>("mode");
        QTest::addColumn<bool>("shrinkOnly");
        QTest::addColumn<QStringList>("expected"); // landscape, portrait, square, tiny
        const auto row = [](const char* name, FitMode mode, bool shrink, QStringList sizes) {
            QTest::newRow(name) << mode << shrink << sizes;
        };
        row("width decides", FitMode::WidthDecides, false,
            { "600x400", "600x900", "600x600", "600x450" });
        row("width decides, shrink", FitMode::WidthDecides, true,
            { "600x400", "600x900", "600x600", "40x30" });
        row("fit inside", FitMode::FitInside, false,
            { "600x400", "267x400", "400x400", "533x400" });
        row("fit inside, shrink", FitMode::FitInside, true,
            { "600x400", "267x400", "400x400", "40x30" });
        row("long edge", FitMode::LongEdge, false, { "600x400", "400x600", "600x600", "600x450" });
        row("long edge, shrink", FitMode::LongEdge, true,
            { "600x400", "400x600", "600x600", "40x30" });
        row("short edge", FitMode::ShortEdge, false,
            { "900x600", "600x900", "600x600", "800x600" });
        row("short edge, shrink", FitMode::ShortEdge, true,
            { "900x600", "600x900", "600x600", "40x30" });
        row("fill and crop", FitMode::FillAndCrop, false,
            { "600x400", "600x400 from 600x900", "600x400 from 600x600", "600x400 from 600x450" });
        row("fill and crop, shrink", FitMode::FillAndCrop, true,
            { "600x400", "600x400 from 600x900", "600x400 from 600x600", "40x30" });
    }

    void everyModeOnEveryShape()
    {
        QFETCH(FitMode, mode);
        QFETCH(bool, shrinkOnly);
        QFETCH(QStringList, expected);
        const JobSettings s = boxed(mode, shrinkOnly);
        const QList<QSize> photos { { 1200, 800 }, { 800, 1200 }, { 1000, 1000 }, { 40, 30 } };
        QStringList got;
        for (const QSize& p : photos) {
            const SaveSizing size = outputSize(s.output.size, p.width(), p.height());
            QVERIFY(size.resize);
            got << sizeText(size);
        }
        QCOMPARE(got, expected);
    }

    // "Custom Size" as a new project first shows it (640 x 480) keeps a
    // portrait's proportions instead of stretching it to landscape.
    void newProjectsKeepProportions()
    {
        OutputSize size = JobSettings::newProjectDefaults(QStringLiteral("/out")).output.size;
        size.choice = ResizeChoice::CustomSize;
        QCOMPARE(sizeText(outputSize(size, 1200, 1800)), "640x960");
        QCOMPARE(sizeText(outputSize(size, 1800, 1200)), "640x427");
    }

    void theOtherRules()
    {
        // the height that keeps a portrait's proportions, in one step from its
        // own size: 1200 * 1000 / 800 = 1500 (it was 1499 through a rounded
        // intermediate width)
        QCOMPARE(sizeText(outputSize(
                     boxed(FitMode::WidthDecides, false, 1000, 1000).output.size, 800, 1200)),
            "1000x1500");
        // half to even: 3 * 500 / 2 = 750; 5 * 1 / 2 = 2.5 -> 2
        QCOMPARE(
            sizeText(outputSize(boxed(FitMode::LongEdge, false, 1, 1).output.size, 5, 2)), "1x1");
        QCOMPARE(sizeText(outputSize(boxed(FitMode::WidthDecides, false, 2, 1).output.size, 4, 5)),
            "2x2");
        // the ratio free: the boxes as they are; shrink-only caps each side
        JobSettings free = boxed(FitMode::WidthDecides, false);
        free.output.size.keepAspect = false;
        QCOMPARE(sizeText(outputSize(free.output.size, 800, 1200)), "600x400");
        free.output.size.shrinkOnly = true;
        QCOMPARE(sizeText(outputSize(free.output.size, 500, 1200)), "500x400");
        // "Original Size": nothing changes, whatever the mode
        JobSettings original = boxed(FitMode::ShortEdge, false);
        original.output.size.choice = ResizeChoice::OriginalSize;
        const SaveSizing kept = outputSize(original.output.size, 123, 45);
        QVERIFY(!kept.resize);
        QCOMPARE(sizeText(kept), "123x45");

        // percent: a share of the photo's own sides
        JobSettings percent = boxed(FitMode::WidthDecides, false, 50, 25);
        percent.output.size.unit = SizeUnit::Percent;
        QCOMPARE(sizeText(outputSize(percent.output.size, 1200, 800)), "600x400"); // the ratio kept
        percent.output.size.fit = FitMode::FitInside;
        QCOMPARE(
            sizeText(outputSize(percent.output.size, 1200, 800)), "300x200"); // the smaller share
        percent.output.size.fit = FitMode::FillAndCrop;
        QCOMPARE(sizeText(outputSize(percent.output.size, 1200, 800)), "600x200 from 600x400");
        percent.output.size.width = percent.output.size.height = QStringLiteral("200");
        percent.output.size.fit = FitMode::LongEdge;
        percent.output.size.shrinkOnly = true;
        QCOMPARE(sizeText(outputSize(percent.output.size, 1200, 800)), "1200x800");
        // a share that rounds to nothing is one pixel
        JobSettings tiny = boxed(FitMode::WidthDecides, false, 1, 1);
        tiny.output.size.unit = SizeUnit::Percent;
        QCOMPARE(sizeText(outputSize(tiny.output.size, 40, 30)), "1x1");

        // sizes beyond the boxes' range, and boxes emptied or zero
        QCOMPARE(
            sizeText(outputSize(boxed(FitMode::LongEdge, false, 100000, 1).output.size, 1, 10000)),
            "10x100000");
        QCOMPARE(
            sizeText(outputSize(boxed(FitMode::FitInside, false, 0, 0).output.size, 1200, 800)),
            "1x1");
        // a sliver in every mode: sides of at least one pixel, never an overflow
        for (const FitMode mode : { FitMode::WidthDecides, FitMode::FitInside, FitMode::LongEdge,
                 FitMode::ShortEdge, FitMode::FillAndCrop }) {
            const SaveSizing size
                = outputSize(boxed(mode, false, 9000, 9000).output.size, 1, 10000);
            QVERIFY2(size.width >= 1 && size.height >= 1, qPrintable(sizeText(size)));
        }
    }

    // The Height box counts where the mode reads it.
    void heightBoxReadByMode()
    {
        JobSettings s = boxed(FitMode::WidthDecides, false);
        QVERIFY(!heightBoxRead(s.output.size));
        s.output.size.keepAspect = false;
        QVERIFY(heightBoxRead(s.output.size));
        for (const auto& [mode, read] : { std::pair { FitMode::FitInside, true },
                 std::pair { FitMode::LongEdge, false }, std::pair { FitMode::ShortEdge, false },
                 std::pair { FitMode::FillAndCrop, true } }) {
            s.output.size.fit = mode;
            QCOMPARE(heightBoxRead(s.output.size), read);
        }
    }

    // A sliver photo's short edge made 9000 pixels: 9000 x 90,000,000 is
    // refused by name; the photo after it is still saved.
    void anImpossibleSizeFailsThatPhoto()
    {
        QTemporaryDir dir;
        const QString sliver = dir.filePath(QStringLiteral("sliver.png"));
        const QString normal = dir.filePath(QStringLiteral("normal.png"));
        QVERIFY(test::writeWithVips(test::makePicture(1, 10000), sliver));
        QVERIFY(test::writeWithVips(test::makePicture(120, 80), normal));
        Job job;
        job.settings = boxed(FitMode::ShortEdge, false, 9000, 9000);
        job.settings.output.folder.path = dir.filePath(QStringLiteral("out"));
        job.settings.openFolderAfterRun = job.settings.notifyWhenDone = false;
        job.photos = { PhotoEntry::fromPath(sliver), PhotoEntry::fromPath(normal) };
        QVERIFY(prepareOutputFolder(job.settings.output.folder));
        const test::EngineRun run = test::runWithEngine(job);
        QCOMPARE(run.summary.saved, 1);
        QCOMPARE(run.failures.size(), 1);
        QVERIFY2(run.failures.front().contains(
                     QStringLiteral("the output size 9000 x 90000000 is larger than the limit")),
            qPrintable(run.failures.front()));
        QCOMPARE(QDir(job.settings.output.folder.path).entryList(QDir::Files),
            QStringList { QStringLiteral("normal.jpg") });
    }
};

KELBRIN_TEST_MAIN(TestOutputSize)
#include "tst_outputsize.moc"
