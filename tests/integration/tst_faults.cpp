// Runs the built executable's batch mode against failing file systems: every
// output format, and every single-document format, saved onto a disk that
// fills up part-way through the file. Needs root to mount the small disks;
// skips otherwise. Labelled "faults".
#include "core/output/outputformat.h"
#include "core/project/projectfile.h"
#include "engine/vipsimage.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace kelbrin;

namespace {

// Noise does not compress: every format's file is far larger than the room
// left on the disk.
engine::Image noise(int width, int height, int pages = 1)
{
    vips::VImage page = vips::VImage::gaussnoise(
        width, height * pages, vips::VImage::option()->set("mean", 128.0)->set("sigma", 60.0));
    vips::VImage rgb
        = page.bandjoin({ page.rot180(), page.flip(VIPS_DIRECTION_HORIZONTAL) })
              .cast(VIPS_FORMAT_UCHAR)
              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    if (pages > 1)
        rgb.set("page-height", height);
    return engine::Image(rgb);
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::writeWithVips(noise(900, 600), m_dir.filePath(QStringLiteral("noise.png"))));
        QVERIFY(
            test::writeWithVips(noise(300, 200, 3), m_dir.filePath(QStringLiteral("pages.tif"))));
    }

    // A disk that fills up while the output is written: the photo fails with
    // the reason, the file that was there before is untouched, and nothing
    // else is left on the disk. Each format, one page and one document.
    void fullDiskKeepsTheEarlierFile_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<bool>("document");
        QTest::addColumn<int>("roomLeftKB");
        QTest::addColumn<int>("maxKB");
        for (const OutputFormatInfo& info : outputFormats())
            QTest::newRow(info.extension) << info.format << false << 8 << 0;
        QTest::newRow("GIF document") << OutputFormat::Gif << true << 8 << 0;
        QTest::newRow("PDF document") << OutputFormat::Pdf << true << 8 << 0;
        QTest::newRow("TIF document") << OutputFormat::Tif << true << 8 << 0;
        // room for a small file, not for this one: the writer's own words
        // tell the disk is full, where a small test write still passes
        QTest::newRow("JPG, 160 KB left") << OutputFormat::Jpg << false << 160 << 0;
        QTest::newRow("JPG at most 2000 KB, 160 KB left")
            << OutputFormat::Jpg << false << 160 << 2000;
        QTest::newRow("WebP at most 2000 KB, 160 KB left")
            << OutputFormat::Webp << false << 160 << 2000;
    }
    void fullDiskKeepsTheEarlierFile()
    {
        QFETCH(OutputFormat, format);
        QFETCH(bool, document);
        QFETCH(int, roomLeftKB);
        QFETCH(int, maxKB);
        const QString disk = m_dir.filePath(QStringLiteral("disk"));
        test::SmallDisk small(disk, 512 * 1024);
        if (!small.ok())
            QSKIP("no small disk can be mounted here (needs root)");

        Job job;
        job.settings = JobSettings::startupDefaults(disk);
        job.settings.output.format = format;
        job.settings.askBeforeReplacing = false;
        job.settings.output.options.tiff.oneDocument = job.settings.output.options.pdf.oneDocument
            = job.settings.output.options.gif.oneDocument = document;
        // noise at the top quality, so that no format's file fits the room left
        job.settings.output.options.webp.quality = job.settings.output.options.avif.quality
            = job.settings.output.options.heic.quality = job.settings.output.options.jxl.quality
            = 100;
        job.settings.output.options.jpeg.quality = 100;
        job.settings.output.maxKB = QString::number(maxKB);
        const QString source
            = m_dir.filePath(document ? QStringLiteral("pages.tif") : QStringLiteral("noise.png"));
        job.photos << PhotoEntry::fromPath(source);
        const QString project = m_dir.filePath(QStringLiteral("full.kbpj"));
        QVERIFY(writeProject(project, job));

        const QString name = (document ? QStringLiteral("pages") : QStringLiteral("noise"))
            + outputExtension(format);
        const QByteArray earlier(4096, 'e');
        QVERIFY(test::writeFile(disk + QLatin1Char('/') + name, earlier));
        QVERIFY(small.fillLeaving(roomLeftKB * 1024));

        QProcess p;
        p.start(qEnvironmentVariable("KELBRIN_EXE"), { "--process", project });
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // a full disk may pass: the exit status a scheduler retries
        QVERIFY2(p.exitCode() == 75, qPrintable(out));
        QVERIFY2(
            out.startsWith(source) && out.contains(QStringLiteral(": fail: ")), qPrintable(out));
        // the reason names the output, not a temporary file
        QVERIFY2(!out.contains(QStringLiteral(".kbtmp")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("100 %")), qPrintable(out));
        QCOMPARE(test::readFile(disk + QLatin1Char('/') + name), earlier);
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden),
            (QStringList { QStringLiteral("filler"), name }));
    }

    // The report's disk fills up part-way through the run: the photos are
    // saved elsewhere, the lines lost are counted on standard error, and the
    // exit status says that trying again may pass.
    void fullReportDiskLosesLinesNotPhotos()
    {
        const QString disk = m_dir.filePath(QStringLiteral("reportdisk"));
        test::SmallDisk small(disk, 64 * 1024);
        if (!small.ok())
            QSKIP("no small disk can be mounted here (needs root)");
        const QString photo = m_dir.filePath(QStringLiteral("small.png"));
        QVERIFY(test::writeWithVips(noise(40, 30), photo));
        Job job;
        job.settings = JobSettings::startupDefaults(m_dir.filePath(QStringLiteral("saved")));
        job.settings.askBeforeReplacing = false;
        job.settings.output.naming.mode = RenameMode::CustomName;
        job.settings.output.naming.customName = QStringLiteral("[OriginalName]-[Counter]");
        for (int i = 0; i < 6; ++i)
            job.photos << PhotoEntry::fromPath(photo);
        const QString project = m_dir.filePath(QStringLiteral("report.kbpj"));
        QVERIFY(writeProject(project, job));
        // an earlier line fills most of the report's first block, and nothing
        // else is free: a line or two more fit, not six
        const QString report = disk + QStringLiteral("/report.jsonl");
        QVERIFY(test::writeFile(report, QByteArray(3700, ' ') + '\n'));
        QVERIFY(small.fillLeaving(0));

        QProcess p;
        p.start(qEnvironmentVariable("KELBRIN_EXE"), { "--process", project, "--report", report });
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(out.endsWith(QStringLiteral("Completed: 6 saved, 0 skipped, 0 failed.\n")),
            qPrintable(out));
        QVERIFY2(err.contains(
                     QStringLiteral("kelbrin: the report %1 could not be written: ").arg(report)),
            qPrintable(err));
        QVERIFY2(
            err.contains(QRegularExpression(QStringLiteral("; [1-6] lines? (was|were) lost\n"))),
            qPrintable(err));
        QCOMPARE(err.count(QStringLiteral("could not be written")), 1);
        QCOMPARE(p.exitCode(), 75);
    }
};

KELBRIN_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
