/*
 * Checks how a run settles on existing output files and how it words its progress.
 * ScriptedResolver hands queued answers to OverwriteState::decide and records each path it is
 * asked about. A standing answer (Yes All or Skip All) must settle later files without a question,
 * while a one-off answer covers only its own file. The answers' texts and the percentage text with
 * half-to-even rounding are checked separately.
 */
#include "core/process/overwrite.h"
#include "core/process/progress.h"
#include "support/testsupport.h"

#include <QQueue>

using namespace kelbrin;

namespace {

// Answers from a script and records what it was asked.
class ScriptedResolver : public OverwriteResolver {
public:
    // Each question takes the next answer in order, so a test must queue at least as many answers
    // as the questions it expects.
    QQueue<OverwriteAnswer> answers;
    // The number of recorded paths is the number of questions, which is what the standing-answer
    // checks count.
    QStringList asked;
    OverwriteAnswer ask(const QString& path, const QString&) override
    {
        asked << path;
        return answers.dequeue();
    }
};

} // namespace

class TestOverwrite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answerTable_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QString>("standing");
        QTest::newRow("Yes") << int(OverwriteAnswer::Yes) << false << false << "";
        QTest::newRow("Yes All") << int(OverwriteAnswer::YesAll) << false << false << "Yes All";
        QTest::newRow("Skip") << int(OverwriteAnswer::Skip) << true << false << "";
        QTest::newRow("Skip All") << int(OverwriteAnswer::SkipAll) << true << false << "Skip All";
        QTest::newRow("Abort") << int(OverwriteAnswer::Abort) << true << true << "";
    }
    void answerTable()
    {
        QFETCH(int, answer);
        QFETCH(bool, skip);
        QFETCH(bool, abort);
        QFETCH(QString, standing);
        ScriptedResolver resolver;
        // The queued Skip is there only for the second file, which is asked about when the first
        // answer leaves no standing answer.
        resolver.answers << OverwriteAnswer(answer) << OverwriteAnswer::Skip;
        OverwriteState state;
        // Both flags are true, so this file counts as an existing one with prompting on, and the
        // resolver is asked.
        const OverwriteDecision first
            = state.decide(true, true, QStringLiteral("/o/a.jpg"), resolver);
        QCOMPARE(first.skip, skip);
        QCOMPARE(first.abort, abort);
        QCOMPARE(state.standing(), standing);
        // a later existing file is asked again only without a standing answer
        const OverwriteDecision second
            = state.decide(true, true, QStringLiteral("/o/b.jpg"), resolver);
        // For example, after Yes the second file is asked about again (2 questions), while after
        // Yes All the standing answer settles it (1 question).
        QCOMPARE(resolver.asked.size(), standing.isEmpty() ? 2 : 1);
        if (!standing.isEmpty())
            QCOMPARE(second.skip, skip);
        // The row's data tag is also the answer's display text, so the text and the parsing are
        // checked as a round trip.
        QCOMPARE(overwriteAnswerText(OverwriteAnswer(answer)),
            QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(parseOverwriteAnswer(QString::fromLatin1(QTest::currentDataTag())),
            OverwriteAnswer(answer));
    }

    void asksOnlyForExistingFilesWithPromptOn()
    {
        ScriptedResolver resolver;
        OverwriteState state;
        QVERIFY(!state.decide(false, true, QStringLiteral("/o/a.jpg"), resolver).skip);
        QVERIFY(!state.decide(true, false, QStringLiteral("/o/a.jpg"), resolver).skip);
        QVERIFY(resolver.asked.isEmpty());
        // Skip All still lets files that do not exist through
        resolver.answers << OverwriteAnswer::SkipAll;
        QVERIFY(state.decide(true, true, QStringLiteral("/o/a.jpg"), resolver).skip);
        // A file that does not exist is never skipped, even under a standing Skip All.
        QVERIFY(!state.decide(true, false, QStringLiteral("/o/new.jpg"), resolver).skip);
        QVERIFY(state.decide(true, true, QStringLiteral("/o/b.jpg"), resolver).skip);
        QCOMPARE(resolver.asked.size(), 1);
        // Clearing the state drops the standing answer, so the next existing file would be asked
        // about again.
        state.reset();
        QCOMPARE(state.standing(), QString());
    }

    void laterPagesFollowThePhotosAnswer()
    {
        // With no answer at all, later pages are written as usual.
        QVERIFY(!skipsLaterPages(std::nullopt));
        QVERIFY(!skipsLaterPages(OverwriteAnswer::Yes));
        QVERIFY(!skipsLaterPages(OverwriteAnswer::YesAll));
        QVERIFY(skipsLaterPages(OverwriteAnswer::Skip));
        QVERIFY(skipsLaterPages(OverwriteAnswer::SkipAll));
        QVERIFY(skipsLaterPages(OverwriteAnswer::Abort));
    }

    void message()
    {
        QCOMPARE(overwriteMessage(QStringLiteral("/o/doc-2.jpg")),
            QStringLiteral("Image /o/doc-2.jpg already exists.\nDo you want to overwrite it?"));
    }

    void progress_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("percent");
        QTest::newRow("2 of 3") << 2 << 3 << "67 %";
        QTest::newRow("1 of 3") << 1 << 3 << "33 %";
        QTest::newRow("3 of 9") << 3 << 9 << "33 %";
        // 1 of 8 is 12.5 %, which rounds to the even 12; 3 of 8 is 37.5 %, which rounds to 38.
        QTest::newRow("half to even down") << 1 << 8 << "12 %";
        QTest::newRow("half to even up") << 3 << 8 << "38 %";
        QTest::newRow("all") << 3 << 3 << "100 %";
        // With no photos the text reads 0 % rather than coming from a division by zero.
        QTest::newRow("no photos") << 0 << 0 << "0 %";
    }
    void progress()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, percent);
        QCOMPARE(progressPercentText(done, total), percent);
        QCOMPARE(progressCountText(done, total),
            QString::number(done) + QStringLiteral(" / ") + QString::number(total));
    }

    void halfToEven()
    {
        QCOMPARE(roundHalfToEven(2.5), 2LL);
        QCOMPARE(roundHalfToEven(3.5), 4LL);
        // Halves go to the even neighbour below zero as well, so -2.5 becomes -2.
        QCOMPARE(roundHalfToEven(-2.5), -2LL);
        QCOMPARE(roundHalfToEven(-0.4), 0LL);
        QCOMPARE(roundHalfToEven(7.51), 8LL);
    }
};

KELBRIN_TEST_MAIN(TestOverwrite)
#include "tst_overwrite.moc"
