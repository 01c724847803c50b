// Runs the built executable's batch mode on projects written by the project
// writer, with photos made at test time.
#include "core/imaging/render.h"
#include "core/output/naming.h"
#include "core/output/outputformat.h"
#include "core/project/projectfile.h"
#include "engine/load.h"
#include "engine/multipage.h"
#include "engine/save.h"
#include "engine/vipsimage.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelbrin;

namespace {

struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

RunResult runKelbrin(const QStringList& args)
{
    QProcess p;
    p.setProgram(qEnvironmentVariable("KELBRIN_EXE"));
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    p.waitForFinished(300000);
    // a crash is no exit code: it says which signal ended the run
    const bool crashed = p.exitStatus() == QProcess::CrashExit;
    return { crashed ? -2 : p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
        QString::fromUtf8(p.readAllStandardError())
            + (crashed ? QStringLiteral("\ncrashed: ") + p.errorString() : QString()) };
}

// A vertical strip of `pages` pictures written as a multi-page file.
bool writePages(const QString& path, int pages, int w, int h)
{
    std::vector<vips::VImage> parts;
    for (int i = 0; i < pages; ++i)
        parts.push_back(vipsOf(test::makePicture(w, h))
                            .linear({ 1.0, 1.0, 1.0 }, { i * 40.0, 0.0, 0.0 })
                            .cast(VIPS_FORMAT_UCHAR));
    vips::VImage strip
        = vips::VImage::arrayjoin(parts, vips::VImage::option()->set("across", 1)).copy();
    strip.set("page-height", h);
    return test::writeWithVips(engine::Image(strip), path);
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    Job jobFor(const QStringList& photos, const QString& outFolder)
    {
        Job job;
        job.settings = JobSettings::startupDefaults(outFolder);
        for (const QString& p : photos)
            job.photos << PhotoEntry::fromPath(p);
        return job;
    }

    QString project(const Job& job, const QString& name)
    {
        const QString file = path(name);
        if (!writeProject(file, job))
            qFatal("cannot write the project");
        return file;
    }

    // A large photo that takes long among small ones (`before` of them first,
    // four after it), named "<name>-<counter>" into `out`.
    Job slowPhotoAmongSmallOnes(const QString& out, int before = 0)
    {
        const QString big = path(QStringLiteral("src/big.jpg"));
        if (!QFileInfo::exists(big) && !test::writeWithVips(test::makePicture(6000, 4000), big))
            qFatal("cannot write the large photo");
        QStringList photos;
        for (int i = 0; i < before; ++i)
            photos << path(QStringLiteral("src/small.png"));
        photos << big;
        for (int i = 0; i < 4; ++i)
            photos << path(QStringLiteral("src/small.png"));
        Job job = jobFor(photos, out);
        job.settings.askBeforeReplacing = false;
        // the small photos are told apart by the counter
        job.settings.output.naming.mode = RenameMode::CustomName;
        job.settings.output.naming.customName = QStringLiteral("[OriginalName]-[Counter]");
        for (int i = 0; i < 4; ++i)
            job.chain << FilterEntry { "Despeckle", "0", true };
        return job;
    }

    // Waits until the four small photos after the large one are finished and
    // wait for it. A saver writes into a temporary file of its own and renames
    // it over the staged one, so only files with something in them are
    // counted; a listing may miss a file being renamed, so the count seen is
    // kept.
    static bool smallPhotosWait(const QString& out, const QProcess& p)
    {
        const auto staged = [&] {
            const QFileInfoList files
                = QDir(out).entryInfoList({ ".kbtmp-*" }, QDir::Files | QDir::Hidden);
            return std::count_if(
                files.begin(), files.end(), [](const QFileInfo& f) { return f.size() > 0; });
        };
        QDeadlineTimer deadline(60000);
        qsizetype seen = 0;
        while ((seen = staged()) < 4 && !deadline.hasExpired() && p.state() == QProcess::Running)
            QThread::msleep(5);
        return seen >= 4;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QDir().mkpath(path(QStringLiteral("src")));
        QVERIFY(writePages(path(QStringLiteral("src/doc.tif")), 3, 120, 90));
        QVERIFY(writePages(path(QStringLiteral("src/anim.gif")), 4, 60, 40));
        QVERIFY(test::writeWithVips(
            test::makePicture(200, 150), path(QStringLiteral("src/photo.jpg"))));
        QVERIFY(
            test::writeWithVips(test::makePicture(64, 48), path(QStringLiteral("src/small.png"))));
        QVERIFY(test::writeFile(path(QStringLiteral("src/damaged.jpg")),
            QByteArray("\xff\xd8\xff\xe0 not really", 16)));
        // a 3-page PDF, written by the engine's own PDF writer
        std::vector<engine::Image> images;
        std::vector<engine::PdfPage> pages;
        for (int i = 0; i < 3; ++i) {
            images.push_back(test::makePicture(100 + 10 * i, 80));
            const double w = engine::pdfWidthPoints(images.back()),
                         h = engine::pdfHeightPoints(images.back());
            pages.push_back({ w, h, { { i, 0, 0, w, h } } });
        }
        QVERIFY(engine::savePdf(
            images, pages, {}, 90, path(QStringLiteral("src/doc.pdf")).toStdString())
                    .ok());
    }

    void badCommandLines()
    {
        QCOMPARE(runKelbrin({ "--process" }).exitCode, 2);
        QCOMPARE(runKelbrin({ "--process", path("none.kbpj") }).exitCode, 2);
        QCOMPARE(runKelbrin({ "--process", path("x.kbpj"), "--overwrite=maybe" }).exitCode, 2);
        QCOMPARE(runKelbrin({ "--process", path("x.kbpj"), "--folder", path("src") }).exitCode, 2);
        QCOMPARE(runKelbrin({ "--watch", path("x.kbpj"), "--plan" }).exitCode, 2);
        QCOMPARE(runKelbrin({ "--watch", path("x.kbpj"), "--interval", "0" }).exitCode, 2);
        test::writeFile(path(QStringLiteral("broken.kbpj")),
            "[AddPhoto]\r\n0lvPhoto=\r\n[frmCounter]\r\nrb1Digit=perhaps\r\n");
        const RunResult broken = runKelbrin({ "--process", path("broken.kbpj") });
        QCOMPARE(broken.exitCode, 2);
        QVERIFY(broken.err.contains(QStringLiteral("frmCounter/rb1Digit")));
        const RunResult help = runKelbrin({ "--help" });
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QStringLiteral("--overwrite=ask|yes-all|skip-all")));
    }

    void multiPageSources()
    {
        // every page to a file of its own, then each source into one document
        const QString out = path(QStringLiteral("pages"));
        Job job = jobFor({ path("src/doc.tif") }, out);
        RunResult r = runKelbrin({ "--process", project(job, "pages.kbpj"), "--quiet" });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QDir(out).entryList(QDir::Files),
            (QStringList { "doc-1.jpg", "doc-2.jpg", "doc-3.jpg" }));
        // quiet: no progress, the counts on standard error
        QCOMPARE(r.err, QStringLiteral("Completed: 3 saved, 0 skipped, 0 failed.\n"));

        const QString single = path(QStringLiteral("single"));
        Job tiff = jobFor({ path("src/doc.tif") }, single);
        tiff.settings.output.format = OutputFormat::Tif;
        tiff.settings.output.options.tiff.oneDocument = true;
        QCOMPARE(runKelbrin({ "--process", project(tiff, "tiff.kbpj") }).exitCode, 0);
        QCOMPARE(test::vipsField(single + QStringLiteral("/doc.tif"), QStringLiteral("n-pages")),
            QStringLiteral("3"));

        Job gif = jobFor({ path("src/anim.gif") }, single);
        gif.settings.output.format = OutputFormat::Gif;
        gif.settings.output.options.gif.oneDocument = true;
        gif.settings.output.options.gif.frameIntervalMs = 200; // 200 ms
        QCOMPARE(runKelbrin({ "--process", project(gif, "gif.kbpj") }).exitCode, 0);
        const QString gifOut = single + QStringLiteral("/anim.gif");
        QCOMPARE(test::vipsField(gifOut, QStringLiteral("n-pages")), QStringLiteral("4"));
        QCOMPARE(test::identify(gifOut, QStringLiteral("%T,")), QStringLiteral("20,20,20,20,"));

        Job pdf = jobFor({ path("src/doc.pdf") }, single);
        pdf.settings.output.format = OutputFormat::Pdf;
        pdf.settings.output.options.pdf.oneDocument = true;
        QCOMPARE(runKelbrin({ "--process", project(pdf, "pdf.kbpj") }).exitCode, 0);
        const QByteArray info
            = test::run(QStringLiteral("pdfinfo"), { single + QStringLiteral("/doc.pdf") });
        QVERIFY2(
            QString::fromUtf8(info).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))),
            info.constData());
    }

    // A JPEG photo and a PNG with alpha to WebP, AVIF, HEIC and JPEG XL, read
    // back by each format's own decoder; then every output, an animated WebP
    // and damaged files back to JPEG.
    void newerFormatsBothWays()
    {
        const QString alpha = path(QStringLiteral("src/alpha.png"));
        QVERIFY(test::writeWithVips(test::makePicture(96, 64, true), alpha));
        struct Way {
            OutputFormat format;
            const char* extension;
            QStringList decode; // %1 input, %2 PNG
        };
        const Way ways[] = {
            { OutputFormat::Webp, "webp", { "dwebp", "%1", "-o", "%2" } },
            { OutputFormat::Avif, "avif", { "heif-convert", "%1", "%2" } },
            { OutputFormat::Heic, "heic", { "heif-convert", "%1", "%2" } },
            { OutputFormat::Jxl, "jxl", { "djxl", "%1", "%2" } },
        };
        const QString out = path(QStringLiteral("newer"));
        QStringList outputs;
        for (const Way& way : ways) {
            Job job = jobFor({ path("src/photo.jpg"), alpha }, out);
            job.settings.output.format = way.format;
            const QString name = QStringLiteral("to-%1.kbpj").arg(way.extension);
            const RunResult r = runKelbrin({ "--process", project(job, name), "--quiet" });
            QVERIFY2(r.exitCode == 0,
                qPrintable(QStringLiteral("%1: exit %2\n%3%4")
                               .arg(name)
                               .arg(r.exitCode)
                               .arg(r.out, r.err)));
            for (const auto& [stem, w, h, bands] :
                { std::tuple { "photo", 200, 150, 3 }, std::tuple { "alpha", 96, 64, 4 } }) {
                const QString file = QStringLiteral("%1/%2.%3").arg(out, stem, way.extension);
                const QString png = file + QStringLiteral(".png");
                QStringList arguments = way.decode.mid(1);
                for (QString& a : arguments)
                    a.replace(QStringLiteral("%1"), file).replace(QStringLiteral("%2"), png);
                int code = -1;
                const QByteArray said = test::run(way.decode.front(), arguments, &code, true);
                QVERIFY2(code == 0, said.constData());
                QCOMPARE(test::vipsField(png, "width").toInt(), w);
                QCOMPARE(test::vipsField(png, "height").toInt(), h);
                QCOMPARE(test::vipsField(png, "bands").toInt(), bands);
                QFile::remove(png);
                // under a name of its own, for the way back to JPEG
                const QString copy = path(QStringLiteral("src/%1-%2.%2").arg(stem, way.extension));
                QVERIFY(QFile::copy(file, copy));
                outputs << copy;
            }
        }

        // lossless WebP and JPEG XL keep every pixel
        for (const auto& [format, extension] :
            { std::pair { OutputFormat::Webp, "webp" }, std::pair { OutputFormat::Jxl, "jxl" } }) {
            const QString lossless = path(QStringLiteral("lossless-%1").arg(extension));
            Job job = jobFor({ alpha }, lossless);
            job.settings.output.format = format;
            job.settings.output.options.webp.lossless = job.settings.output.options.jxl.lossless
                = true;
            QCOMPARE(
                runKelbrin({ "--process", project(job, "lossless.kbpj"), "--quiet" }).exitCode, 0);
            const auto saved
                = engine::load((lossless + QStringLiteral("/alpha.") + extension).toStdString());
            const auto source = engine::load(alpha.toStdString());
            QVERIFY(saved.ok() && source.ok());
            QCOMPARE(test::meanDifference(*saved, *source), 0.0);
        }

        // an animated WebP: each frame a page; damaged files fail with a reason
        const QString anim = path(QStringLiteral("src/anim.webp"));
        QVERIFY(writePages(anim, 3, 60, 40));
        QCOMPARE(test::vipsField(anim, "n-pages"), QStringLiteral("3"));
        QStringList damaged;
        for (const QString& file : { outputs[0], outputs[2], outputs[4], outputs[6] }) {
            const QString cut = path(QStringLiteral("src/cut-") + QFileInfo(file).fileName());
            test::writeFile(cut, test::readFile(file).left(300));
            damaged << cut;
        }
        const QString back = path(QStringLiteral("back"));
        Job job = jobFor(outputs + QStringList { anim } + damaged, back);
        const RunResult r = runKelbrin({ "--process", project(job, "back.kbpj") });
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QStringLiteral("Completed: 11 saved, 0 skipped, 4 failed.")),
            qPrintable(r.out));
        for (const QString& cut : damaged)
            QVERIFY2(r.out.contains(cut + QStringLiteral(": fail: ")), qPrintable(r.out));
        QStringList expected { "anim-1.jpg", "anim-2.jpg", "anim-3.jpg" };
        for (const QString& file : outputs)
            expected << QFileInfo(file).completeBaseName() + QStringLiteral(".jpg");
        expected.removeDuplicates();
        expected.sort();
        QCOMPARE(QDir(back).entryList(QDir::Files), expected);
    }

    // Three shards, at once and one after another, write what one run writes,
    // byte for byte: counter names, a multi-page TIFF, two photos sharing an
    // output name (the later one's file stays) and a damaged photo. --plan
    // writes nothing; each shard's report has a valid line per photo or page.
    void shardsWriteWhatOneRunWrites()
    {
        QDir().mkpath(path(QStringLiteral("shards/x")));
        QStringList photos;
        for (int i = 1; i <= 5; ++i) {
            photos << path(QStringLiteral("shards/p%1.png").arg(i));
            QVERIFY(test::writeWithVips(test::makePicture(60 + i, 40), photos.back()));
        }
        const QString twin = path(QStringLiteral("shards/x/p1.png"));
        QVERIFY(test::writeWithVips(test::makePicture(90, 30), twin));
        const QStringList list { photos[0], photos[1], twin, path("src/doc.tif"), photos[2],
            path("src/damaged.jpg"), photos[3], photos[4] };

        const QString out = path(QStringLiteral("shards-out"));
        const auto contents = [&] {
            QMap<QString, QByteArray> files;
            for (const QString& name : QDir(out).entryList(QDir::Files))
                files.insert(name, test::readFile(out + QLatin1Char('/') + name));
            return files;
        };
        for (const bool counters : { false, true }) {
            Job job = jobFor(list, out);
            job.settings.askBeforeReplacing = false;
            // photos that share an output name replace each other's file
            job.settings.output.naming.sameName = SameNamePolicy::Replace;
            if (counters) {
                job.settings.output.naming.mode = RenameMode::CustomName;
                job.settings.output.naming.customName = QStringLiteral("[Counter]_[OriginalName]");
            }
            const QString project = this->project(job, QStringLiteral("shards.kbpj"));

            QDir(out).removeRecursively();
            const RunResult plan = runKelbrin({ "--process", project, "--plan" });
            QCOMPARE(plan.exitCode, 0);
            QVERIFY(!QFileInfo::exists(out));
            QCOMPARE(plan.out.count(QStringLiteral(" -> ")), 10);
            if (!counters)
                QCOMPARE(plan.out.count(QStringLiteral("[same name as another photo]")), 2);

            QCOMPARE(
                runKelbrin({ "--process", project, "--quiet" }).exitCode, 1); // the damaged one
            const QMap<QString, QByteArray> single = contents();
            QCOMPARE(single.size(), counters ? 9 : 8);

            // at once
            QDir(out).removeRecursively();
            std::vector<std::unique_ptr<QProcess>> running;
            QStringList reports;
            for (int k = 0; k < 3; ++k) {
                reports << path(QStringLiteral("report-%1-%2.jsonl").arg(counters).arg(k));
                QFile::remove(reports.back());
                auto p = std::make_unique<QProcess>();
                p->start(qEnvironmentVariable("KELBRIN_EXE"),
                    { "--process", project, "--quiet", "--shard", QStringLiteral("%1/3").arg(k),
                        "--report", reports.back() });
                running.push_back(std::move(p));
            }
            for (auto& p : running)
                QVERIFY(p->waitForFinished(120000));
            QCOMPARE(contents(), single);
            int lines = 0;
            for (const QString& report : reports) {
                for (const QByteArray& line : test::readFile(report).split('\n')) {
                    if (line.isEmpty())
                        continue;
                    ++lines;
                    QJsonParseError error;
                    const QJsonObject row = QJsonDocument::fromJson(line, &error).object();
                    QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
                    const QString status = row.value("status").toString();
                    QVERIFY2(QStringList({ "saved", "skipped", "failed" }).contains(status),
                        line.constData());
                    if (status == QLatin1String("saved")) {
                        QVERIFY(row.value("width").toInt() > 0 && row.value("bytes").toInt() > 0);
                        QVERIFY(
                            single.contains(QFileInfo(row.value("output").toString()).fileName()));
                    }
                }
            }
            QCOMPARE(lines, 10); // 7 photos and 3 pages

            // one after another, in another order
            QDir(out).removeRecursively();
            for (const char* k : { "2/3", "0/3", "1/3" })
                runKelbrin({ "--process", project, "--quiet", "--shard", k });
            QCOMPARE(contents(), single);
        }

        // what a shard cannot do
        Job asking = jobFor({ photos[0] }, out);
        asking.settings.askBeforeReplacing = true;
        const QString askingProject = project(asking, QStringLiteral("asking.kbpj"));
        QCOMPARE(runKelbrin({ "--process", askingProject, "--shard", "0/2" }).exitCode, 2);
        QCOMPARE(runKelbrin({ "--process", askingProject, "--shard", "0/2", "--overwrite=skip-all",
                                "--plan" })
                     .exitCode,
            0);
        for (const char* bad : { "3/3", "-1/2", "1/0", "a/b", "env/4" }) {
            const RunResult r = runKelbrin({ "--process", askingProject, "--shard", bad });
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains(QStringLiteral("--shard ")), qPrintable(r.err));
        }
        const RunResult noFolder = runKelbrin({ "--process", askingProject, "--overwrite=yes-all",
            "--report", path(QStringLiteral("no-such-folder/report.jsonl")) });
        QCOMPARE(noFolder.exitCode, 2);
    }

    // The report's width and height are those of the file written: a resized
    // photo at its new size, an icon at the size its saver shrank it to.
    void reportGivesTheSizeOfTheFileWritten_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<ResizeChoice>("resize");
        QTest::newRow("JPEG resized") << OutputFormat::Jpg << ResizeChoice::Screen1600x1200;
        QTest::newRow("PNG at its own size") << OutputFormat::Png << ResizeChoice::OriginalSize;
        QTest::newRow("icon shrunk by its saver")
            << OutputFormat::Ico << ResizeChoice::Screen1600x1200;
    }
    void reportGivesTheSizeOfTheFileWritten()
    {
        QFETCH(OutputFormat, format);
        QFETCH(ResizeChoice, resize);
        const QString out = path(QStringLiteral("sizes-out"));
        QDir(out).removeRecursively();
        Job job = jobFor({ path("src/photo.jpg") }, out);
        job.settings.output.format = format;
        job.settings.output.size.choice = resize;
        const QString report = path(QStringLiteral("sizes.jsonl"));
        QFile::remove(report);
        QCOMPARE(runKelbrin({ "--process", project(job, QStringLiteral("sizes.kbpj")), "--quiet",
                                "--report", report })
                     .exitCode,
            0);
        const QJsonObject row = QJsonDocument::fromJson(test::readFile(report).trimmed()).object();
        const QString output = row.value("output").toString();
        QCOMPARE(row.value("status").toString(), QStringLiteral("saved"));
        QCOMPARE(row.value("width").toInt(), test::vipsField(output, "width").toInt());
        QCOMPARE(row.value("height").toInt(), test::vipsField(output, "height").toInt());
    }

    // kill -9 mid-run: the report holds whole lines only, each valid JSON.
    void aKilledRunLeavesWholeReportLines()
    {
        QStringList photos;
        for (int i = 0; i < 12; ++i) {
            photos << path(QStringLiteral("big-%1.png").arg(i));
            QVERIFY(test::writeWithVips(test::makePicture(2400, 1600), photos.back()));
        }
        Job job = jobFor(photos, path(QStringLiteral("killed")));
        job.settings.askBeforeReplacing = false;
        const QString report = path(QStringLiteral("killed.jsonl"));
        QFile::remove(report);
        QProcess p;
        p.start(qEnvironmentVariable("KELBRIN_EXE"),
            { "--process", project(job, QStringLiteral("killed.kbpj")), "--quiet", "--report",
                report });
        QVERIFY(QTest::qWaitFor([&] { return test::readFile(report).contains('\n'); }, 60000));
        p.kill();
        QVERIFY(p.waitForFinished(30000));
        const QByteArray text = test::readFile(report);
        QVERIFY(text.endsWith('\n'));
        for (const QByteArray& line : text.split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError error;
            QJsonDocument::fromJson(line, &error);
            QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
        }
    }

    // A run that stopped part-way is resumed from its report: only what is
    // missing is done again. A report of another project, or a file that is
    // not a report, is refused.
    void resumeRedoesOnlyWhatIsMissing()
    {
        const QString out = path(QStringLiteral("resumed"));
        Job job
            = jobFor({ path("src/photo.jpg"), path("src/small.png"), path("src/doc.tif") }, out);
        job.settings.askBeforeReplacing = false;
        const QString project = this->project(job, QStringLiteral("resume.kbpj"));
        const QString report = path(QStringLiteral("resume.jsonl"));
        QFile::remove(report);
        QCOMPARE(runKelbrin({ "--process", project, "--quiet", "--report", report }).exitCode, 0);
        QCOMPARE(test::readFile(report).count('\n'), 5);
        // as a killed run leaves it: one output missing, a cut last line
        QVERIFY(QFile::remove(out + QStringLiteral("/doc-2.jpg")));
        QFile cut(report);
        QVERIFY(cut.open(QIODevice::Append));
        cut.write("{\"project\":\"");
        cut.close();

        const RunResult resumed
            = runKelbrin({ "--process", project, "--resume", report, "--report", report });
        QCOMPARE(resumed.exitCode, 0);
        QCOMPARE(resumed.out.count(QStringLiteral(": 100 %: saved by an earlier run")), 4);
        QVERIFY2(resumed.out.contains(path("src/doc.tif") + QStringLiteral(" (page 2): 100 %\n")),
            qPrintable(resumed.out));
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/doc-2.jpg")));

        // killed again the same way: the cut line stays cut, the lines after
        // it whole, and the report still resumes
        QVERIFY(QFile::remove(out + QStringLiteral("/photo.jpg")));
        QVERIFY(cut.open(QIODevice::Append));
        cut.write("{\"project\":\"");
        cut.close();
        const RunResult again
            = runKelbrin({ "--process", project, "--resume", report, "--report", report });
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(again.out.count(QStringLiteral(": 100 %: saved by an earlier run")), 4);
        QVERIFY2(again.out.startsWith(path("src/photo.jpg") + QStringLiteral(": 100 %\n")),
            qPrintable(again.out));
        QVERIFY(test::readFile(report).endsWith("}\n"));

        Job other = jobFor({ path("src/photo.jpg") }, out);
        other.settings.askBeforeReplacing = false;
        const RunResult wrong = runKelbrin({ "--process",
            this->project(other, QStringLiteral("other.kbpj")), "--resume", report });
        QCOMPARE(wrong.exitCode, 2);
        QVERIFY2(wrong.err.contains(QStringLiteral("another project")), qPrintable(wrong.err));
        const QString notReport = path(QStringLiteral("not-a-report.jsonl"));
        test::writeFile(notReport, "hello\nworld\n");
        const RunResult bad = runKelbrin({ "--process", project, "--resume", notReport });
        QCOMPARE(bad.exitCode, 2);
        QVERIFY2(bad.err.contains(QStringLiteral("not a report (line 1)")), qPrintable(bad.err));
    }

    // A job of three outputs: one pass writes each output's files at its own
    // size, one line per photo (page) and output; the plan, the report, a
    // resumed run and shards see every output.
    void severalOutputsInOnePass()
    {
        const QString out = path(QStringLiteral("outputs"));
        Job job = jobFor({ path("src/photo.jpg"), path("src/doc.tif"), path("src/gone.jpg") },
            out + QStringLiteral("/full"));
        job.settings.askBeforeReplacing = false;
        OutputSpec web = job.settings.output;
        web.name = QStringLiteral("Web");
        web.format = OutputFormat::Webp;
        web.size.choice = ResizeChoice::CustomSize;
        web.size.width = QStringLiteral("100");
        web.size.fit = FitMode::LongEdge;
        web.folder.path = out + QStringLiteral("/web");
        OutputSpec thumbs = web;
        thumbs.name = QStringLiteral("Thumbnails");
        thumbs.format = OutputFormat::Png;
        thumbs.size.width = thumbs.size.height = QStringLiteral("32");
        thumbs.size.fit = FitMode::FillAndCrop;
        thumbs.folder.path = out + QStringLiteral("/thumbs");
        job.settings.moreOutputs << web << thumbs;
        const QString project = this->project(job, QStringLiteral("outputs.kbpj"));

        const RunResult plan = runKelbrin({ "--process", project, "--plan" });
        QCOMPARE(plan.out.count(QStringLiteral(" -> ")), 12); // (1 photo + 3 pages) x 3
        QVERIFY(
            plan.out.contains(path("src/doc.tif") + " (page 3) -> " + out + "/thumbs/doc-3.png"));

        const QString report = path(QStringLiteral("outputs.jsonl"));
        QFile::remove(report);
        const RunResult run = runKelbrin({ "--process", project, "--report", report });
        QCOMPARE(run.exitCode, 1); // the photo that is gone
        QVERIFY2(
            run.out.contains(path("src/photo.jpg") + " -> " + out + "/web/photo.webp: 100 %\n"),
            qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("Completed: 12 saved, 0 skipped, 3 failed.")));
        const QMap<QString, QSize> sizes { { "full/photo.jpg", { 200, 150 } },
            { "full/doc-2.jpg", { 120, 90 } }, { "web/photo.webp", { 100, 75 } },
            { "web/doc-3.webp", { 100, 75 } }, { "thumbs/photo.png", { 32, 32 } },
            { "thumbs/doc-1.png", { 32, 32 } } };
        for (auto it = sizes.begin(); it != sizes.end(); ++it) {
            const auto facts = imaging::inspectPhoto(out + QLatin1Char('/') + it.key());
            QVERIFY2(facts, qPrintable(it.key()));
            QCOMPARE(facts->size, it.value());
        }
        QCOMPARE(QDir(out + QStringLiteral("/web")).entryList(QDir::Files).size(), 4);
        QMap<int, int> perOutput;
        for (const QByteArray& line : test::readFile(report).split('\n')) {
            if (!line.isEmpty())
                ++perOutput[QJsonDocument::fromJson(line).object().value("outputIndex").toInt()];
        }
        QCOMPARE(perOutput, (QMap<int, int> { { 1, 5 }, { 2, 5 }, { 3, 5 } }));

        // resumed: only the one file that is missing is made again
        QVERIFY(QFile::remove(out + QStringLiteral("/web/doc-2.webp")));
        const RunResult resumed = runKelbrin({ "--process", project, "--resume", report });
        QCOMPARE(resumed.out.count(QStringLiteral(": 100 %: saved by an earlier run")), 11);
        QVERIFY2(resumed.out.contains(
                     path("src/doc.tif") + " (page 2) -> " + out + "/web/doc-2.webp: 100 %\n"),
            qPrintable(resumed.out));

        // two shards write what the whole run wrote
        const auto files = [&] {
            QStringList all;
            QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                all << it.next().mid(out.size());
            all.sort();
            return all;
        };
        const QStringList whole = files();
        QCOMPARE(whole.size(), 12);
        QDir(out).removeRecursively();
        for (const char* shard : { "1/2", "0/2" })
            runKelbrin({ "--process", project, "--quiet", "--shard", shard });
        QCOMPARE(files(), whole);
    }

    // A library tree run twice with --only-changed into mirrored folders: the
    // second run skips everything ("skip: up to date", exit 0); a new photo
    // and a touched one are the only ones made.
    void reRunsOfALibraryTree()
    {
        const QString lib = path(QStringLiteral("library"));
        const QString out = path(QStringLiteral("library-out"));
        const QStringList names { "2023/Rome/IMG_0001.jpg", "2024/Oslo/IMG_0001.jpg", "a.png" };
        QStringList photos;
        for (const QString& name : names) {
            photos << lib + QLatin1Char('/') + name;
            QDir().mkpath(QFileInfo(photos.last()).absolutePath());
            QVERIFY(test::writeWithVips(test::makePicture(80, 60), photos.last()));
        }
        Job job = jobFor(photos, out);
        job.settings.askBeforeReplacing = false;
        job.settings.output.keepFolders = true;
        const QString project = this->project(job, QStringLiteral("library.kbpj"));
        const RunResult first = runKelbrin({ "--process", project, "--only-changed" });
        QCOMPARE(first.exitCode, 0);
        for (const char* made : { "/2023/Rome/IMG_0001.jpg", "/2024/Oslo/IMG_0001.jpg", "/a.jpg" })
            QVERIFY2(QFileInfo::exists(out + QLatin1String(made)), made);

        const RunResult second = runKelbrin({ "--process", project, "--only-changed" });
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.out.count(QStringLiteral(": skip: up to date\n")), 3);
        QVERIFY2(second.out.contains(
                     QStringLiteral("Completed: 0 saved, 3 up to date, 0 skipped, 0 failed.")),
            qPrintable(second.out));

        QVERIFY(test::writeWithVips(test::makePicture(90, 60), photos[1]));
        const RunResult third = runKelbrin({ "--process", project, "--only-changed" });
        QCOMPARE(third.out.count(QStringLiteral(": skip: up to date\n")), 2);
        QVERIFY2(
            third.out.contains(photos[1] + QStringLiteral(": 100 %\n")), qPrintable(third.out));
        // without the option every photo is made again
        QCOMPARE(runKelbrin({ "--process", project }).out.count(QStringLiteral(": 100 %\n")), 3);
    }

    // --watch on a folder where photos appear: one being written (in parts,
    // held open) is taken only once it is closed, one deleted mid-write never,
    // the folder removed and made again is watched again; the outputs in the
    // watched folder are not taken as photos; SIGTERM ends the watch.
    void watchFolder()
    {
        const QString inbox = path(QStringLiteral("inbox"));
        const QString out = path(QStringLiteral("inbox-out"));
        QDir(inbox).removeRecursively();
        QDir().mkpath(inbox);
        Job job = jobFor({}, out);
        job.settings.askBeforeReplacing = false;
        OutputSpec beside = job.settings.output; // outputs into the watched folder itself
        beside.format = OutputFormat::Png;
        beside.folder.besideSource = true;
        job.settings.moreOutputs << beside;
        const QString project = this->project(job, QStringLiteral("watch.kbpj"));
        QByteArray photo;
        {
            const QString made = path(QStringLiteral("watch-photo.jpg"));
            QVERIFY(test::writeWithVips(test::makePicture(120, 90), made));
            photo = test::readFile(made);
        }

        QProcess p;
        p.setProgram(qEnvironmentVariable("KELBRIN_EXE"));
        p.setArguments({ "--watch", project, "--folder", inbox, "--interval", "0.05" });
        p.start();
        QVERIFY(p.waitForStarted());
        QString seen;
        const auto waitForLine = [&](const QString& line) {
            QDeadlineTimer deadline(60000);
            while (
                !seen.contains(line) && !deadline.hasExpired() && p.state() == QProcess::Running) {
                p.waitForReadyRead(200);
                seen += QString::fromUtf8(p.readAllStandardOutput());
            }
            return seen.contains(line);
        };

        // written in two parts, held open in between
        QFile slow(inbox + QStringLiteral("/slow.jpg"));
        QVERIFY(slow.open(QIODevice::WriteOnly));
        slow.write(photo.left(photo.size() / 2));
        slow.flush();
        QFile gone(inbox + QStringLiteral("/gone.jpg"));
        QVERIFY(gone.open(QIODevice::WriteOnly));
        gone.write(photo.left(100));
        gone.flush();
        // a photo written whole meanwhile: once it is done, the watch has
        // looked at the open ones more than once
        QVERIFY(test::writeFile(inbox + QStringLiteral("/first.jpg"), photo));
        QVERIFY2(waitForLine(inbox + QStringLiteral("/first.jpg -> ") + out
                     + QStringLiteral("/first.jpg: 100 %\n")),
            qPrintable(seen + p.readAllStandardError()));
        QVERIFY2(!seen.contains(QStringLiteral("slow.jpg")), qPrintable(seen));
        QVERIFY(QFile::remove(gone.fileName())); // still open, as a copy cut short
        gone.close();
        slow.write(photo.mid(photo.size() / 2));
        slow.close();
        QVERIFY2(waitForLine(inbox + QStringLiteral("/slow.jpg -> ") + inbox
                     + QStringLiteral("/slow.png: 100 %\n")),
            qPrintable(seen));

        // the folder goes away and comes back with a photo in it (the round
        // that told the last line may still be removing its lock file there)
        QDeadlineTimer removing(30000);
        while (!QDir(inbox).removeRecursively() && !removing.hasExpired())
            QThread::msleep(10);
        QVERIFY(!QFileInfo::exists(inbox));
        QVERIFY(test::writeFile(inbox + QStringLiteral("/again.jpg"), photo));
        QVERIFY2(waitForLine(inbox + QStringLiteral("/again.jpg -> ") + inbox
                     + QStringLiteral("/again.png: 100 %\n")),
            qPrintable(seen));

        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(60000));
        seen += QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("the watch has stopped"));
        // each photo once per output; nothing of the deleted one, and no
        // output taken for a photo
        QCOMPARE(seen.count(QStringLiteral(": 100 %\n")), 6);
        QVERIFY2(!seen.contains(QStringLiteral("gone.jpg")), qPrintable(seen));
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/again.jpg")));
    }

    // A watch of a tree keeps the folder structure below the watched folder,
    // even when a round has a single photo (whose own folder is all the
    // photos of that round share).
    void watchedTreeKeepsItsFolders()
    {
        const QString tree = path(QStringLiteral("watched-tree"));
        const QString out = path(QStringLiteral("watched-tree-out"));
        QDir().mkpath(tree);
        Job job = jobFor({}, out);
        job.settings.askBeforeReplacing = false;
        job.settings.output.keepFolders = true;
        const QString project = this->project(job, QStringLiteral("watch-tree.kbpj"));
        QProcess p;
        p.setProgram(qEnvironmentVariable("KELBRIN_EXE"));
        p.setArguments({ "--watch", project, "--folder", tree, "--subfolders", "--interval", "0.05",
            "--quiet" });
        p.start();
        QVERIFY(p.waitForStarted());
        const QString photo = tree + QStringLiteral("/2024/Oslo/a.jpg");
        QDir().mkpath(QFileInfo(photo).absolutePath());
        QVERIFY(test::writeWithVips(test::makePicture(60, 40), photo));
        QString seen;
        QDeadlineTimer deadline(60000);
        while (!seen.contains(QStringLiteral("100 %")) && !deadline.hasExpired()) {
            p.waitForReadyRead(200);
            seen += QString::fromUtf8(p.readAllStandardOutput());
        }
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(seen.contains(photo + QStringLiteral(": 100 %")), qPrintable(seen));
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/2024/Oslo/a.jpg")));
    }

    // A watermark sized by the photo's width has the same share of it on a
    // small and a camera-sized photo, in a large and a small output.
    void watermarkInProportionInEveryOutput()
    {
        const QString out = path(QStringLiteral("marks"));
        QStringList photos;
        for (const int width : { 900, 6000 }) {
            photos << path(QStringLiteral("src/black-%1.png").arg(width));
            QVERIFY(test::writeWithVips(
                engine::Image(vips::VImage::black(
                    width, width * 2 / 3, vips::VImage::option()->set("bands", 3))
                                  .copy(vips::VImage::option()->set(
                                      "interpretation", VIPS_INTERPRETATION_sRGB))),
                photos.back()));
        }
        Job job = jobFor(photos, out + QStringLiteral("/large"));
        job.settings.askBeforeReplacing = false;
        job.settings.output.format = OutputFormat::Png;
        job.chain << FilterEntry { QStringLiteral("Watermark Text"),
            QStringLiteral(
                "Kelbrin 2026;DejaVu Sans;12;False;False;16777215;1;CenterCenter;0;2;25"),
            true };
        OutputSpec small = job.settings.output;
        small.size.choice = ResizeChoice::CustomSize;
        small.size.width = QStringLiteral("400");
        small.size.fit = FitMode::LongEdge;
        small.folder.path = out + QStringLiteral("/small");
        job.settings.moreOutputs << small;
        QCOMPARE(runKelbrin({ "--process", project(job, QStringLiteral("marks.kbpj")), "--quiet" })
                     .exitCode,
            0);
        for (const char* folder : { "large", "small" }) {
            for (const int width : { 900, 6000 }) {
                const QString file = out
                    + QStringLiteral("/%1/black-%2.png").arg(QLatin1String(folder)).arg(width);
                const auto saved = engine::load(file.toStdString());
                QVERIFY2(saved.ok(), qPrintable(file));
                vips::VImage rows;
                const vips::VImage columns = (vipsOf(*saved).bandmean() > 20.0).project(&rows);
                int first = -1;
                int last = -1;
                for (int x = 0; x < saved->width(); ++x) {
                    if (columns(x, 0)[0] > 0) {
                        first = first < 0 ? x : first;
                        last = x;
                    }
                }
                const double share = (last - first + 1) / static_cast<double>(saved->width());
                QVERIFY2(std::abs(share - 0.25) < 0.02,
                    qPrintable(file + QStringLiteral(": ") + QString::number(share)));
            }
        }
    }

    // "All photos in one document": one PDF and one TIFF of a mixed list,
    // each page its photo's own size, in list order; shards refuse it.
    void oneDocumentOfTheWholeList()
    {
        const QString out = path(QStringLiteral("whole-list"));
        Job job
            = jobFor({ path("src/photo.jpg"), path("src/doc.tif"), path("src/small.png") }, out);
        job.settings.askBeforeReplacing = false;
        job.settings.output.format = OutputFormat::Tif;
        job.settings.output.listDocument = true;
        OutputSpec pdf = job.settings.output;
        pdf.format = OutputFormat::Pdf;
        job.settings.moreOutputs << pdf;
        const QString project = this->project(job, QStringLiteral("whole-list.kbpj"));
        const RunResult run = runKelbrin({ "--process", project });
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList { "photo.pdf", "photo.tif" }));
        const QList<QSize> sizes { { 200, 150 }, { 120, 90 }, { 120, 90 }, { 120, 90 },
            { 64, 48 } };
        for (const char* name : { "photo.tif", "photo.pdf" }) {
            const std::string file = (out + QLatin1Char('/') + QLatin1String(name)).toStdString();
            const auto info = engine::inspect(file);
            QVERIFY(info.ok());
            QCOMPARE(info->pages, 5);
            if (QLatin1String(name) != QLatin1String("photo.tif"))
                continue;
            for (int i = 0; i < 5; ++i) {
                engine::LoadOptions page;
                page.page = i;
                const auto loaded = engine::load(file, page);
                QVERIFY(loaded.ok());
                QCOMPARE(QSize(loaded->width(), loaded->height()), sizes[i]);
            }
        }
        // the second page of the TIFF is the first page of the source document
        const RunResult shard = runKelbrin({ "--process", project, "--shard", "0/2" });
        QCOMPARE(shard.exitCode, 2);
        QVERIFY(shard.err.contains(QStringLiteral("one document of all its photos")));
    }

    // A report or resume file that is not a regular file is refused before
    // the run (a FIFO is not even opened: that would wait for a writer), and
    // so is a resume file too large to be a report.
    void reportAndResumeAreRegularFiles_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("file"); // made by the test when it names a FIFO or a folder
        QTest::addColumn<QString>("refusal");
        const QString notRegular = QStringLiteral("is not a regular file");
        for (const char* option : { "--report", "--resume" }) {
            const QString o = QString::fromLatin1(option);
            QTest::newRow(qPrintable(o + " FIFO")) << o << path("fifo") << notRegular;
            QTest::newRow(qPrintable(o + " folder")) << o << path("src") << notRegular;
            QTest::newRow(qPrintable(o + " device"))
                << o
                << (o == "--report" ? QStringLiteral("/dev/full") : QStringLiteral("/dev/zero"))
                << notRegular;
        }
        QTest::newRow("--resume larger than 256 MB") << QStringLiteral(
            "--resume") << path("huge.jsonl") << QStringLiteral("is larger than 256 MB");
    }
    void reportAndResumeAreRegularFiles()
    {
        QFETCH(QString, option);
        QFETCH(QString, file);
        QFETCH(QString, refusal);
        if (file == path("fifo") && !QFileInfo::exists(file))
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        if (file == path("huge.jsonl")) {
            QFile huge(file); // sparse: no room taken on the disk
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(257LL * 1024 * 1024));
        }
        const QString out = path(QStringLiteral("irregular"));
        Job job = jobFor({ path("src/small.png") }, out);
        const RunResult r = runKelbrin(
            { "--process", project(job, QStringLiteral("irregular.kbpj")), option, file });
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(refusal), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(out));
    }

    // On a terminal the run draws one line that redraws itself; a failure
    // keeps its line.
    void aTerminalGetsAProgressBar()
    {
        const QString out = path(QStringLiteral("terminal"));
        const Job job = jobFor({ path("src/photo.jpg"), path("src/damaged.jpg") }, out);
        const QString project = this->project(job, QStringLiteral("terminal.kbpj"));
        QProcess script; // a pseudo-terminal for the run's standard output
        script.start(QStringLiteral("script"),
            { "-qec",
                QStringLiteral("'%1' --process '%2'")
                    .arg(qEnvironmentVariable("KELBRIN_EXE"), project),
                "/dev/null" });
        QVERIFY(script.waitForFinished(120000));
        const QString shown = QString::fromUtf8(script.readAllStandardOutput());
        QVERIFY2(shown.contains(QStringLiteral("[###############---------------] 1/2")),
            qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("damaged.jpg: fail: ")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("photo.jpg: 100 %")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Completed: 1 saved, 0 skipped, 1 failed.")),
            qPrintable(shown));
    }

    void formatsLoadedPartWayThroughARun()
    {
        // the batch starts without libvips' format modules and loads them at
        // the first photo that is neither a JPEG nor a PNG (the PDF reader,
        // ImageMagick's BMP reader), while the other worker goes on
        const QString bmp = path(QStringLiteral("src/picture.bmp"));
        QVERIFY(engine::saveBmp(test::makePicture(90, 60), bmp.toStdString()).ok());
        const QString later = path(QStringLiteral("src/later.jpg"));
        QVERIFY(test::writeWithVips(test::makePicture(80, 60), later));
        const QString out = path(QStringLiteral("mixed"));
        const Job job = jobFor(
            { path("src/photo.jpg"), path("src/small.png"), path("src/doc.pdf"), bmp, later }, out);
        const RunResult r = runKelbrin({ "--process", project(job, "mixed.kbpj") });
        QCOMPARE(r.exitCode, 0);
        // two JPEGs, a PNG, three pages, a BMP
        QCOMPARE(r.out.count(QStringLiteral(": 100 %")), 7);
        QCOMPARE(QDir(out).entryList(QDir::Files),
            (QStringList { "doc-1.jpg", "doc-2.jpg", "doc-3.jpg", "later.jpg", "photo.jpg",
                "picture.jpg", "small.jpg" }));
    }

    void customNamesWithEveryToken()
    {
        const QString out = path(QStringLiteral("named"));
        Job job = jobFor({ path("src/photo.jpg"), path("src/small.png") }, out);
        job.settings.output.naming.mode = RenameMode::CustomName;
        job.settings.output.naming.customName
            = QStringLiteral("[OriginalName]-[Extension]-[Counter]-[Date]-[Time]");
        job.settings.output.naming.counter.digits = CounterDigits::Three;
        job.settings.output.naming.counter.start = QStringLiteral("7");
        job.settings.output.naming.dateSource = TimeSource::Photo;
        job.settings.output.naming.dateFormat = DateFormat::DayMonthYearDots;
        job.settings.output.format = OutputFormat::Png;
        job.settings.output.naming.changeCase = true;
        job.settings.output.naming.letterCase = LetterCase::Upper;
        QCOMPARE(runKelbrin({ "--process", project(job, "named.kbpj") }).exitCode, 0);
        const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        const QString date = QFileInfo(path("src/photo.jpg"))
                                 .lastModified()
                                 .toString(QStringLiteral("dd.MM.yyyy"));
        QVERIFY2(files[0].startsWith(QStringLiteral("PHOTO-JPG-007-") + date + QLatin1Char('-')),
            qPrintable(files[0]));
        QVERIFY(files[0].endsWith(QStringLiteral(".PNG")));
        QVERIFY(files[1].startsWith(QStringLiteral("SMALL-PNG-008-")));
    }

    void keepingTheSourcesDate()
    {
        // "Set output photo's date and attributes same as source" also gives
        // the output the source's modification time
        const QString source = path(QStringLiteral("src/dated.png"));
        QVERIFY(test::writeWithVips(test::makePicture(40, 30), source));
        const QDateTime when(QDate(2011, 4, 5), QTime(6, 7, 8));
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        }
        Job job = jobFor({ source }, path(QStringLiteral("dated")));
        job.settings.output.keepMetadata = true;
        QCOMPARE(runKelbrin({ "--process", project(job, "dated.kbpj") }).exitCode, 0);
        QCOMPARE(QFileInfo(path(QStringLiteral("dated/dated.jpg"))).lastModified(), when);
    }

    // Every save fails (a read-only output folder): each photo says why, the
    // last line says nothing was saved, and the exit code is 1.
    void everySaveFails()
    {
        const test::ReadOnlyFolder folder(path(QStringLiteral("readonly")));
        if (!folder.ok())
            QSKIP("no read-only folder can be made here");
        Job job = jobFor({ path("src/photo.jpg"), path("src/small.png") }, folder.path());
        const RunResult r = runKelbrin({ "--process", project(job, "readonly.kbpj") });
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QVERIFY2(
            lines[0].startsWith(path("src/photo.jpg") + QStringLiteral(": fail: cannot write in")),
            qPrintable(lines[0]));
        QCOMPARE(lines.last(), QStringLiteral("Failed: no photo was saved."));
    }

    // Every photo of the project's list has a line: one that is not there
    // when the run starts fails ("not found"), and shards split the
    // project's own rows, so two shards cover the list exactly once even when
    // a photo is missing for one of them.
    void everyPhotoOfTheListHasALine()
    {
        const QString folder = path(QStringLiteral("listed"));
        QDir().mkpath(folder);
        QStringList photos;
        for (int i = 1; i <= 6; ++i) {
            photos << folder + QStringLiteral("/p%1.png").arg(i);
            QVERIFY(test::writeWithVips(test::makePicture(40 + i, 30), photos.back()));
        }
        const QString out = path(QStringLiteral("listed-out"));
        Job job = jobFor(photos, out);
        job.settings.askBeforeReplacing = false;
        const QString file = project(job, QStringLiteral("listed.kbpj"));
        const QString kept = path(QStringLiteral("p3-elsewhere.png"));
        QVERIFY(QFile::rename(photos[2], kept));

        const RunResult plan = runKelbrin({ "--process", file, "--plan" });
        QVERIFY2(plan.out.contains(photos[2] + QStringLiteral(": fail: not found\n")),
            qPrintable(plan.out));
        const RunResult whole = runKelbrin({ "--process", file });
        QCOMPARE(whole.exitCode, 1);
        QVERIFY2(whole.out.contains(photos[2] + QStringLiteral(": fail: not found\n")),
            qPrintable(whole.out));
        QVERIFY(whole.out.endsWith(QStringLiteral("Completed: 5 saved, 0 skipped, 1 failed.\n")));

        // shard 0 of 2 (rows 0, 2, 4) while p3 is missing, shard 1 once it is back
        QDir(out).removeRecursively();
        const QString report = path(QStringLiteral("listed.jsonl"));
        QFile::remove(report);
        const RunResult first
            = runKelbrin({ "--process", file, "--shard", "0/2", "--report", report });
        QCOMPARE(first.exitCode, 1);
        QVERIFY(QFile::rename(kept, photos[2]));
        const RunResult second
            = runKelbrin({ "--process", file, "--shard", "1/2", "--report", report });
        QCOMPARE(second.exitCode, 0);
        QStringList sources;
        for (const QByteArray& line : test::readFile(report).split('\n')) {
            if (!line.isEmpty())
                sources << QJsonDocument::fromJson(line).object().value("source").toString();
        }
        std::sort(sources.begin(), sources.end());
        QCOMPARE(sources, photos);
        QCOMPARE(QDir(out).entryList(QDir::Files),
            (QStringList { "p1.jpg", "p2.jpg", "p4.jpg", "p5.jpg", "p6.jpg" }));
    }

    // Another photo of the list is not replaced by an output without an
    // explicit yes (--overwrite=yes-all), whether the project prompts or not:
    // x.jpg's PNG output would be x.png, the list's second photo.
    void otherPhotosOfTheListAreKept_data()
    {
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("replaced");
        for (const bool prompt : { false, true }) {
            const char* const suffix = prompt ? ", prompting" : "";
            QTest::addRow("ask%s", suffix) << prompt << "--overwrite=ask" << false;
            QTest::addRow("skip-all%s", suffix) << prompt << "--overwrite=skip-all" << false;
            QTest::addRow("yes-all%s", suffix) << prompt << "--overwrite=yes-all" << true;
        }
    }
    void otherPhotosOfTheListAreKept()
    {
        QFETCH(bool, prompt);
        QFETCH(QString, mode);
        QFETCH(bool, replaced);
        const QString folder = path(QStringLiteral("twins"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString jpg = folder + QStringLiteral("/x.jpg");
        const QString png = folder + QStringLiteral("/x.png");
        QVERIFY(test::writeWithVips(test::makePicture(50, 40), jpg));
        QVERIFY(test::writeWithVips(test::makePicture(30, 20), png));
        const QByteArray original = test::readFile(png);
        Job job = jobFor({ jpg, png }, path(QStringLiteral("unused")));
        job.settings.output.folder.besideSource = true;
        job.settings.askBeforeReplacing = prompt;
        job.settings.output.format = OutputFormat::Png; // PNG
        const RunResult r = runKelbrin({ "--process", project(job, "twins.kbpj"), mode });
        QVERIFY2(r.out.startsWith(jpg
                     + (replaced ? QStringLiteral(": 100 %\n")
                                 : QStringLiteral(": skip: output is photo 2 of the list\n"))),
            qPrintable(r.out));
        // x.png itself goes to x_2.png: x.png is the first photo's name
        QVERIFY2(r.out.contains(png + QStringLiteral(": 100 %\n")), qPrintable(r.out));
        QCOMPARE(r.exitCode, replaced ? 0 : 1);
        QCOMPARE(test::readFile(png) == original, !replaced);
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/x_2.png")));
    }

    // Damaged files fail with a sentence about what is wrong with the file,
    // quickly and without a decoder's allocation for what they only
    // declare, and with exit status 1: the input is at fault, and trying
    // again will not help, whatever a decoder's own message says (LibRaw
    // calls data running past the end of the file "Input/output error").
    void damagedFilesFailInWords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
        const QByteArray header(
            "\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0\x90\x91\x68\x36", 25);
        QTest::newRow("PNG chunk declaring a gigabyte")
            << "huge-chunk.png" << signature + header + QByteArray("\x40\0\0\0IDAT", 8)
            << "the PNG data is damaged";
        QTest::newRow("zeros named as a JPEG")
            << "zeros.jpg" << QByteArray(4 << 20, '\0') << "holds only zero bytes";
        QTest::newRow("zeros named as a camera raw")
            << "zeros.nef" << QByteArray(64 << 10, '\0') << "holds only zero bytes";

        // a DNG whose sensor data is said to start 1000 bytes before its end
        const QString raw = path(QStringLiteral("made.dng"));
        QVERIFY(test::writeDng(raw, 256, 192));
        const QByteArray dng = test::readFile(raw);
        const auto patched = [&](quint16 tag, quint32 value) {
            QByteArray bytes = dng;
            const char entry[8] = { char(tag & 0xff), char(tag >> 8), 4, 0, 1, 0, 0, 0 };
            const qsizetype at = bytes.indexOf(QByteArray(entry, 8));
            for (int i = 0; i < 4; ++i)
                bytes[at + 8 + i] = char((value >> (8 * i)) & 0xff);
            return bytes;
        };
        QTest::newRow("camera raw whose data runs past its end")
            << "cut.dng" << patched(273, quint32(dng.size() - 1000))
            << "the raw data is missing or damaged";
        // a 100 KB file that declares a 4000-pixel-wide frame: the data of a
        // 12-megapixel sensor cannot be in it
        QTest::newRow("camera raw without its data")
            << "stripped.dng" << patched(256, 4000) << "the raw data is missing or damaged";

        // decoders' failures: a sentence about the file first, never a
        // saver's "unable to write" for a file that could not be read
        const QByteArray jpeg = test::readFile(path("src/photo.jpg"));
        QTest::newRow("JPEG cut in half") << "cut.jpg" << jpeg.left(jpeg.size() / 2)
                                          << "the photo's data is damaged or incomplete";
        QTest::newRow("PICT with a broken header") << "broken.pct"
                                                   << QByteArray(512, '\0')
                + QByteArray("\0\x0a\0\0\0\0\0\x10\0\x10\0\x11\x02\xff", 14)
                + QByteArray(40, '\xff') << "the PCT data is damaged or incomplete";
        QTest::newRow("HEIC without its boxes")
            << "broken.heic"
            << QByteArray("\0\0\0\x18"
                          "ftypheic\0\0\0\0heicmif1\0\0\0\x10mdatGARBAGEGA",
                   40)
            << "the HEIF data is damaged or incomplete";
    }
    void damagedFilesFailInWords()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        const QString file = path(QStringLiteral("damaged/") + name);
        QDir().mkpath(path(QStringLiteral("damaged")));
        QVERIFY(test::writeFile(file, bytes));
        Job job = jobFor({ file }, path(QStringLiteral("damaged-out")));
        const RunResult r = runKelbrin({ "--process", project(job, "damaged.kbpj") });
        QVERIFY2(r.out.startsWith(file + QStringLiteral(": fail: ")), qPrintable(r.out));
        QVERIFY2(r.out.contains(words), qPrintable(r.out));
        QVERIFY2(!r.out.contains(QStringLiteral("unable to write")) && !r.out.contains(" @ error/"),
            qPrintable(r.out));
        QVERIFY2(!r.err.contains(QStringLiteral("WARNING")), qPrintable(r.err));
        QCOMPARE(r.exitCode, 1);
    }

    // A JPEG whose data has an error the decoder gets past (a damaged
    // restart marker) is saved and counted saved, and its line says so.
    void jpegWithDataErrorsIsSavedWithAWarning()
    {
        const QString file = path(QStringLiteral("damaged/restart.jpg"));
        QDir().mkpath(path(QStringLiteral("damaged")));
        QVERIFY(test::writeWithVips(test::makePicture(1300, 1250), file, "[restart_interval=16]"));
        QByteArray bytes = test::readFile(file);
        const qsizetype at = bytes.indexOf(QByteArray("\xff\xd4", 2), bytes.indexOf("\xff\xda"));
        QVERIFY(at > 0);
        bytes[at + 1] = char(0xd6); // a restart marker out of turn
        QVERIFY(test::writeFile(file, bytes));
        Job job = jobFor({ file }, path(QStringLiteral("damaged-out")));
        const RunResult r = runKelbrin({ "--process", project(job, "restart.kbpj") });
        QCOMPARE(r.out,
            file + QStringLiteral(": 100 %: saved; the photo's data has errors\n")
                + QStringLiteral("Completed: 1 saved, 0 skipped, 0 failed.\n"));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFileInfo::exists(path(QStringLiteral("damaged-out/restart.jpg"))));
    }

    // An output that would be its own source photo is kept unless the
    // command line says --overwrite=yes-all, with or without the prompt.
    void sourcePhotosAreKept()
    {
        for (const bool prompt : { true, false }) {
            const QString folder
                = path(prompt ? QStringLiteral("inplace1") : QStringLiteral("inplace2"));
            QDir().mkpath(folder);
            const QString photo = folder + QStringLiteral("/photo.jpg");
            QVERIFY(test::writeWithVips(test::makePicture(300, 200), photo));
            const QByteArray original = test::readFile(photo);
            Job job = jobFor({ photo }, path(QStringLiteral("unused")));
            job.settings.output.folder.besideSource = true;
            job.settings.askBeforeReplacing = prompt;
            job.settings.output.options.jpeg.quality = 20;
            const QString file = project(job, "inplace.kbpj");
            for (const char* mode : { "--overwrite=ask", "--overwrite=skip-all" }) {
                const RunResult kept = runKelbrin({ "--process", file, mode });
                QCOMPARE(kept.exitCode, 1);
                QVERIFY2(kept.out.startsWith(
                             photo + QStringLiteral(": skip: output is the source photo\n")),
                    qPrintable(kept.out));
                QVERIFY(kept.out.endsWith(
                    QStringLiteral("Completed: 0 saved, 1 skipped, 0 failed.\n")));
                QCOMPARE(test::readFile(photo), original);
            }
            const RunResult replaced = runKelbrin({ "--process", file, "--overwrite=yes-all" });
            QCOMPARE(replaced.exitCode, 0);
            QVERIFY(replaced.out.startsWith(photo + QStringLiteral(": 100 %")));
            QVERIFY(test::readFile(photo) != original);
            QVERIFY(
                QDir(folder).entryList(QDir::Files | QDir::Hidden) == QStringList { "photo.jpg" });
        }
    }

    // Ctrl+C, SIGTERM or SIGHUP while a large first photo is computed and
    // small later ones are already finished: only the first photo's output is
    // written, no temporary file stays, the exit code is 1.
    void signalPublishesThePhotoInHandOnly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("twice"); // a second signal leaves the photo in hand too
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("SIGINT twice") << int(SIGINT) << true;
    }
    void signalPublishesThePhotoInHandOnly()
    {
        QFETCH(int, signal);
        QFETCH(bool, twice);
        const QString big = path(QStringLiteral("src/big.jpg"));
        const QString out = path(QStringLiteral("signal%1-%2").arg(signal).arg(twice));
        const Job job = slowPhotoAmongSmallOnes(out);
        QProcess p;
        p.setProgram(qEnvironmentVariable("KELBRIN_EXE"));
        p.setArguments({ "--process", project(job, "signal.kbpj") });
        p.start();
        QVERIFY(p.waitForStarted());
        QVERIFY2(
            smallPhotosWait(out, p), "the small photos were not finished before the first one");
        ::kill(static_cast<pid_t>(p.processId()), signal);
        if (twice) {
            QThread::msleep(100);
            ::kill(static_cast<pid_t>(p.processId()), signal);
        }
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QStringList lines
            = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
        if (twice) {
            QCOMPARE(
                lines, QStringList { QStringLiteral("Cancelled: 0 saved, 0 skipped, 0 failed.") });
            QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
            return;
        }
        QCOMPARE(lines,
            (QStringList { big + QStringLiteral(": 100 %"),
                QStringLiteral("Cancelled: 1 saved, 0 skipped, 0 failed.") }));
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList { "big-01.jpg" });
    }

    // The reader of standard output goes away after the first line (as
    // `| head -1` does) while the large photo is computed: the run is
    // cancelled as by SIGTERM, not ended by SIGPIPE with temporary files left.
    void aClosedOutputCancelsTheRun()
    {
        const QString out = path(QStringLiteral("closed"));
        const Job job = slowPhotoAmongSmallOnes(out, 1);
        int pipe[2];
        QVERIFY(::pipe2(pipe, O_CLOEXEC) == 0);
        QProcess p;
        p.setProgram(qEnvironmentVariable("KELBRIN_EXE"));
        p.setArguments({ "--process", project(job, "closed.kbpj") });
        p.setChildProcessModifier([&pipe] { ::dup2(pipe[1], STDOUT_FILENO); });
        p.start();
        QVERIFY(p.waitForStarted());
        ::close(pipe[1]);
        QByteArray first;
        char c = 0;
        while (!first.endsWith('\n') && ::read(pipe[0], &c, 1) == 1)
            first += c;
        QCOMPARE(first, path("src/small.png").toUtf8() + ": 100 %\n");
        QVERIFY2(
            smallPhotosWait(out, p), "the small photos were not finished before the large one");
        ::close(pipe[0]);
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.filter(QStringLiteral(".kbtmp-")).isEmpty(), qPrintable(left.join(' ')));
        QVERIFY2(left.contains(QStringLiteral("small-01.jpg")), qPrintable(left.join(' ')));
    }

    // A run in another PID namespace (a container) whose small photos wait
    // for a large one: a second run into the same folder, which clears what
    // dead runs left there, keeps them. The first run's process number means
    // nothing here; it is given one that no process has here, which an
    // earlier version took for a dead run's.
    void aRunInAnotherPidNamespaceKeepsItsTemporaryFiles()
    {
        if (QProcess::execute(QStringLiteral("unshare"), { "--pid", "--fork", "true" }) != 0)
            QSKIP("unshare --pid needs root here");
        int unused = 300;
        while (QFileInfo::exists(QStringLiteral("/proc/%1").arg(unused)))
            ++unused;
        const QString out = path(QStringLiteral("namespace"));
        const Job job = slowPhotoAmongSmallOnes(out);
        QProcess first;
        first.start(QStringLiteral("unshare"),
            { "--pid", "--fork", "sh", "-c",
                "while :; do /bin/true & wait $!; [ $! -ge $1 ] && break; done; "
                "\"$0\" --process \"$2\"; exit $?",
                qEnvironmentVariable("KELBRIN_EXE"), QString::number(unused - 1),
                project(job, QStringLiteral("namespace.kbpj")) });
        QVERIFY(first.waitForStarted());
        QVERIFY2(
            smallPhotosWait(out, first), "the small photos were not finished before the large one");

        Job second = jobFor({ path("src/photo.jpg") }, out);
        second.settings.askBeforeReplacing = false;
        QCOMPARE(
            runKelbrin({ "--process", project(second, QStringLiteral("second.kbpj")) }).exitCode,
            0);
        // had it removed them, the first run could not put its photos in place
        QVERIFY(first.waitForFinished(120000));
        QVERIFY2(first.exitCode() == 0, first.readAllStandardOutput().constData());
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden),
            (QStringList { "big-01.jpg", "photo.jpg", "small-02.jpg", "small-03.jpg",
                "small-04.jpg", "small-05.jpg" }));
    }

    void overwriteAnswersAndFailures()
    {
        const QString out = path(QStringLiteral("again"));
        Job job = jobFor(
            { path("src/photo.jpg"), path("src/damaged.jpg"), path("src/small.png") }, out);
        const QString file = project(job, "again.kbpj");
        RunResult first = runKelbrin({ "--process", file });
        QCOMPARE(first.exitCode, 1); // the damaged photo fails, the others are saved
        QVERIFY(first.out.contains(path("src/photo.jpg") + QStringLiteral(": 100 %")));
        QVERIFY(first.out.contains(path("src/damaged.jpg") + QStringLiteral(": fail: ")));
        QVERIFY(first.out.contains(path("src/small.png") + QStringLiteral(": 100 %")));
        // the last line counts them
        QVERIFY(first.out.endsWith(QStringLiteral("\nCompleted: 2 saved, 0 skipped, 1 failed.\n")));

        const QDateTime before = QFileInfo(out + QStringLiteral("/photo.jpg")).lastModified();
        // not a terminal: "ask" keeps every existing file
        RunResult asked = runKelbrin({ "--process", file });
        QCOMPARE(asked.exitCode, 1);
        QVERIFY(asked.out.contains(path("src/photo.jpg") + QStringLiteral(": skip")));
        QCOMPARE(QFileInfo(out + QStringLiteral("/photo.jpg")).lastModified(), before);
        QVERIFY(runKelbrin({ "--process", file, "--overwrite=skip-all" })
                    .out.contains(QStringLiteral("small.png: skip")));
        const RunResult replaced = runKelbrin({ "--process", file, "--overwrite=yes-all" });
        QVERIFY(replaced.out.contains(QStringLiteral("small.png: 100 %")));

        // a clean job exits 0
        Job clean = jobFor({ path("src/small.png") }, path(QStringLiteral("clean")));
        QCOMPARE(runKelbrin({ "--process", project(clean, "clean.kbpj") }).exitCode, 0);
    }
};

KELBRIN_TEST_MAIN(TestCli)
#include "tst_cli.moc"
