#include "core/process/processingrun.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QMutex>
#include <QMutexLocker>
#include <QQueue>
#include <QTemporaryDir>
#include <QThread>

using namespace kelbrin;

namespace {

// Writes a small text file per saved page; a single document collects its
// pages and is written when finished. Sources named "broken" fail to open.
class FakeWorker : public PageWorker {
public:
    QStringList* log = nullptr;
    QMutex* mutex = nullptr;
    std::function<void()> onEntry;
    std::function<void(const QString& source)> onOpen;
    std::function<void(const QString& source)> onSaved;
    QString failingSource; // "Failing" entries fail on this photo only
    QMap<int, QStringList> documentPages; // by output

    Outcome open(const QString& source, int page, int) override
    {
        if (onOpen)
            onOpen(source);
        if (source.contains(QLatin1String("broken"))
            || (source.contains(QLatin1String("lastbad")) && page == 3))
            return Outcome::failure(QStringLiteral("not an image"));
        m_current = QFileInfo(source).fileName() + QLatin1Char('#') + QString::number(page);
        return {};
    }
    Outcome applyChain(const QList<FilterEntry>& chain, const QString&,
        const std::atomic<bool>& cancel,
        const std::function<void(const FilterEntry&)>& applying) override
    {
        for (const FilterEntry& e : chain) {
            if (e.ticked) {
                applying(e);
                QMutexLocker lock(mutex);
                *log << m_current + QLatin1Char(':') + e.displayName;
                if (e.displayName == QLatin1String("Failing") && !failingSource.isEmpty()
                    && m_current.startsWith(failingSource))
                    return Outcome::failure(QStringLiteral("Failing: out of memory"));
            }
            if (onEntry)
                onEntry();
            if (cancel)
                break;
        }
        return {};
    }
    Result<QSize> save(const OutputSpec&, const SaveRequest& r) override
    {
        if (r.source.contains(QLatin1String("unsavable")))
            return Result<QSize>::failure(QStringLiteral("disk full"));
        if (r.singleDocument) {
            documentPages[r.output] << m_current;
            return QSize();
        }
        if (!test::writeFile(r.writePath, m_current.toUtf8()))
            return Result<QSize>::failure(QStringLiteral("cannot write"));
        if (onSaved)
            onSaved(r.source);
        return QSize();
    }
    Outcome finishDocument(const OutputSpec&, const SaveRequest& r) override
    {
        const bool ok = test::writeFile(
            r.writePath, documentPages.take(r.output).join(QLatin1Char(',')).toUtf8());
        if (!ok)
            return Outcome::failure(QStringLiteral("cannot write"));
        return {};
    }
    void release() override { }

private:
    QString m_current;
};

class Recorder : public RunObserver, public OverwriteResolver, public RunCompletionActions {
public:
    QMutex mutex;
    QMap<int, QString> rows;
    QStringList questions;
    QStringList lines;
    QStringList statuses;
    QList<QPair<RunStep, QString>> steps;
    QList<QPair<int, int>> progressSeen;
    QQueue<OverwriteAnswer> answers;
    QStringList actions;
    bool finishedCancelled = false;
    std::atomic<int> asked { 0 };
    QList<int> sourceQuestions; // photos counted in the question before the run
    SourceReplacement sourceAnswer = SourceReplacement::Skip;

    void rowStatus(int row, PageStatus status, const QString& reason) override
    {
        QMutexLocker lock(&mutex);
        const QString word = statusCellText(status);
        rows[row] = reason.isEmpty() ? word : word + QStringLiteral(": ") + reason;
    }
    void pageDone(const PageResult& r) override
    {
        QMutexLocker lock(&mutex);
        lines << QFileInfo(r.source).fileName() + QLatin1Char('#') + QString::number(r.page)
                + QLatin1Char(' ') + statusCellText(r.status);
    }
    void statusText(const QString& text) override
    {
        QMutexLocker lock(&mutex);
        statuses << text;
    }
    void stepChanged(RunStep step, const QString& filterName) override
    {
        QMutexLocker lock(&mutex);
        steps << qMakePair(step, filterName);
    }
    void progress(int done, int total) override
    {
        QMutexLocker lock(&mutex);
        progressSeen << qMakePair(done, total);
    }
    void finished(const RunSummary& summary) override { finishedCancelled = summary.cancelled; }
    QStringList messages; // the questions' texts, in order
    OverwriteAnswer ask(const QString& path, const QString& message) override
    {
        ++asked;
        messages << message;
        // a question about a source photo is marked with a "!"
        questions << QFileInfo(path).fileName()
                + (message == sourceOverwriteMessage(path) ? QStringLiteral("!") : QString());
        return answers.isEmpty() ? OverwriteAnswer::Yes : answers.dequeue();
    }
    SourceReplacement replaceSources(int photos) override
    {
        sourceQuestions << photos;
        return sourceAnswer;
    }
    void openFolder(const QString& folder) override { actions << QStringLiteral("open ") + folder; }
    void playNotifySound() override { actions << QStringLiteral("sound"); }
};

// Waits, without a timed assertion, for what another thread of the run does.
void waitFor(const std::function<bool()>& ready)
{
    QDeadlineTimer deadline(20000);
    while (!ready() && !deadline.hasExpired())
        QThread::msleep(2);
}

} // namespace

