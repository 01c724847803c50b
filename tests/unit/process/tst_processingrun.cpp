#include "core/process/processingrun.h"
#include "support/testsupport.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QQueue>
#include <QTemporaryDir>

using namespace kelbrin;

namespace {

// Writes a small text file per saved page; a single document collects its
// pages and is written when finished. Sources named "broken" fail to open.
class FakeWorker : public PageWorker {
public:
    QStringList* log = nullptr;
    QMutex* mutex = nullptr;
    std::function<void()> onEntry;
    QString failingSource; // "Failing" entries fail on this photo only
    QStringList documentPages;

    Outcome open(const QString& source, int page, int) override
    {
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
    Outcome save(const JobSettings&, const SaveRequest& r) override
    {
        if (r.source.contains(QLatin1String("unsavable")))
            return Outcome::failure(QStringLiteral("disk full"));
        if (r.singleDocument) {
            documentPages << m_current;
            return {};
        }
        if (!test::writeFile(r.outputPath, m_current.toUtf8()))
            return Outcome::failure(QStringLiteral("cannot write"));
        return {};
    }
    Outcome finishDocument(const JobSettings&, const SaveRequest& r) override
    {
        const bool ok
            = test::writeFile(r.outputPath, documentPages.join(QLatin1Char(',')).toUtf8());
        documentPages.clear();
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
    QList<QPair<int, int>> progressSeen;
    QQueue<OverwriteAnswer> answers;
    QStringList actions;
    bool finishedCancelled = false;

    void rowStatus(int row, const QString& status, const QString& reason) override
    {
        QMutexLocker lock(&mutex);
        rows[row] = reason.isEmpty() ? status : status + QStringLiteral(": ") + reason;
    }
    void pageDone(
        int, const QString& source, int page, const QString& status, const QString&) override
    {
        QMutexLocker lock(&mutex);
        lines << QFileInfo(source).fileName() + QLatin1Char('#') + QString::number(page)
                + QLatin1Char(' ') + status;
    }
    void statusText(const QString& text) override
    {
        QMutexLocker lock(&mutex);
        statuses << text;
    }
    void progress(int done, int total) override
    {
        QMutexLocker lock(&mutex);
        progressSeen << qMakePair(done, total);
    }
    void finished(bool cancelled) override { finishedCancelled = cancelled; }
    OverwriteAnswer ask(const QString& path, const QString&) override
    {
        questions << QFileInfo(path).fileName();
        return answers.isEmpty() ? OverwriteAnswer::Yes : answers.dequeue();
    }
    void openFolder(const QString& folder) override { actions << QStringLiteral("open ") + folder; }
    void playNotifySound() override { actions << QStringLiteral("sound"); }
};

} // namespace

class TestProcessingRun : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_log;
    QMutex m_logMutex;
    Recorder* m_recorder = nullptr;
    std::function<void()> m_onEntry;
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

    RunSummary run(const Job& job, Recorder& rec, ProcessingRun** handle = nullptr)
    {
        RunServices services;
        services.workers = [this] {
            auto w = std::make_unique<FakeWorker>();
            w->log = &m_log;
            w->mutex = &m_logMutex;
            w->onEntry = m_onEntry;
            w->failingSource = m_failingSource;
            return w;
        };
        services.pageCounter
            = [this](const QString& path) { return m_pages.value(QFileInfo(path).fileName(), 1); };
        services.resolver = &rec;
        services.observer = &rec;
        services.completion = &rec;
        services.workerCount = 2;
        ProcessingRun r(job, services);
        if (handle)
            *handle = &r;
        return r.PhotoProcessingNow();
    }

    QStringList outputs() const { return QDir(out()).entryList(QDir::Files, QDir::Name); }

private Q_SLOTS:
    void init()
    {
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        m_log.clear();
        m_onEntry = {};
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
        QCOMPARE(rec.statuses.last(), QStringLiteral("Status: Completed."));
        QVERIFY(rec.statuses.contains(QStringLiteral("Status: Applying Filter - Blur")));
        QVERIFY(!rec.statuses.contains(QStringLiteral("Status: Applying Filter - Sepia")));
        QVERIFY(rec.statuses.contains(QStringLiteral("Status: Opening image failed...")));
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
        QCOMPARE(rec.statuses.last(),
            cancelled ? QStringLiteral("Status: Cancelled.")
                      : QStringLiteral("Status: Completed."));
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
        Recorder rec;
        rec.answers << OverwriteAnswer::Skip;
        run(job, rec);
        QCOMPARE(rec.questions, QStringList { QStringLiteral("pic.jpg") });
        QCOMPARE(rec.rows[1], QStringLiteral("skip"));
        QCOMPARE(test::readFile(out() + QStringLiteral("/pic.jpg")), QByteArray("pic.jpg#0"));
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
        job.settings.cboPhotoFormat = 8;
        job.settings.chkTIFFSingle = true;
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

    void failuresAreReported()
    {
        // a save that fails is "fail" with its reason; a single document whose
        // last page cannot be opened is written with the pages it has
        m_pages[QStringLiteral("lastbad.tif")] = 3;
        Job job = jobOf({ "unsavable.jpg", "lastbad.tif" });
        job.settings.cboPhotoFormat = 8;
        job.settings.chkTIFFSingle = true;
        Recorder rec;
        const RunSummary summary = run(job, rec);
        QCOMPARE(rec.rows[0], QStringLiteral("fail: disk full"));
        QVERIFY(rec.rows[1].startsWith(QStringLiteral("fail")));
        QCOMPARE(test::readFile(out() + QStringLiteral("/lastbad.tif")),
            QByteArray("lastbad.tif#1,lastbad.tif#2"));
        QCOMPARE(summary.failed, 2);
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
        job.settings.chkCases = true;
        job.settings.cboCases = 1;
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
        QCOMPARE(rec.statuses.last(), QStringLiteral("Status: Cancelled."));
        QVERIFY(rec.actions.isEmpty());
        QCOMPARE(rec.progressSeen.last(), qMakePair(3, 3));
    }

    void vanishedDateFailsThePhoto()
    {
        Job job = jobOf({ "a.jpg", "b.jpg" });
        job.settings.cboRename = 1;
        job.settings.txtCustomName = QStringLiteral("[Date]_[OriginalName]");
        job.settings.rbCurrentDate = false;
        job.settings.rbPhotoDate = true;
        QFile::remove(src(QStringLiteral("a.jpg")));
        Recorder rec;
        run(job, rec);
        QVERIFY(rec.rows[0].startsWith(QStringLiteral("fail")));
        QCOMPARE(rec.rows[1], QStringLiteral("100 %"));
    }

    void outputFolderPreparation()
    {
        JobSettings s
            = JobSettings::startupDefaults(m_dir.filePath(QStringLiteral("deep/er/folder")));
        QVERIFY(prepareOutputFolder(s));
        QVERIFY(QFileInfo(s.txtOutputFolder).isDir());
        test::writeFile(m_dir.filePath(QStringLiteral("afile")), "x");
        s.txtOutputFolder = m_dir.filePath(QStringLiteral("afile"));
        QVERIFY(prepareOutputFolder(s).reason().contains(QLatin1String("is a file")));
        s.txtOutputFolder = m_dir.filePath(QStringLiteral("afile/sub"));
        QVERIFY(!prepareOutputFolder(s).reason().isEmpty());
    }
};

KELBRIN_TEST_MAIN(TestProcessingRun)
#include "tst_processingrun.moc"
