// Photos as cameras store them: a landscape photo with a dark marker in its
// top-left corner, stored in each of the eight EXIF orientations, goes through
// the real run (the engine's workers, streaming where they may) to every
// output format, with no filter and with a filter of each kind of row access;
// each output comes out upright: landscape, marker top-left (top-right after
// a quarter turn clockwise).
#include "core/output/outputformat.h"
#include "core/process/processingrun.h"
#include "engine/load.h"
#include "engine/vipsimage.h"
#include "support/imagefixtures.h"
#include "support/runsupport.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kelbrin;

namespace {

// Large enough that a decoder read as a stream cannot keep the whole photo in
// its window: a turn or a saver that reads rows out of order shows.
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

bool samePixels(const vips::VImage& a, const vips::VImage& b)
{
    return a.width() == b.width() && a.height() == b.height()
        && (a.cast(VIPS_FORMAT_INT) - b.cast(VIPS_FORMAT_INT)).abs().max() == 0.0;
}

// The stored pixels that show `upright` once turned by `orientation`.
vips::VImage storedFor(const vips::VImage& upright, int orientation)
{
    for (int turn = 0; turn < 4; ++turn) {
        for (bool mirror : { false, true }) {
            vips::VImage candidate = upright;
            for (int k = 0; k < turn; ++k)
                candidate = candidate.rot90();
            if (mirror)
                candidate = candidate.flip(VIPS_DIRECTION_HORIZONTAL);
            candidate = candidate.copy();
            candidate.set("orientation", orientation);
            if (samePixels(candidate.autorot(), upright))
                return candidate.copy_memory();
        }
    }
    return {};
}

// Average brightness of a corner (a quarter of each side).
double corner(const vips::VImage& image, bool right, bool bottom)
{
    const int w = image.width() / 4;
    const int h = image.height() / 4;
    return image.extract_area(right ? image.width() - w : 0, bottom ? image.height() - h : 0, w, h)
        .avg();
}

} // namespace

Q_DECLARE_METATYPE(QList<kelbrin::FilterEntry>)

class TestOrientation : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QList<PhotoEntry> m_photos;

private Q_SLOTS:
    void initTestCase()
    {
        const vips::VImage upright = test::markedPicture(kWidth, kHeight);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const vips::VImage stored = storedFor(upright, orientation);
            QVERIFY2(stored.get_image(), "no stored form for an orientation");
            const QString path = m_dir.filePath(
                QStringLiteral("orientation-%1-as-phones-store-it.jpg").arg(orientation));
            QVERIFY(test::writeWithVips(engine::Image(stored), path, "[Q=95]"));
            m_photos << PhotoEntry::fromPath(path);
        }
    }

    void everyOrientationComesOutUpright_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QList<FilterEntry>>("chain");
        QTest::addColumn<bool>("quarterTurn");
        const QList<QPair<const char*, QList<FilterEntry>>> chains = {
            { "no filter", {} },
            { "brightness", { { "Brightness", "20", true } } },
            { "sharpen", { { "Sharpen", "1", true } } },
            { "rotate 90", { { "Rotate", "90", true } } },
            { "watermark text",
                { { "Watermark Text", "Kelbrin;DejaVu Sans;40;False;False;16777215;1;RightBottom",
                    true } } },
        };
        for (const OutputFormatInfo& info : outputFormats()) {
            if (info.format > OutputFormat::Xpm) // the first fourteen formats of the list
                break;
            for (const auto& [name, chain] : chains)
                QTest::addRow("%s, %s", info.extension, name)
                    << info.format << chain
                    << (chain.size() == 1 && chain[0].displayName == "Rotate");
        }
    }

    void everyOrientationComesOutUpright()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QList<FilterEntry>, chain);
        QFETCH(bool, quarterTurn);
        const QString out = m_dir.filePath(
            QStringLiteral("out-%1-%2").arg(static_cast<int>(format)).arg(QTest::currentDataTag()));
        Job job;
        job.photos = m_photos;
        job.chain = chain;
        job.settings = JobSettings::startupDefaults(out);
        job.settings.output.format = format;
        job.settings.output.size.choice = ResizeChoice::OriginalSize;
        job.settings.openFolderAfterRun = false;
        job.settings.notifyWhenDone = false;
        QVERIFY(prepareOutputFolder(job.settings.output.folder));

        const test::EngineRun run = test::runWithEngine(job);
        QVERIFY2(run.failures.isEmpty(), qPrintable(run.failures.join(QLatin1Char('\n'))));
        QCOMPARE(run.summary.saved, 8);

        const QStringList outputs = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(outputs.size(), 8);
        for (const QString& name : outputs) {
            const auto loaded = engine::load(QDir(out).filePath(name).toStdString());
            QVERIFY2(loaded.ok(), loaded.reason().c_str());
            const vips::VImage image
                = engine::vipsOf(*loaded).colourspace(VIPS_INTERPRETATION_B_W).extract_band(0);
            const bool landscape = image.width() > image.height();
            QVERIFY2(landscape != quarterTurn, qPrintable(name + QStringLiteral(": turned")));
            const double marker = corner(image, quarterTurn, false);
            const double others = std::min({ corner(image, !quarterTurn, false),
                corner(image, false, true), corner(image, true, true) });
            QVERIFY2(marker < 90 && others > 150,
                qPrintable(QStringLiteral("%1: marker corner %2, other corners %3")
                               .arg(name)
                               .arg(marker)
                               .arg(others)));
        }
    }
};

KELBRIN_TEST_MAIN(TestOrientation)
#include "tst_orientation.moc"