class TestProcessingRun : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_log;
    QMutex m_logMutex;
    Recorder* m_recorder = nullptr;
    std::function<void()> m_onEntry;
    std::function<void(const QString&)> m_onOpen;
    std::function<void(const QString&)> m_onSaved;
    int m_workers = 2;
    QString m_failingSource;
    QHash<QString, int> m_pages;

    QString src(const QString& name) { return m_dir.filePath(QStringLiteral("src/") + name); }
    QString out() const { return m_dir.filePath(QStringLiteral("out")); }

    Job jobOf(const QStringList& names)
    {
        Job job;
        job.settings = JobSettings::startupDefaults(out());
        for (const QString& n : names) {
            test::writeFile(src(n), "x");
            job.photos << PhotoEntry::fromPath(src(n));
        }
        return job;
    }

    RunSummary run(const Job& job, Recorder& rec, ProcessingRun** handle = nullptr,
        std::function<bool(int row)> ownsRow = {})
    {
        RunServices services;
        services.workers = [this] {
            auto w = std::make_unique<FakeWorker>();
            w->log = &m_log;
            w->mutex = &m_logMutex;
            w->onEntry = m_onEntry;
            w->onOpen = m_onOpen;
            w->onSaved = m_onSaved;
            w->failingSource = m_failingSource;
            return w;
        };
        services.pageCounter
            = [this](const QString& path) { return m_pages.value(QFileInfo(path).fileName(), 1); };
        services.resolver = &rec;
        services.observer = &rec;
        services.completion = &rec;
        services.workerCount = m_workers;
        services.ownsRow = std::move(ownsRow);
        ProcessingRun r(job, services);
        if (handle)
            *handle = &r;
        return r.PhotoProcessingNow();
    }

    // every file of the output folder, the run's hidden temporary files included
    QStringList outputs() const
    {
        return QDir(out()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private Q_SLOTS:
    void init()
    {
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        m_log.clear();
        m_onEntry = {};
        m_onOpen = {};
        m_onSaved = {};
        m_workers = 2;
        m_pages.clear();
    }

    void threePhotosCompleted()
    {
        Job job = jobOf({ "a.jpg", "broken.jpg", "c.png" });
        job.chain << FilterEntry { "Blur", "1", true } << FilterEntry { "Sepia", "0", false };
        Recorder rec;
        const RunSummary summary = run(job, rec);
        QCOMPARE(rec.rows[0], QStringLiteral("100 %"));
        QCOMPARE(rec.rows[1], QStringLiteral("fail: not an image"));
        QCOMPARE(rec.rows[2], QStringLiteral("100 %"));
        QCOMPARE(outputs(), (QStringList { "a.jpg", "c.jpg" }));
        QCOMPARE(summary.saved, 2);
        QCOMPARE(summary.failed, 1);
        QVERIFY(!summary.cancelled);
        QVERIFY(rec.progressSeen.contains(qMakePair(2, 3)));
        QCOMPARE(rec.progressSeen.last(), qMakePair(3, 3));
        QCOMPARE(rec.statuses.last(),
            QStringLiteral("Status: Completed: 2 saved, 0 skipped, 1 failed."));
        QVERIFY(rec.statuses.contains(QStringLiteral("Status: Applying Filter - Blur")));
        QVERIFY(!rec.statuses.contains(QStringLiteral("Status: Applying Filter - Sepia")));
        QVERIFY(rec.statuses.contains(QStringLiteral("Status: Opening image failed...")));
        // each status line comes with its step as data too
        QCOMPARE(rec.steps.size(), rec.statuses.size());
        QCOMPARE(rec.steps.count(qMakePair(RunStep::ApplyingFilter, QStringLiteral("Blur"))),
            rec.statuses.count(QStringLiteral("Status: Applying Filter - Blur")));
        QCOMPARE(rec.steps.count(qMakePair(RunStep::OpeningFailed, QString())),
            rec.statuses.count(QStringLiteral("Status: Opening image failed...")));
        QCOMPARE(rec.steps.last(), qMakePair(RunStep::Finished, QString()));
        QCOMPARE(rec.actions, (QStringList { QStringLiteral("open ") + out(), "sound" }));
    }

    void answersToExistingFiles_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("cancelled");
        // five photos; outputs of 1, 2, 3 and 5 exist already
        QTest::newRow("yes to all")
            << QList<int> { int(OverwriteAnswer::YesAll) }
            << QStringList { "100 %", "100 %", "100 %", "100 %", "100 %" } << 1 << false;
        QTest::newRow("skip all") << QList<int> { int(OverwriteAnswer::SkipAll) }
                                  << QStringList { "skip", "skip", "skip", "100 %", "skip" } << 1
                                  << false;
        QTest::newRow("skip then yes")
            << QList<int> { int(OverwriteAnswer::Skip), int(OverwriteAnswer::Yes),
                   int(OverwriteAnswer::Skip), int(OverwriteAnswer::Yes) }
            << QStringList { "skip", "100 %", "skip", "100 %", "100 %" } << 4 << false;
        QTest::newRow("abort at the third")
            << QList<int> { int(OverwriteAnswer::Yes), int(OverwriteAnswer::Yes),
                   int(OverwriteAnswer::Abort) }
            << QStringList { "100 %", "100 %", "skip", "", "" } << 3 << true;
    }
    void answersToExistingFiles()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, rows);
        QFETCH(int, questions);
        QFETCH(bool, cancelled);
        const Job job = jobOf({ "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg" });
        for (const char* existing : { "p1.jpg", "p2.jpg", "p3.jpg", "p5.jpg" })
            test::writeFile(out() + QLatin1Char('/') + QLatin1String(existing), "old");
        Recorder rec;
        for (int a : answers)
            rec.answers << OverwriteAnswer(a);
        const RunSummary summary = run(job, rec);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(rec.rows.value(i), rows[i]);
        QCOMPARE(rec.questions.size(), questions);
        QCOMPARE(summary.cancelled, cancelled);
        QVERIFY2(rec.statuses.last().startsWith(cancelled ? QStringLiteral("Status: Aborted: ")
                                                          : QStringLiteral("Status: Completed: ")),
            qPrintable(rec.statuses.last()));
        QCOMPARE(rec.actions.isEmpty(), cancelled);
        // a kept file is untouched
        if (rows[0] == QLatin1String("skip"))
            QCOMPARE(test::readFile(out() + QStringLiteral("/p1.jpg")), QByteArray("old"));
    }

    void samePathIsHandledInSequence()
    {
        // two sources with one base name map to one output: the second sees
        // the first's file and is asked about it
        QDir().mkpath(src(QStringLiteral("A")));
        QDir().mkpath(src(QStringLiteral("B")));
        Job job = jobOf({ "A/pic.jpg", "B/pic.jpg", "A/other.jpg" });
        job.settings.output.naming.sameName = SameNamePolicy::Replace;
        Recorder rec;
        rec.answers << OverwriteAnswer::Skip;
        run(job, rec);
        QCOMPARE(rec.questions, QStringList { QStringLiteral("pic.jpg") });
        QCOMPARE(rec.rows[1], QStringLiteral("skip"));
        QCOMPARE(test::readFile(out() + QStringLiteral("/pic.jpg")), QByteArray("pic.jpg#0"));
    }

    // Photos of the list that would get one output name: numbered, or, as
    // projects made before the choice do, one replaces the other — never in
    // silence: without a question the earlier photos are not counted as
    // saved and say which photo replaced them, with one the question says
    // the file was written by this run, and for which photo.
    void sharedOutputNames_data()
    {
        QTest::addColumn<SameNamePolicy>("policy");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("saved");
        const QString replaced = QStringLiteral("skip: replaced by the output of %1, which "
                                                "gets the same name");
        QTest::newRow("add a number")
            << SameNamePolicy::AddNumber << false << QStringList { "100 %", "100 %", "100 %" }
            << QStringList { "pic.jpg", "pic_2.jpg", "pic_3.jpg" } << 3;
        QTest::newRow("add a number, prompting")
            << SameNamePolicy::AddNumber << true << QStringList { "100 %", "100 %", "100 %" }
            << QStringList { "pic.jpg", "pic_2.jpg", "pic_3.jpg" } << 3;
        QTest::newRow("replace") << SameNamePolicy::Replace << false
                                 << QStringList { replaced.arg("C/pic.jpg"),
                                        replaced.arg("C/pic.jpg"), "100 %" }
                                 << QStringList { "pic.jpg" } << 1;
        QTest::newRow("replace, prompting")
            << SameNamePolicy::Replace << true << QStringList { "100 %", "skip", "100 %" }
            << QStringList { "pic.jpg" } << 2;
    }
    void sharedOutputNames()
    {
        QFETCH(SameNamePolicy, policy);
        QFETCH(bool, prompt);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, files);
        QFETCH(int, saved);
        for (const char* folder : { "A", "B", "C" })
            QDir().mkpath(src(QLatin1String(folder)));
        Job job = jobOf({ "A/pic.jpg", "B/pic.jpg", "C/pic.jpg" });
        job.settings.output.naming.sameName = policy;
        job.settings.askBeforeReplacing = prompt;
        Recorder rec;
        rec.answers << OverwriteAnswer::Skip << OverwriteAnswer::Yes;
        const RunSummary summary = run(job, rec);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rec.rows.value(i), QString(rows[i]).replace(QLatin1String("C/"), src("C/")));
        QCOMPARE(outputs(), files);
        QCOMPARE(summary.saved, saved);
        if (policy == SameNamePolicy::Replace && prompt) {
            const QString path = out() + QStringLiteral("/pic.jpg");
            QCOMPARE(rec.messages,
                (QStringList { writtenByRunMessage(path, src("A/pic.jpg")),
                    writtenByRunMessage(path, src("A/pic.jpg")) }));
            QCOMPARE(test::readFile(path), QByteArray("pic.jpg#0"));
        } else {
            QVERIFY(rec.messages.isEmpty());
        }
    }

    // A numbered name is one that no other photo of the list has; names are
    // taken up to the last dot of new projects, the first of old ones.
    void plannedNames_data()
    {
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<bool>("toLastDot");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("numbers skip taken names") << QStringList { "a.jpg", "B/a.jpg",
            "a_2.jpg" } << true << QStringList { "a.jpg", "a_3.jpg", "a_2.jpg" };
        QTest::newRow("names with several dots")
            << QStringList { "HMD_Nokia_8.3_5G.heif", "HMD_Nokia_8.3_5G_hdr.heif",
                   "HMD_Nokia_8.3_5G.jpg", "IMG_0001.jpg", "IMG_0001.edit.jpg" }
            << true
            << QStringList { "HMD_Nokia_8.3_5G.jpg", "HMD_Nokia_8.3_5G_hdr.jpg",
                   "HMD_Nokia_8.3_5G_2.jpg", "IMG_0001.jpg", "IMG_0001.edit.jpg" };
        QTest::newRow("up to the first dot")
            << QStringList { "HMD_Nokia_8.3_5G.heif", "HMD_Nokia_8.3_5G_hdr.heif", "IMG_0001.jpg",
                   "IMG_0001.edit.jpg" }
            << false
            << QStringList { "HMD_Nokia_8.jpg", "HMD_Nokia_8_2.jpg", "IMG_0001.jpg",
                   "IMG_0001_2.jpg" };
    }
    void plannedNames()
    {
        QFETCH(QStringList, photos);
        QFETCH(bool, toLastDot);
        QFETCH(QStringList, names);
        QDir().mkpath(src(QStringLiteral("B")));
        Job job = jobOf(photos);
        job.settings.output.naming.nameToLastDot = toLastDot;
        RunServices services;
        QStringList planned;
        for (const ProcessingRun::PlannedOutput& line : ProcessingRun::plan(job, services)) {
            QVERIFY(!line.collides);
            planned << QFileInfo(line.output).fileName();
        }
        QCOMPARE(planned, names);
    }

    // Outputs that keep the folder structure go below the output folder as
    // their photos lie below the deepest folder the list shares: photos of one
    // name in two folders no longer meet. Without it they are numbered apart.
    void folderStructureKept_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("kept") << true
                              << QStringList { "2023/Rome/IMG_0001.jpg", "2024/Oslo/IMG_0001.jpg",
                                     "2024/Oslo/deeper/IMG_0002.jpg", "top.jpg" };
        QTest::newRow("flat") << false
                              << QStringList { "IMG_0001.jpg", "IMG_0001_2.jpg", "IMG_0002.jpg",
                                     "top.jpg" };
    }
    void folderStructureKept()
    {
        QFETCH(bool, keep);
        QFETCH(QStringList, written);
        Job job = jobOf({ "lib/2023/Rome/IMG_0001.jpg", "lib/2024/Oslo/IMG_0001.jpg",
            "lib/2024/Oslo/deeper/IMG_0002.jpg", "lib/top.jpg" });
        job.settings.output.keepFolders = keep;
        Recorder rec;
        QCOMPARE(run(job, rec).saved, 4);
        QStringList files;
        QDirIterator it(out(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(out().size() + 1);
        files.sort();
        QCOMPARE(files, written);
    }

    // With "skip what is up to date" a second run of an unchanged job opens no
    // photo; a changed source, a deleted or replaced output and a changed
    // setting are made again, nothing else. Two outputs, one of them a
    // document of a multi-page source's pages.
    void upToDateOutputsAreNotMadeAgain()
    {
        m_pages[QStringLiteral("doc.tif")] = 2;
        Job job = jobOf({ "a.jpg", "b.jpg", "doc.tif" });
        job.settings.skipUpToDate = true;
        OutputSpec pdf = job.settings.output;
        pdf.format = OutputFormat::Pdf;
        pdf.options.pdf.oneDocument = true;
        pdf.folder.path = out() + QStringLiteral("/docs");
        job.settings.moreOutputs << pdf;
        QDir().mkpath(pdf.folder.path);
        QStringList opened;
        m_onOpen = [&](const QString& source) {
            QMutexLocker lock(&m_logMutex);
            opened << QFileInfo(source).fileName();
        };
        const auto runAgain = [&](const Job& j) {
            opened.clear();
            Recorder rec;
            const RunSummary summary = run(j, rec);
            opened.sort();
            return summary;
        };
        QCOMPARE(runAgain(job).saved, 8);
        QCOMPARE(opened, (QStringList { "a.jpg", "b.jpg", "doc.tif", "doc.tif" }));

        RunSummary again = runAgain(job);
        QCOMPARE(opened, QStringList());
        QCOMPARE(again.saved, 0);
        QCOMPARE(again.skipped, 8);
        QCOMPARE(again.upToDate, 8);
        QCOMPARE(runOutcomeText(again),
            QStringLiteral("Completed: 0 saved, 8 up to date, 0 skipped, 0 failed."));

        test::writeFile(src(QStringLiteral("b.jpg")), "changed"); // a source changed
        QVERIFY(QFile::remove(out() + QStringLiteral("/a.jpg"))); // an output deleted
        test::writeFile(out() + QStringLiteral("/doc-2.jpg"), "edited by hand, longer");
        again = runAgain(job);
        QCOMPARE(opened, (QStringList { "a.jpg", "b.jpg", "doc.tif" }));
        QCOMPARE(again.saved, 4); // a.jpg; b.jpg and b.pdf; doc-2.jpg
        QCOMPARE(again.upToDate, 4);
        QCOMPARE(test::readFile(out() + QStringLiteral("/doc-2.jpg")), QByteArray("doc.tif#2"));

        job.chain << FilterEntry { "Blur", "1", true }; // a setting changed
        QCOMPARE(runAgain(job).saved, 8);
        job.settings.moreOutputs[0].options.pdf.quality = 50; // one output's setting
        again = runAgain(job);
        QCOMPARE(opened, (QStringList { "a.jpg", "b.jpg", "doc.tif", "doc.tif" }));
        QCOMPARE(again.saved, 4); // a.pdf, b.pdf and the two pages of doc.pdf
        QCOMPARE(again.upToDate, 4);

        // two shards sharing the folders record into the same files; the
        // whole job then finds everything up to date
        QDir(out()).removeRecursively();
        QDir().mkpath(pdf.folder.path);
        for (int shard : { 1, 0 }) {
            Recorder rec;
            run(job, rec, nullptr, [shard](int row) { return row % 2 == shard; });
        }
        QCOMPARE(runAgain(job).upToDate, 8);
        QCOMPARE(opened, QStringList());
    }

    // Another photo of the list is protected as its own source is: with the
    // prompt off it is counted in the question before the run and kept
    // unless the answer is Replace; with the prompt on the question says
    // which photo of the list it is.
    void otherListPhotoIsNotReplaced_data()
    {
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<int>("before"); // the answer before a run without prompts
        QTest::addColumn<QString>("row0");
        QTest::addColumn<QByteArray>("png"); // x.png afterwards
        QTest::newRow("kept") << false << int(SourceReplacement::Skip)
                              << "skip: output is photo 2 of the list" << QByteArray("x");
        QTest::newRow("replaced") << false << int(SourceReplacement::Replace) << "100 %"
                                  << QByteArray("x.jpg#0");
        QTest::newRow("prompting, skipped")
            << true << int(SourceReplacement::Skip) << "skip: output is photo 2 of the list"
            << QByteArray("x");
    }
    void otherListPhotoIsNotReplaced()
    {
        QFETCH(bool, prompt);
        QFETCH(int, before);
        QFETCH(QString, row0);
        QFETCH(QByteArray, png);
        QDir(src({})).removeRecursively();
        Job job = jobOf({ "x.jpg", "x.png" });
        job.settings.output.folder.besideSource = true;
        job.settings.output.format = OutputFormat::Png; // PNG
        job.settings.askBeforeReplacing = prompt;
        Recorder rec;
        rec.sourceAnswer = SourceReplacement(before);
        rec.answers << OverwriteAnswer::Skip;
        // a photo whose file an earlier one replaces is read once that is done
        QByteArray seen;
        m_onOpen = [&](const QString& source) {
            if (source.endsWith(QLatin1String("x.png")))
                seen = test::readFile(source);
        };
        const RunSummary summary = run(job, rec);
        QCOMPARE(rec.rows.value(0), row0);
        QCOMPARE(seen, png);
        QCOMPARE(rec.rows.value(1), QStringLiteral("100 %")); // x.png -> x_2.png
        QCOMPARE(test::readFile(src("x.png")), png);
        QCOMPARE(test::readFile(src("x_2.png")), QByteArray("x.png#0"));
        if (prompt) {
            QCOMPARE(rec.messages, QStringList { listPhotoOverwriteMessage(src("x.png"), 2) });
        } else {
            QCOMPARE(rec.sourceQuestions, QList<int> { 1 });
            QVERIFY(rec.messages.isEmpty());
        }
        QCOMPARE(summary.saved, row0 == QLatin1String("100 %") ? 2 : 1);
    }

    // A photo of the list that is not there when the run starts (gone, or a
    // folder named like a photo) has its line and counts as failed.
    void missingPhotosAreReported()
    {
        Job job = jobOf({ "a.jpg", "gone.jpg", "c.jpg" });
        QFile::remove(src("gone.jpg"));
        QDir().mkpath(src("dir.jpg"));
        job.photos << PhotoEntry::fromPath(src("dir.jpg"));
        Recorder rec;
        const RunSummary summary = run(job, rec);
        QCOMPARE(rec.rows.value(1), QStringLiteral("fail: not found"));
        QCOMPARE(rec.rows.value(3), QStringLiteral("fail: a folder, not a photo"));
        QCOMPARE(summary.saved, 2);
        QCOMPARE(summary.failed, 2);
        QCOMPARE(summary.photosFinished, 4);
        QCOMPARE(outputs(), (QStringList { "a.jpg", "c.jpg" }));
    }

    // An output whose name looks like a run's temporary file could be
    // cleaned away by a later run: that photo fails, saying why.
    void outputNamedLikeATemporaryFileIsRefused()
    {
        Job job = jobOf({ ".kbtmp-0123456789abcdef-0123456789abcdef.jpg", "b.jpg" });
        Recorder rec;
        const RunSummary summary = run(job, rec);
        QVERIFY2(rec.rows.value(0).startsWith(QStringLiteral("fail: the output name .kbtmp-")),
            qPrintable(rec.rows.value(0)));
        QCOMPARE(rec.rows.value(1), QStringLiteral("100 %"));
        QCOMPARE(summary.failed, 1);
        QCOMPARE(outputs(), QStringList { QStringLiteral("b.jpg") });
    }

    void multiPageSources()
    {
        m_pages[QStringLiteral("doc.tif")] = 3;
        Job job = jobOf({ "doc.tif" });
        Recorder rec;
        run(job, rec);
        QCOMPARE(outputs(), (QStringList { "doc-1.jpg", "doc-2.jpg", "doc-3.jpg" }));
        QCOMPARE(test::readFile(out() + QStringLiteral("/doc-2.jpg")), QByteArray("doc.tif#2"));

        // one document, asked about once
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        job.settings.output.format = OutputFormat::Tif;
        job.settings.output.options.tiff.oneDocument = true;
        test::writeFile(out() + QStringLiteral("/doc.tif"), "old");
        Recorder single;
        run(job, single);
        QCOMPARE(single.questions, QStringList { QStringLiteral("doc.tif") });
        QCOMPARE(outputs(), QStringList { QStringLiteral("doc.tif") });
        QCOMPARE(test::readFile(out() + QStringLiteral("/doc.tif")),
            QByteArray("doc.tif#1,doc.tif#2,doc.tif#3"));
        QCOMPARE(single.lines.size(), 3);

        // skipped at the first page: every page is skipped, nothing written
        Recorder skipped;
        skipped.answers << OverwriteAnswer::Skip;
        test::writeFile(out() + QStringLiteral("/doc.tif"), "old");
        run(job, skipped);
        QCOMPARE(
            skipped.lines, (QStringList { "doc.tif#1 skip", "doc.tif#2 skip", "doc.tif#3 skip" }));
        QCOMPARE(test::readFile(out() + QStringLiteral("/doc.tif")), QByteArray("old"));
    }

    // Each photo (page) is opened and filtered once and saved for every
    // output, each with its own format, folder and single-document choice.
    void severalOutputsShareOneOpening()
    {
        m_pages[QStringLiteral("doc.tif")] = 2;
        Job job = jobOf({ "a.jpg", "doc.tif", "broken.png" });
        job.chain << FilterEntry { "Blur", "1", true };
        OutputSpec pdf = job.settings.output;
        pdf.format = OutputFormat::Pdf;
        pdf.options.pdf.oneDocument = true;
        pdf.folder.path = out() + QStringLiteral("/docs");
        OutputSpec png = job.settings.output;
        png.format = OutputFormat::Png;
        png.folder.path = out() + QStringLiteral("/small");
        job.settings.moreOutputs << pdf << png;
        QDir().mkpath(pdf.folder.path);
        QDir().mkpath(png.folder.path);
        QStringList opened;
        m_onOpen = [&](const QString& source) {
            QMutexLocker lock(&m_logMutex);
            opened << QFileInfo(source).fileName();
        };
        Recorder rec;
        const RunSummary summary = run(job, rec);
        opened.sort();
        QCOMPARE(opened, (QStringList { "a.jpg", "broken.png", "doc.tif", "doc.tif" }));
        QCOMPARE(m_log.count(QStringLiteral("a.jpg#0:Blur")), 1);
        QCOMPARE(outputs(), (QStringList { "a.jpg", "doc-1.jpg", "doc-2.jpg" }));
        QCOMPARE(
            QDir(pdf.folder.path).entryList(QDir::Files), (QStringList { "a.pdf", "doc.pdf" }));
        QCOMPARE(test::readFile(pdf.folder.path + QStringLiteral("/doc.pdf")),
            QByteArray("doc.tif#1,doc.tif#2"));
        QCOMPARE(QDir(png.folder.path).entryList(QDir::Files),
            (QStringList { "a.png", "doc-1.png", "doc-2.png" }));
        // counted per output file: 3 outputs of a.jpg, 2 pages x 3 of doc.tif,
        // the broken photo failed once per output
        QCOMPARE(summary.saved, 9);
        QCOMPARE(summary.failed, 3);
        QCOMPARE(rec.lines.size(), 12);
    }

    // Two outputs of one photo that come to the same file: numbered apart,
    // or the later one skipped, never one written over the other.
    void outputsOfOnePhotoWithOneName_data()
    {
        QTest::addColumn<SameNamePolicy>("policy");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("saved");
        QTest::newRow("numbered") << SameNamePolicy::AddNumber << QStringList { "a.jpg", "a_2.jpg" }
                                  << 2;
        QTest::newRow("kept apart") << SameNamePolicy::Replace << QStringList { "a.jpg" } << 1;
    }
    void outputsOfOnePhotoWithOneName()
    {
        QFETCH(SameNamePolicy, policy);
        Job job = jobOf({ "a.jpg" });
        job.settings.output.naming.sameName = policy;
        OutputSpec twin = job.settings.output;
        twin.options.jpeg.quality = 40;
        job.settings.moreOutputs << twin;
        Recorder rec;
        const RunSummary summary = run(job, rec);
        QTEST(outputs(), "files");
        QTEST(summary.saved, "saved");
        QCOMPARE(summary.saved + summary.skipped, 2);
        if (summary.skipped == 1)
            QCOMPARE(rec.rows[0], QStringLiteral("skip: Output 1 of this photo has the same name"));
    }

    // One document of the whole list: every page of every photo in list
    // order, asked about once, told after the last photo; the other
    // outputs as usual.
    void oneDocumentOfTheWholeList()
    {
        m_pages[QStringLiteral("doc.tif")] = 2;
        Job job = jobOf({ "a.jpg", "doc.tif", "broken.png", "c.png" });
        job.settings.output.format = OutputFormat::Pdf;
        job.settings.output.listDocument = true;
        OutputSpec jpeg = job.settings.output;
        jpeg.format = OutputFormat::Jpg;
        jpeg.listDocument = false;
        job.settings.moreOutputs << jpeg;
        test::writeFile(out() + QStringLiteral("/a.pdf"), "old");
        Recorder rec;
        rec.answers << OverwriteAnswer::Yes;
        const RunSummary summary = run(job, rec);
        QCOMPARE(rec.questions, QStringList { QStringLiteral("a.pdf") });
        QCOMPARE(test::readFile(out() + QStringLiteral("/a.pdf")),
            QByteArray("a.jpg#0,doc.tif#1,doc.tif#2,c.png#0"));
        QCOMPARE(outputs(), (QStringList { "a.jpg", "a.pdf", "c.jpg", "doc-1.jpg", "doc-2.jpg" }));
        QCOMPARE(summary.saved, 8);
        QCOMPARE(summary.failed, 2);
        // the document's pages are told once it is written, after the photos
        QCOMPARE(rec.lines.mid(rec.lines.size() - 4),
            (QStringList {
                "a.jpg#0 100 %", "doc.tif#1 100 %", "doc.tif#2 100 %", "c.png#0 100 %" }));
        QCOMPARE(rec.rows[2], QStringLiteral("fail: not an image"));

        // skipped at its first page: every page is skipped, the file kept
        test::writeFile(out() + QStringLiteral("/a.pdf"), "old");
        Recorder skipped;
        skipped.answers << OverwriteAnswer::Skip << OverwriteAnswer::Yes << OverwriteAnswer::Yes
                        << OverwriteAnswer::Yes << OverwriteAnswer::Yes;
        const RunSummary kept = run(job, skipped);
        QCOMPARE(test::readFile(out() + QStringLiteral("/a.pdf")), QByteArray("old"));
        QCOMPARE(kept.skipped, 5); // every page of the document, the broken photo's too
        QCOMPARE(kept.saved, 4);
        QCOMPARE(kept.failed, 1);
    }

    void failuresAreReported()
    {
        // a save that fails is "fail" with its reason; a single document whose
        // last page cannot be opened is written with the pages it has
        m_pages[QStringLiteral("lastbad.tif")] = 3;
        Job job = jobOf({ "unsavable.jpg", "lastbad.tif" });
        job.settings.output.format = OutputFormat::Tif;
        job.settings.output.options.tiff.oneDocument = true;
        Recorder rec;
        const RunSummary summary = run(job, rec);
        // the disk took the run's own probe write: the saver's failure came
        // from the photo, whatever its words
        QCOMPARE(rec.rows[0],
            QStringLiteral("fail: the photo's data is damaged or incomplete (disk full)"));
        QVERIFY(rec.rows[1].startsWith(QStringLiteral("fail")));
        QCOMPARE(test::readFile(out() + QStringLiteral("/lastbad.tif")),
            QByteArray("lastbad.tif#1,lastbad.tif#2"));
        QCOMPARE(summary.failed, 2);
        QCOMPARE(summary.failedToWrite, 0);
        QVERIFY(!outputs().contains(QStringLiteral("unsavable.tif")));
    }

    // A filter that fails fails its photo with the reason; nothing is saved
    // for it (it never looks like a photo the filter left unchanged) and the
    // run goes on with the next photo.
    void failedFilterFailsThePhotoOnly()
    {
        Job job = jobOf({ "a.jpg", "b.jpg" });
        job.chain << FilterEntry { "Failing", "0", true } << FilterEntry { "Sepia", "0", true };
        m_failingSource = QStringLiteral("a.jpg");
        Recorder rec;
        const RunSummary summary = run(job, rec);
        m_failingSource.clear();
        QCOMPARE(rec.rows[0], QStringLiteral("fail: Failing: out of memory"));
        QCOMPARE(rec.rows[1], QStringLiteral("100 %"));
        QCOMPARE(summary.failed, 1);
        QCOMPARE(summary.saved, 1);
        QCOMPARE(outputs(), QStringList { QStringLiteral("b.jpg") });
        // the entry after the failed one is not applied to that photo
        QVERIFY(!m_log.contains(QStringLiteral("a.jpg#0:Sepia")));
        QVERIFY(m_log.contains(QStringLiteral("b.jpg#0:Sepia")));
    }

    void caseOptionDecidesTheNameAskedAbout()
    {
        Job job = jobOf({ "Pic.jpg" });
        job.settings.output.naming.changeCase = true;
        job.settings.output.naming.letterCase = LetterCase::Upper;
        test::writeFile(
            out() + QStringLiteral("/Pic.jpg"), "other"); // not the file that will be written
        test::writeFile(out() + QStringLiteral("/PIC.JPG"), "old");
        Recorder rec;
        rec.answers << OverwriteAnswer::Skip;
        run(job, rec);
        QCOMPARE(rec.questions, QStringList { QStringLiteral("PIC.JPG") });
        QCOMPARE(test::readFile(out() + QStringLiteral("/Pic.jpg")), QByteArray("other"));
    }

    void cancelBetweenEntries()
    {
        Job job = jobOf({ "a.jpg", "b.jpg", "c.jpg" });
        job.chain << FilterEntry { "Blur", "1", true } << FilterEntry { "Sepia", "0", true }
                  << FilterEntry { "Fire", "0", true };
        Recorder rec;
        ProcessingRun* handle = nullptr;
        std::atomic<int> entries { 0 };
        m_onEntry = [&] {
            if (++entries == 2)
                handle->cancel();
        };
        RunServices services;
        services.workers = [&] {
            auto w = std::make_unique<FakeWorker>();
            w->log = &m_log;
            w->mutex = &m_logMutex;
            w->onEntry = m_onEntry;
            return w;
        };
        services.pageCounter = [](const QString&) { return 1; };
        services.resolver = &rec;
        services.observer = &rec;
        services.completion = &rec;
        services.workerCount = 1;
        ProcessingRun r(job, services);
        handle = &r;
        const RunSummary summary = r.PhotoProcessingNow();
        QVERIFY(summary.cancelled);
        // the second entry completes, the third is not applied; the photo in hand is saved
        QCOMPARE(m_log, (QStringList { "a.jpg#0:Blur", "a.jpg#0:Sepia" }));
        QCOMPARE(outputs(), QStringList { QStringLiteral("a.jpg") });
        QCOMPARE(rec.statuses.last(),
            QStringLiteral("Status: Cancelled: 1 saved, 0 skipped, 0 failed."));
        QVERIFY(rec.actions.isEmpty());
        // the progress shows the one photo finished, not the whole list
        QCOMPARE(rec.progressSeen.last(), qMakePair(1, 3));
    }

    void vanishedDateFailsThePhoto()
    {
        Job job = jobOf({ "a.jpg", "b.jpg" });
        job.settings.output.naming.mode = RenameMode::CustomName;
        job.settings.output.naming.customName = QStringLiteral("[Date]_[OriginalName]");
        job.settings.output.naming.dateSource = TimeSource::Photo;
        QFile::remove(src(QStringLiteral("a.jpg")));
        Recorder rec;
        run(job, rec);
        QVERIFY(rec.rows[0].startsWith(QStringLiteral("fail")));
        QCOMPARE(rec.rows[1], QStringLiteral("100 %"));
    }

    void outcomeTexts_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("skipped"); // of which up to date:
        QTest::addColumn<int>("upToDate");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("ending"); // 0 to the end, 1 cancelled, 2 aborted
        QTest::addColumn<QString>("text");
        QTest::newRow("completed")
            << 7 << 1 << 0 << 2 << 0 << "Completed: 7 saved, 1 skipped, 2 failed.";
        QTest::newRow("all failed") << 0 << 0 << 0 << 2 << 0 << "Failed: no photo was saved.";
        QTest::newRow("all skipped")
            << 0 << 3 << 0 << 0 << 0 << "Completed: 0 saved, 3 skipped, 0 failed.";
        QTest::newRow("up to date and a failure")
            << 0 << 4 << 3 << 1 << 0 << "Completed: 0 saved, 3 up to date, 1 skipped, 1 failed.";
        QTest::newRow("cancelled")
            << 1 << 0 << 0 << 0 << 1 << "Cancelled: 1 saved, 0 skipped, 0 failed.";
        QTest::newRow("cancelled, nothing saved")
            << 0 << 0 << 0 << 1 << 1 << "Cancelled: 0 saved, 0 skipped, 1 failed.";
        QTest::newRow("aborted") << 2 << 1 << 0 << 0 << 2
                                 << "Aborted: 2 saved, 1 skipped, 0 failed.";
    }
    void outcomeTexts()
    {
        QFETCH(int, saved);
        QFETCH(int, skipped);
        QFETCH(int, upToDate);
        QFETCH(int, failed);
        QFETCH(int, ending);
        QFETCH(QString, text);
        RunSummary summary;
        summary.saved = saved;
        summary.skipped = skipped;
        summary.upToDate = upToDate;
        summary.failed = failed;
        summary.cancelled = ending != 0;
        summary.aborted = ending == 2;
        QCOMPARE(runOutcomeText(summary), text);
    }

    // The first photo is the slowest: the later ones are finished first, but
    // every photo is published (written in place, reported, counted) in list
    // order, and a failed photo does not hold back the next one.
    void publishedInListOrder()
    {
        Job job = jobOf({ "slow.jpg", "broken.jpg", "c.jpg", "d.jpg" });
        std::atomic<int> saved { 0 };
        m_onSaved = [&](const QString&) { ++saved; };
        m_onOpen = [&](const QString& source) {
            if (source.endsWith(QLatin1String("slow.jpg")))
                waitFor([&] { return saved >= 2; });
        };
        Recorder rec;
        const RunSummary summary = run(job, rec);
        QCOMPARE(rec.lines,
            (QStringList {
                "slow.jpg#0 100 %", "broken.jpg#0 fail", "c.jpg#0 100 %", "d.jpg#0 100 %" }));
        QCOMPARE(rec.progressSeen,
            (QList<QPair<int, int>> { { 0, 4 }, { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 } }));
        QCOMPARE(summary.photosFinished, 4);
        QCOMPARE(outputs(), (QStringList { "c.jpg", "d.jpg", "slow.jpg" }));
    }

    // Cancel while the first photo is still computed and the next three are
    // finished: the photo in hand is saved, nothing of the later ones is
    // written, and their temporary files are gone.
    void cancelPublishesThePhotoInHandOnly()
    {
        Job job = jobOf({ "big.jpg", "s2.jpg", "s3.jpg", "s4.jpg", "s5.jpg" });
        job.chain << FilterEntry { "Blur", "1", true } << FilterEntry { "Sepia", "0", true };
        ProcessingRun* handle = nullptr;
        std::atomic<int> smallSaved { 0 };
        m_onSaved = [&](const QString& source) {
            if (!source.endsWith(QLatin1String("big.jpg")))
                ++smallSaved;
        };
        m_onOpen = [&](const QString& source) {
            if (source.endsWith(QLatin1String("big.jpg"))) {
                waitFor([&] { return smallSaved >= 3; });
                handle->cancel();
            }
        };
        Recorder rec;
        const RunSummary summary = run(job, rec, &handle);
        QVERIFY(summary.cancelled);
        QCOMPARE(rec.lines, QStringList { QStringLiteral("big.jpg#0 100 %") });
        QCOMPARE(outputs(), QStringList { QStringLiteral("big.jpg") });
        // the chain of the photo in hand stops after the entry in hand
        QCOMPARE(test::readFile(out() + QStringLiteral("/big.jpg")), QByteArray("big.jpg#0"));
        QVERIFY(!m_log.contains(QStringLiteral("big.jpg#0:Sepia")));
        QCOMPARE(rec.progressSeen.last(), qMakePair(1, 5));
        QCOMPARE(rec.statuses.last(),
            QStringLiteral("Status: Cancelled: 1 saved, 0 skipped, 0 failed."));
        for (int row = 1; row < 5; ++row)
            QVERIFY(!rec.rows.contains(row));
    }

    // Abort at the question about the third photo while the first is still
    // computed: the first two are published, the third is skipped, the
    // fourth is not touched.
    void abortAfterEarlierPhotosFinish()
    {
        Job job = jobOf({ "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg" });
        for (const char* existing : { "p3.jpg", "p4.jpg" })
            test::writeFile(out() + QLatin1Char('/') + QLatin1String(existing), "old");
        Recorder rec;
        rec.answers << OverwriteAnswer::Abort;
        m_onOpen = [&](const QString& source) {
            if (source.endsWith(QLatin1String("p1.jpg")))
                waitFor([&] { return rec.asked > 0; });
        };
        const RunSummary summary = run(job, rec);
        QCOMPARE(rec.lines, (QStringList { "p1.jpg#0 100 %", "p2.jpg#0 100 %", "p3.jpg#0 skip" }));
        QVERIFY(summary.aborted);
        QCOMPARE(
            rec.statuses.last(), QStringLiteral("Status: Aborted: 2 saved, 1 skipped, 0 failed."));
        QCOMPARE(test::readFile(out() + QStringLiteral("/p3.jpg")), QByteArray("old"));
        QCOMPARE(test::readFile(out() + QStringLiteral("/p4.jpg")), QByteArray("old"));
        QCOMPARE(outputs(), (QStringList { "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg" }));
    }

    // An output that is its own source photo, asked about while the run
    // prompts: the question says so, an earlier "Yes All" about another
    // file does not answer it, and a kept source is a "skip" with the reason.
    void sourcePhotoAskedAboutWhilePrompting()
    {
        QDir().mkpath(src(QStringLiteral("x")));
        Job job = jobOf({ "x/e.png", "x/o.jpg", "x/k.jpg" });
        test::writeFile(src(QStringLiteral("x/e.jpg")), "old");
        job.settings.output.folder.besideSource = true;
        Recorder rec;
        // e.png's output is e.jpg: a file that is not a photo of the list.
        // Then o.jpg and k.jpg would be written over themselves.
        rec.answers << OverwriteAnswer::YesAll << OverwriteAnswer::Yes << OverwriteAnswer::Skip;
        const RunSummary summary = run(job, rec);
        QCOMPARE(rec.questions, (QStringList { "e.jpg", "o.jpg!", "k.jpg!" }));
        QCOMPARE(rec.rows[1], QStringLiteral("100 %"));
        QCOMPARE(rec.rows[2], QStringLiteral("skip: output is the source photo"));
        QCOMPARE(test::readFile(src(QStringLiteral("x/o.jpg"))), QByteArray("o.jpg#0"));
        QCOMPARE(test::readFile(src(QStringLiteral("x/k.jpg"))), QByteArray("x"));
        QCOMPARE(summary.skipped, 1);
    }

    // With the prompt off the run asks once, before it starts, and the answer
    // holds for every source photo; the same file is found through "." in the
    // output folder or a link to the source's folder.
    void sourcePhotosAskedOnceBeforeTheRun_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("folder"); // the output folder; "" for the source's own
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("content"); // of a.jpg afterwards
        const QString kept = QStringLiteral("skip: output is the source photo");
        QTest::newRow("skip them") << int(SourceReplacement::Skip) << QString()
                                   << QStringList { kept, kept, "100 %" } << QByteArray("x");
        QTest::newRow("replace") << int(SourceReplacement::Replace) << QString()
                                 << QStringList { "100 %", "100 %", "100 %" }
                                 << QByteArray("a.jpg#0");
        QTest::newRow("cancel") << int(SourceReplacement::Cancel) << QString()
                                << QStringList { "", "", "" } << QByteArray("x");
        QTest::newRow("folder with a dot")
            << int(SourceReplacement::Skip) << "src/." << QStringList { kept, kept, "100 %" }
            << QByteArray("x");
        QTest::newRow("folder through a link")
            << int(SourceReplacement::Skip) << "link" << QStringList { kept, kept, "100 %" }
            << QByteArray("x");
    }
    void sourcePhotosAskedOnceBeforeTheRun()
    {
        QFETCH(int, answer);
        QFETCH(QString, folder);
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, content);
        QDir(m_dir.filePath(QStringLiteral("src"))).removeRecursively();
        Job job = jobOf({ "a.jpg", "b.jpg", "c.png" });
        QFile::remove(m_dir.filePath(QStringLiteral("link")));
        QFile::link(m_dir.filePath(QStringLiteral("src")), m_dir.filePath(QStringLiteral("link")));
        if (folder.isEmpty()) {
            job.settings.output.folder.besideSource = true;
        } else {
            job.settings.output.folder.path = m_dir.filePath(folder);
        }
        job.settings.askBeforeReplacing = false;
        Recorder rec;
        rec.sourceAnswer = SourceReplacement(answer);
        const RunSummary summary = run(job, rec);
        QCOMPARE(rec.sourceQuestions, QList<int> { 2 });
        QVERIFY(rec.questions.isEmpty());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rec.rows.value(i), rows[i]);
        QCOMPARE(test::readFile(src(QStringLiteral("a.jpg"))), content);
        QCOMPARE(summary.cancelled, answer == int(SourceReplacement::Cancel));
    }

    // The Path cell loses its leading blanks only: a trailing blank is part
    // of a file name.
    void trailingBlankIsPartOfTheName()
    {
        Job job = jobOf({ "t.jpg " });
        job.photos[0].path.prepend(QStringLiteral("  "));
        Recorder rec;
        run(job, rec);
        QCOMPARE(rec.rows[0], QStringLiteral("100 %"));
        QCOMPARE(test::readFile(out() + QStringLiteral("/t.jpg")), QByteArray("t.jpg #0"));
    }

    // Cancel between the pages of a single document: the document is not
    // written (one with some of its pages would pass for the whole), and the
    // earlier file stays.
    void cancelStopsASingleDocument()
    {
        m_pages[QStringLiteral("doc.tif")] = 5;
        Job job = jobOf({ "doc.tif" });
        job.settings.output.format = OutputFormat::Tif;
        job.settings.output.options.tiff.oneDocument = true;
        job.settings.askBeforeReplacing = false;
        test::writeFile(out() + QStringLiteral("/doc.tif"), "old");
        ProcessingRun* handle = nullptr;
        std::atomic<int> opened { 0 };
        m_onOpen = [&](const QString&) {
            if (++opened == 2)
                handle->cancel();
        };
        Recorder rec;
        const RunSummary summary = run(job, rec, &handle);
        QVERIFY(summary.cancelled);
        QCOMPARE(rec.lines, (QStringList { "doc.tif#1 fail", "doc.tif#2 fail" }));
        QCOMPARE(rec.rows[0], QStringLiteral("fail: cancelled before the document was complete"));
        QCOMPARE(test::readFile(out() + QStringLiteral("/doc.tif")), QByteArray("old"));
        QCOMPARE(outputs(), QStringList { QStringLiteral("doc.tif") });
    }

    // A temporary file that a killed run left in the output folder (with its
    // lock file, unlocked since the run is gone) is removed when the next run
    // starts, lock file and all.
    void leftoverTemporaryFileIsRemoved()
    {
        QDir().mkpath(out());
        const QDateTime before = QDateTime::currentDateTime().addSecs(-600);
        for (const char* name :
            { "/.kbtmp-0123456789abcdef.lock", "/.kbtmp-0123456789abcdef-0123456789abcdef.jpg" }) {
            QFile file(out() + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setFileTime(before, QFileDevice::FileModificationTime));
        }
        Recorder rec;
        run(jobOf({ "a.jpg" }), rec);
        QCOMPARE(outputs(), QStringList { QStringLiteral("a.jpg") });
    }

    void outputFolderPreparation()
    {
        JobSettings s
            = JobSettings::startupDefaults(m_dir.filePath(QStringLiteral("deep/er/folder")));
        QVERIFY(prepareOutputFolder(s.output.folder));
        QVERIFY(QFileInfo(s.output.folder.path).isDir());
        test::writeFile(m_dir.filePath(QStringLiteral("afile")), "x");
        s.output.folder.path = m_dir.filePath(QStringLiteral("afile"));
        QVERIFY(prepareOutputFolder(s.output.folder).reason().contains(QLatin1String("is a file")));
        s.output.folder.path = m_dir.filePath(QStringLiteral("afile/sub"));
        QVERIFY(!prepareOutputFolder(s.output.folder).reason().isEmpty());
    }
};

KELBRIN_TEST_MAIN(TestProcessingRun)
#include "tst_processingrun.moc"
